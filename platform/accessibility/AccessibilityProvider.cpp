/*
 * Publishes the application's windows to the accessibility bus. StartIfWanted decides once per
 * process, from an environment variable and whether the driver is a display, then finds the bus,
 * creates a provider and keeps it only if Start succeeds. Start opens the connection, routes
 * method calls on the object paths to the server, embeds the application under the registry's
 * desktop, learns which clients listen for which events, and becomes the window manager's
 * observer. Window events go to the tracker as they happen; LoopIdle reads the bus, runs the
 * actions the server queued rather than doing them mid-dispatch, and flushes the tracker.
 */
#include "platform/accessibility/AccessibilityProvider.h"

#include <cstdlib>
#include <cstring>

#include <dbus/dbus.h>

#include "platform/accessibility/AtspiReader.h"
#include "platform/accessibility/AtspiWriter.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char* kRegistryInterface = "org.a11y.atspi.Registry";
// The registry may be started by the bus for us; it answers well within this.
constexpr int kRegistryTimeoutMs = 5000;

// Set only after a successful start and never cleared, so Running() is null whenever accessibility
// is off or failed to start.
AccessibilityProvider* running = nullptr;

enum class Wish { Default, On, Off };

// Matches are exact and case-sensitive: "on" or "1" turns it on, "off" or "0" turns it off, and
// anything else, such as "yes", behaves as unset.
Wish WishOfEnvironment() {
    const char* value = std::getenv("PDFIMPORT_ACCESSIBILITY");
    if (!value || !*value) return Wish::Default;
    if (!std::strcmp(value, "on") || !std::strcmp(value, "1")) return Wish::On;
    if (!std::strcmp(value, "off") || !std::strcmp(value, "0")) return Wish::Off;
    return Wish::Default;
}

// Every call on a registered path goes to the server; NOT_YET_HANDLED passes a call the server
// declines on to libdbus's later handlers.
DBusHandlerResult HandleObjectCall(DBusConnection*, DBusMessage* message, void* server) {
    return static_cast<AtspiServer*>(server)->Handle(message) ? DBUS_HANDLER_RESULT_HANDLED
                                                              : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// The event names of a list of (client, event, ...) structures.
void ReadListeners(DBusMessageIter* list, AtspiEvents& events) {
    if (dbus_message_iter_get_arg_type(list) != DBUS_TYPE_ARRAY) return;
    DBusMessageIter entries;
    dbus_message_iter_recurse(list, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&entries)) {
        DBusMessageIter fields;
        dbus_message_iter_recurse(&entries, &fields);
        const char* client = nullptr;
        const char* event = nullptr;
        // A malformed entry is skipped, and the rest are still read.
        if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) continue;
        dbus_message_iter_get_basic(&fields, &client);
        if (!dbus_message_iter_next(&fields) || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) continue;
        dbus_message_iter_get_basic(&fields, &event);
        events.Listen(client, event);
    }
}

// The first two strings of a message: the registry's notices name the
// client and the event, and newer registries add more after them.
bool FirstTwoStrings(DBusMessage* message, const char*& first, const char*& second) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return false;
    dbus_message_iter_get_basic(&args, &first);
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return false;
    dbus_message_iter_get_basic(&args, &second);
    return true;
}

}  // namespace

// The server is given a way to defer work rather than to run it, so actions asked for while a bus
// message is being handled wait in m_deferred until LoopIdle runs them.
AccessibilityProvider::AccessibilityProvider()
    : m_events(m_bus, m_objects),
      m_tracker(m_objects, m_events),
      m_server(m_bus, m_objects, [this](std::function<void()> action) { m_deferred.push_back(std::move(action)); }) {
    // The first time a window gets an object reference, the tracker starts following it.
    m_objects.OnFirstReference([this](CWnd* wnd) { m_tracker.Remember(wnd); });
}

AccessibilityProvider::~AccessibilityProvider() {
    // The observer is cleared only while this is still the observer, so a later observer is left
    // in place; the watcher is released here, before the members are destroyed.
    if (WindowManager::Instance().Observer() == this) WindowManager::Instance().SetObserver(nullptr);
    m_watcher.reset();
}

AccessibilityProvider* AccessibilityProvider::Running() { return running; }

void AccessibilityProvider::StartIfWanted(std::ostream& log) {
    // The first call decides for the whole process, even when it ends without a provider; later
    // calls return at once.
    static bool decided = false;
    if (decided) return;
    decided = true;
    const Wish wish = WishOfEnvironment();
    if (wish == Wish::Off) return;
    // Unset counts as on only when the driver drives a display.
    if (wish == Wish::Default && !WindowManager::Instance().GetDriver().IsDisplay()) return;
    const std::string address = BusConnection::FindAddress();
    if (address.empty()) {
        // Failures are reported only when accessibility was asked for explicitly.
        if (wish == Wish::On) log << "accessibility: no accessibility bus\n";
        return;
    }
    // Kept for the life of the process, as the window manager is.
    AccessibilityProvider* provider = new AccessibilityProvider();
    std::string error;
    if (!provider->Start(address, error)) {
        if (wish == Wish::On) log << "accessibility: " << error << "\n";
        // Start makes the provider the observer only as its last step, so a provider that fails
        // before then has not been made the observer and can simply be deleted.
        delete provider;
        return;
    }
    running = provider;
}

bool AccessibilityProvider::Start(const std::string& address, std::string& error) {
    if (!m_bus.Open(address, error)) return false;
    // The table is static because libdbus keeps the pointer for as long as the paths stay
    // registered. The fallback catches every object path under the prefix, and the cache path is
    // registered on its own, both with the server as user data.
    static const DBusObjectPathVTable objects = {nullptr, &HandleObjectCall, nullptr, nullptr, nullptr, nullptr};
    if (!dbus_connection_register_fallback(m_bus.Get(), AccessibleObjects::kPathPrefix, &objects, &m_server) ||
        !dbus_connection_register_object_path(m_bus.Get(), AtspiServer::kCachePath, &objects, &m_server)) {
        error = "object paths taken";
        return false;
    }
    // The application is embedded before listening starts, and a failed embed ends the start with
    // the registry's reason.
    if (!Register(error)) return false;
    ListenToRegistry();
    dbus_connection_add_filter(
        m_bus.Get(),
        [](DBusConnection*, DBusMessage* message, void* self) {
            return static_cast<AccessibilityProvider*>(self)->HandleNotice(message)
                       ? DBUS_HANDLER_RESULT_HANDLED
                       : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        },
        this, nullptr);
    Driver& driver = WindowManager::Instance().GetDriver();
    // The watcher wakes the driver when the bus descriptor has data, so a sleeping loop comes
    // round to read it.
    m_watcher = std::make_unique<DescriptorWatcher>(m_bus.Descriptor(), [&driver] { driver.Wake(); });
    WindowManager::Instance().SetObserver(this);
    return true;
}

bool AccessibilityProvider::Register(std::string& error) {
    // The registry takes the application in below the desktop, whose
    // reference comes back.
    DBusMessage* embed =
        dbus_message_new_method_call(kRegistry, AccessibleObjects::kRootPath, "org.a11y.atspi.Socket", "Embed");
    if (!embed) return false;
    AtspiWriter(embed).Reference(m_bus.UniqueName(), AccessibleObjects::kRootPath);
    DBusMessage* reply = m_bus.Call(embed, kRegistryTimeoutMs, error);
    if (!reply) {
        error = "the registry did not take the application: " + error;
        return false;
    }
    DBusMessageIter args, reference;
    const char* name = nullptr;
    const char* path = nullptr;
    // The reply is expected as a (name, object path) structure. When it is shaped otherwise, the
    // start still succeeds and the server's desktop is simply not set.
    if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRUCT) {
        dbus_message_iter_recurse(&args, &reference);
        if (dbus_message_iter_get_arg_type(&reference) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&reference, &name);
            dbus_message_iter_next(&reference);
            if (dbus_message_iter_get_arg_type(&reference) == DBUS_TYPE_OBJECT_PATH)
                dbus_message_iter_get_basic(&reference, &path);
        }
    }
    if (name && path) m_server.SetDesktop(name, path);
    dbus_message_unref(reply);
    return true;
}

void AccessibilityProvider::ListenToRegistry() {
    DBusError error;
    dbus_error_init(&error);
    for (const char* member : {"EventListenerRegistered", "EventListenerDeregistered"}) {
        const std::string rule =
            std::string("type='signal',interface='") + kRegistryInterface + "',member='" + member + "'";
        // A failed match is not fatal. The error is freed so the same DBusError can be used again,
        // since libdbus requires it to be unset before each call.
        dbus_bus_add_match(m_bus.Get(), rule.c_str(), &error);
        dbus_error_free(&error);
    }
    // Name owner changes let clients that leave the bus without deregistering be forgotten.
    dbus_bus_add_match(m_bus.Get(), "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged'", &error);
    dbus_error_free(&error);
    std::string reason;
    DBusMessage* reply =
        m_bus.Call(dbus_message_new_method_call(kRegistry, kRegistryPath, kRegistryInterface, "GetRegisteredEvents"),
                   kRegistryTimeoutMs, reason);
    // Without a reply, the listener table starts empty and fills only from later notices.
    if (!reply) return;
    DBusMessageIter args;
    if (dbus_message_iter_init(reply, &args)) ReadListeners(&args, m_events);
    dbus_message_unref(reply);
}

bool AccessibilityProvider::HandleNotice(DBusMessage* message) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
    const char* client = nullptr;
    const char* event = nullptr;
    if (dbus_message_is_signal(message, kRegistryInterface, "EventListenerRegistered")) {
        if (FirstTwoStrings(message, client, event)) m_events.Listen(client, event);
        // Registry notices are consumed even when they are malformed.
        return true;
    }
    if (dbus_message_is_signal(message, kRegistryInterface, "EventListenerDeregistered")) {
        if (FirstTwoStrings(message, client, event)) m_events.StopListening(client, event);
        return true;
    }
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        // A client that left the bus listens no more.
        if (AtspiReader::Arguments(message, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                                   &newOwner) &&
            name && name[0] == ':' && newOwner && !*newOwner)
            m_events.ForgetClient(name);
        // The signal is not consumed, so any other filter on the connection still sees it.
        return false;
    }
    return false;
}

// ---- the observer ----

void AccessibilityProvider::WindowCreated(CWnd* wnd) { m_tracker.Created(wnd); }

void AccessibilityProvider::WindowDestroyed(CWnd* wnd) { m_tracker.Destroyed(wnd); }

void AccessibilityProvider::WindowReplaced(CWnd* previous, CWnd* replacement) {
    m_tracker.Replaced(previous, replacement);
}

void AccessibilityProvider::WindowChanged(CWnd* wnd) { m_tracker.Changed(wnd); }

void AccessibilityProvider::FocusChanged(CWnd* lost, CWnd* gained) { m_tracker.FocusMoved(lost, gained); }

void AccessibilityProvider::ActiveChanged(CWnd* deactivated, CWnd* activated) {
    m_tracker.ActivationMoved(deactivated, activated);
}

bool AccessibilityProvider::LoopIdle() {
    ReadBus();
    m_tracker.CatchUp();
    // Reports whether any action was waiting when idle began; actions queued later in this call do
    // not change it.
    const bool acted = !m_deferred.empty();
    while (!m_deferred.empty()) {
        RunDeferred();
        // A window the actions opened ran a loop of its own, which may have
        // taken the wake meant for this one: the bus is read again, and
        // actions asked for meanwhile are run, before this loop sleeps.
        ReadBus();
    }
    // Flushed after the actions, so the changes they made go out in the same pass.
    m_tracker.Flush();
    return acted;
}

void AccessibilityProvider::ReadBus() {
    m_bus.Drain();
    // The watcher is rearmed only once the bus has been drained.
    if (m_watcher) m_watcher->Rearm();
}

void AccessibilityProvider::RunDeferred() {
    // An action may open a window with a loop of its own, which comes back
    // here: each is taken off the queue before it runs.
    while (!m_deferred.empty()) {
        std::function<void()> action = std::move(m_deferred.front());
        m_deferred.pop_front();
        action();
    }
}
