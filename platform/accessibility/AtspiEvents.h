#pragma once

// Sends the events screen readers listen for, and only those some client
// has asked the registry for: with nobody listening, nothing is sent.

#include <set>
#include <string>

#include "platform/accessibility/AccessibleNode.h"

class AccessibleObjects;
class BusConnection;
struct DBusMessage;

class AtspiEvents {
public:
    AtspiEvents(BusConnection& bus, AccessibleObjects& objects) : m_bus(bus), m_objects(objects) {}

    // Who listens: the registry's list, then its notices.
    void Listen(const std::string& client, const std::string& event);
    void StopListening(const std::string& client, const std::string& event);
    void ForgetClient(const std::string& client);
    bool AnyoneListens() const { return !m_listeners.empty(); }
    // "object:state-changed:focused" is wanted by a client of "object:",
    // "object:state-changed" or the whole name.
    bool Wants(const std::string& event) const;

    void StateChanged(const AccessibleNode& node, const char* state, bool on);
    void NameChanged(const AccessibleNode& node, const std::string& name);
    void DescriptionChanged(const AccessibleNode& node, const std::string& description);
    void ChildAdded(const AccessibleNode& node, int index, const std::string& childPath);
    void ChildRemoved(const AccessibleNode& node, int index, const std::string& childPath);
    void TextInserted(const AccessibleNode& node, int offset, int length, const std::string& text);
    void TextDeleted(const AccessibleNode& node, int offset, int length, const std::string& text);
    void CaretMoved(const AccessibleNode& node, int offset);
    void TextSelectionChanged(const AccessibleNode& node);
    void SelectionChanged(const AccessibleNode& node);
    void Focused(const AccessibleNode& node);
    // "Activate", "Deactivate", "Create", "Destroy".
    void WindowEvent(const AccessibleNode& node, const char* member, const std::string& name);

private:
    enum class Data { Int, String, Reference };
    // family "Object", member "StateChanged", event "object:state-changed:focused".
    void Emit(const AccessibleNode& node, const char* family, const char* member, const std::string& event,
              const std::string& detail, int detail1, int detail2, Data kind, const std::string& data);

    BusConnection& m_bus;
    AccessibleObjects& m_objects;
    std::set<std::pair<std::string, std::string>> m_listeners;  // client, event
};
