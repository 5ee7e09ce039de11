#include "platform/system/SessionBus.h"

#include <cstdlib>

#include <dbus/dbus.h>
#include <sys/stat.h>

std::string SessionBus::Address() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::string();
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::string();
    return "unix:path=" + socket;
}

DBusConnection* SessionBus::Connect(const std::string& address, std::string& error) {
    DBusError dbusError;
    dbus_error_init(&dbusError);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &dbusError);
    if (bus) {
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        if (dbus_bus_register(bus, &dbusError)) return bus;
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        error = "the bus refused us: ";
    } else {
        error = "the bus cannot be reached: ";
    }
    error += std::string(dbusError.name ? dbusError.name : "") + ": " + (dbusError.message ? dbusError.message : "");
    dbus_error_free(&dbusError);
    return nullptr;
}
