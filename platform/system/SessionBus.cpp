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

namespace {

// A bus answers its greeting at once; one that does not within this is not
// waited for (libdbus's own registration would wait 25 seconds).
constexpr int kHelloTimeoutMs = 3000;

// Greets the bus, as every connection must first, and takes the unique
// name it is given.
bool Register(DBusConnection* bus, DBusError* error) {
    DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    if (!hello) return false;
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, hello, kHelloTimeoutMs, error);
    dbus_message_unref(hello);
    const char* name = nullptr;
    const bool named = reply && dbus_message_get_args(reply, error, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
                       dbus_bus_set_unique_name(bus, name);
    if (reply) dbus_message_unref(reply);
    return named;
}

}  // namespace

DBusConnection* SessionBus::Connect(const std::string& address, std::string& error) {
    DBusError dbusError;
    dbus_error_init(&dbusError);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &dbusError);
    if (bus) {
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        if (Register(bus, &dbusError)) return bus;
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
