#pragma once

// Writes the values of the accessibility bus's messages: strings, numbers,
// object references "(so)", state sets "au", and the same inside variants.

#include <cstdint>
#include <string>

#include <dbus/dbus.h>

class AtspiWriter {
public:
    explicit AtspiWriter(DBusMessage* message) { dbus_message_iter_init_append(message, &m_iter); }
    explicit AtspiWriter(const DBusMessageIter& iter) : m_iter(iter) {}

    AtspiWriter& String(const std::string& text);
    AtspiWriter& Int(int32_t value);
    AtspiWriter& UInt(uint32_t value);
    AtspiWriter& Short(int16_t value);
    AtspiWriter& Bool(bool value);
    AtspiWriter& Double(double value);
    AtspiWriter& Reference(const std::string& busName, const std::string& path);
    AtspiWriter& States(uint64_t states);
    // A variant holding one value of the given kind.
    AtspiWriter& VariantString(const std::string& text);
    AtspiWriter& VariantInt(int32_t value);
    AtspiWriter& VariantReference(const std::string& busName, const std::string& path);
    template <typename Fill>
    AtspiWriter& Variant(const char* signature, Fill fill) {
        return Container(DBUS_TYPE_VARIANT, signature, fill);
    }
    // Opens a container, fills it through the callback's writer, closes it.
    template <typename Fill>
    AtspiWriter& Container(int type, const char* signature, Fill fill) {
        DBusMessageIter inner;
        dbus_message_iter_open_container(&m_iter, type, signature, &inner);
        AtspiWriter writer(inner);
        fill(writer);
        dbus_message_iter_close_container(&m_iter, &writer.m_iter);
        return *this;
    }

private:
    DBusMessageIter m_iter;
};
