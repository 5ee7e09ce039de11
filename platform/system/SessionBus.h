#pragma once

// The user's D-Bus session bus, where desktop services (the file chooser
// portal, the accessibility bus's launcher) are found.

#include <string>

struct DBusConnection;

class SessionBus {
public:
    // DBUS_SESSION_BUS_ADDRESS, else the bus of a systemd user session
    // (never an autolaunched one, which would start a bus of its own);
    // empty when there is none.
    static std::string Address();
    // A private connection to the bus at `address`, registered (within a
    // few seconds) and kept when the bus goes away (the host process is not
    // ended with it); null and the reason when it cannot be had. Close and
    // unref it when done.
    static DBusConnection* Connect(const std::string& address, std::string& error);
};
