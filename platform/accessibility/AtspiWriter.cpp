/*
 * Appends typed values to a D-Bus message through libdbus append iterators, each writer wrapping
 * one iterator. Reference, States and the variant helpers go through Container. Container opens a
 * nested container, hands the callback a fresh writer on the inner iterator, then closes it.
 * Nested values must therefore be written only through that inner writer, before the callback
 * returns. Every method returns the writer, so calls chain.
 */
#include "platform/accessibility/AtspiWriter.h"

AtspiWriter& AtspiWriter::String(const std::string& text) {
    // The bus refuses strings that are not UTF-8 and drops the connection
    // that sends one: what is not valid is sent empty.
    const char* value = dbus_validate_utf8(text.c_str(), nullptr) ? text.c_str() : "";
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_STRING, &value);
    return *this;
}

AtspiWriter& AtspiWriter::Int(int32_t value) {
    // libdbus reads the value at the given address with the width its type code implies, so each
    // value is first held in the matching libdbus type.
    const dbus_int32_t v = value;
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_INT32, &v);
    return *this;
}

AtspiWriter& AtspiWriter::UInt(uint32_t value) {
    const dbus_uint32_t v = value;
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_UINT32, &v);
    return *this;
}

AtspiWriter& AtspiWriter::Short(int16_t value) {
    const dbus_int16_t v = value;
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_INT16, &v);
    return *this;
}

AtspiWriter& AtspiWriter::Bool(bool value) {
    // A D-Bus boolean is read as a 32-bit dbus_bool_t, so the one-byte C++ bool is widened before
    // its address is passed.
    const dbus_bool_t v = value ? TRUE : FALSE;
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_BOOLEAN, &v);
    return *this;
}

AtspiWriter& AtspiWriter::Double(double value) {
    dbus_message_iter_append_basic(&m_iter, DBUS_TYPE_DOUBLE, &value);
    return *this;
}

// Writes the "(so)" pair: the bus name as a checked string, then the path as an object path, which
// is not checked here.
AtspiWriter& AtspiWriter::Reference(const std::string& busName, const std::string& path) {
    return Container(DBUS_TYPE_STRUCT, nullptr, [&](AtspiWriter& w) {
        w.String(busName);
        const char* objectPath = path.c_str();
        dbus_message_iter_append_basic(&w.m_iter, DBUS_TYPE_OBJECT_PATH, &objectPath);
    });
}

// Always writes exactly two words, low half first. StateFocused (bit 12) gives 0x1000, 0, while
// StateCheckable (bit 41) gives 0, 0x200.
AtspiWriter& AtspiWriter::States(uint64_t states) {
    return Container(DBUS_TYPE_ARRAY, "u", [&](AtspiWriter& w) {
        w.UInt(uint32_t(states & 0xFFFFFFFFu));
        w.UInt(uint32_t(states >> 32));
    });
}

AtspiWriter& AtspiWriter::VariantString(const std::string& text) {
    return Container(DBUS_TYPE_VARIANT, "s", [&](AtspiWriter& w) { w.String(text); });
}

AtspiWriter& AtspiWriter::VariantInt(int32_t value) {
    return Container(DBUS_TYPE_VARIANT, "i", [&](AtspiWriter& w) { w.Int(value); });
}

AtspiWriter& AtspiWriter::VariantReference(const std::string& busName, const std::string& path) {
    return Container(DBUS_TYPE_VARIANT, "(so)", [&](AtspiWriter& w) { w.Reference(busName, path); });
}
