#pragma once

// Answers the questions screen readers ask of the application's objects
// over the accessibility bus: the tree, names, roles, states and relations,
// positions on the screen, actions, an edit's text, the selected tab or
// entry, a picture's description. Actions are carried out after the answer
// has gone, from the framework's loop, so that a window they open (a menu,
// a message box) runs its own loop while the reader goes on asking.

#include <functional>
#include <string>
#include <vector>

#include "platform/accessibility/AccessibleNode.h"

class AccessibleObjects;
class AtspiWriter;
class BusConnection;
struct DBusMessage;

class AtspiServer {
public:
    using Defer = std::function<void(std::function<void()>)>;

    static constexpr const char* kCachePath = "/org/a11y/atspi/cache";

    AtspiServer(BusConnection& bus, AccessibleObjects& objects, Defer defer)
        : m_bus(bus),
          m_objects(objects),
          m_defer(std::move(defer)) {}

    // The desktop the registry gave the application as its parent.
    void SetDesktop(const std::string& busName, const std::string& path);
    // Answers a method call to one of our objects; false when it is none.
    bool Handle(DBusMessage* call);

private:
    DBusMessage* Answer(DBusMessage* call, const AccessibleNode& node);
    DBusMessage* Accessible(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Properties(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Application(DBusMessage* call, const std::string& member);
    DBusMessage* Component(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Action(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Selection(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Image(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* Text(DBusMessage* call, const AccessibleNode& node, const std::string& member);
    DBusMessage* EditableText(DBusMessage* call, const AccessibleNode& node, const std::string& member);

    // Writes one property as a variant; false for properties we do not have.
    bool Property(AtspiWriter& writer, const AccessibleNode& node, const std::string& interface,
                  const std::string& name);
    std::vector<std::string> Interfaces(const AccessibleNode& node) const;
    void WriteReference(AtspiWriter& writer, const AccessibleNode& node);
    // The deepest showing node under a point on the screen, from `node` down.
    AccessibleNode NodeAt(const AccessibleNode& node, int x, int y);
    // Carries out a node's action later, if the node is still there then.
    void DeferAction(const AccessibleNode& node, int action);

    BusConnection& m_bus;
    AccessibleObjects& m_objects;
    Defer m_defer;
    std::string m_desktopName;
    std::string m_desktopPath = "/org/a11y/atspi/null";
    int m_applicationId = 0;
};
