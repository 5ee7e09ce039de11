/*
 * Keeps, for each client, the event names it asked for in clients' spelling, and turns the
 * framework's changes into accessibility signals on the bus. Every helper below only fixes the
 * interface family, the member, the event name, the detail and the kind of data, and then hands
 * over to Emit. Emit first checks that some listener wants the event, so nothing is built and no
 * window is given a path for events nobody asked for. Each signal carries a detail string, two
 * integers, one variant and an empty property dictionary, in that order.
 */
#include "platform/accessibility/AtspiEvents.h"

#include <cctype>

#include <dbus/dbus.h>

#include "platform/TextHelper.h"
#include "platform/accessibility/AccessibleObjects.h"
#include "platform/accessibility/AtspiWriter.h"
#include "platform/accessibility/BusConnection.h"

namespace {

// The registry passes names on as the bus spells them
// ("Object:StateChanged:Focused"); events are compared in the clients'
// spelling ("object:state-changed:focused"), without trailing colons.
std::string ClientSpelling(const std::string& name) {
    std::string spelled;
    bool segmentStart = true;
    for (char c : name) {
        // "Object:StateChanged:Focused" becomes "object:state-changed:focused": an upper-case
        // letter after the start of a segment gets a hyphen before it, and a letter right after a
        // colon does not.
        if (std::isupper(static_cast<unsigned char>(c)) && !segmentStart) spelled += '-';
        spelled += char(std::tolower(static_cast<unsigned char>(c)));
        segmentStart = c == ':';
    }
    while (!spelled.empty() && spelled.back() == ':') spelled.pop_back();
    return spelled;
}

}  // namespace

void AtspiEvents::Listen(const std::string& client, const std::string& event) {
    // Stored in clients' spelling, so Listen and StopListening match each other whichever spelling
    // each call used.
    m_listeners.insert({client, ClientSpelling(event)});
}

void AtspiEvents::StopListening(const std::string& client, const std::string& event) {
    m_listeners.erase({client, ClientSpelling(event)});
}

void AtspiEvents::ForgetClient(const std::string& client) {
    // Drops every registration of this client, whatever the event.
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        if (it->first == client)
            it = m_listeners.erase(it);
        else
            ++it;
    }
}

bool AtspiEvents::Wants(const std::string& event) const {
    for (const auto& listener : m_listeners) {
        const std::string& wanted = listener.second;
        // An empty registration matches every event.
        if (wanted.empty()) return true;
        // A registration matches a whole event or a prefix of it that ends at a colon:
        // "object:state-changed" matches "object:state-changed:focused", "object:state" does not,
        // and "focus" (from "focus:") matches "focus:".
        if (event.compare(0, wanted.size(), wanted) == 0 &&
            (event.size() == wanted.size() || event[wanted.size()] == ':'))
            return true;
    }
    return false;
}

void AtspiEvents::Emit(const AccessibleNode& node, const char* family, const char* member, const std::string& event,
                       const std::string& detail, int detail1, int detail2, Data kind, const std::string& data) {
    // Checked before PathOf because PathOf numbers a window it has not seen and tells the
    // first-reference callback.
    if (!Wants(event)) return;
    const std::string path = m_objects.PathOf(node);
    const std::string interface = std::string("org.a11y.atspi.Event.") + family;
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), interface.c_str(), member);
    // When no signal can be made, the event is dropped without a word.
    if (!signal) return;
    AtspiWriter writer(signal);
    writer.String(detail).Int(detail1).Int(detail2);
    switch (kind) {
        case Data::Int: writer.VariantInt(0); break;
        case Data::String: writer.VariantString(data); break;
        // A reference is sent as this connection's unique bus name together with the object path
        // in data.
        case Data::Reference: writer.VariantReference(m_bus.UniqueName(), data); break;
    }
    // The property dictionary is always sent empty.
    writer.Container(DBUS_TYPE_ARRAY, "{sv}", [](AtspiWriter&) {});
    m_bus.Send(signal);
}

void AtspiEvents::StateChanged(const AccessibleNode& node, const char* state, bool on) {
    // detail1 is 1 when the state turned on and 0 when it turned off.
    Emit(node, "Object", "StateChanged", std::string("object:state-changed:") + state, state, on ? 1 : 0, 0, Data::Int,
         "");
}

void AtspiEvents::NameChanged(const AccessibleNode& node, const std::string& name) {
    Emit(node, "Object", "PropertyChange", "object:property-change:accessible-name", "accessible-name", 0, 0,
         Data::String, name);
}

void AtspiEvents::DescriptionChanged(const AccessibleNode& node, const std::string& description) {
    Emit(node, "Object", "PropertyChange", "object:property-change:accessible-description", "accessible-description", 0,
         0, Data::String, description);
}

void AtspiEvents::ChildAdded(const AccessibleNode& node, int index, const std::string& childPath) {
    // The child's index goes in detail1 and its path goes in the reference; removal below uses the
    // same layout.
    Emit(node, "Object", "ChildrenChanged", "object:children-changed:add", "add", index, 0, Data::Reference, childPath);
}

void AtspiEvents::ChildRemoved(const AccessibleNode& node, int index, const std::string& childPath) {
    Emit(node, "Object", "ChildrenChanged", "object:children-changed:remove", "remove", index, 0, Data::Reference,
         childPath);
}

void AtspiEvents::TextInserted(const AccessibleNode& node, int offset, int length, const std::string& text) {
    // The offset and length go in detail1 and detail2, and the inserted or deleted text is the
    // data.
    Emit(node, "Object", "TextChanged", "object:text-changed:insert", "insert", offset, length, Data::String, text);
}

void AtspiEvents::TextDeleted(const AccessibleNode& node, int offset, int length, const std::string& text) {
    Emit(node, "Object", "TextChanged", "object:text-changed:delete", "delete", offset, length, Data::String, text);
}

void AtspiEvents::CaretMoved(const AccessibleNode& node, int offset) {
    // The new caret offset goes in detail1, with an empty detail.
    Emit(node, "Object", "TextCaretMoved", "object:text-caret-moved", "", offset, 0, Data::Int, "");
}

void AtspiEvents::TextSelectionChanged(const AccessibleNode& node) {
    Emit(node, "Object", "TextSelectionChanged", "object:text-selection-changed", "", 0, 0, Data::Int, "");
}

void AtspiEvents::SelectionChanged(const AccessibleNode& node) {
    Emit(node, "Object", "SelectionChanged", "object:selection-changed", "", 0, 0, Data::Int, "");
}

void AtspiEvents::Focused(const AccessibleNode& node) {
    // The event is named "focus:", and listeners that registered "focus" or "Focus:" match it
    // through Wants.
    Emit(node, "Focus", "Focus", "focus:", "", 0, 0, Data::Int, "");
}

void AtspiEvents::WindowEvent(const AccessibleNode& node, const char* member, const std::string& name) {
    // The member, such as the one for activation, is also the signal's member; the window's name
    // travels as the string data.
    const std::string event = TextHelper::Lower(std::string("window:") + member);
    Emit(node, "Window", member, event, "", 0, 0, Data::String, name);
}
