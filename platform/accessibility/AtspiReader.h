#pragma once

// Reads the arguments of a method call: the libdbus list of types and
// pointers, without the caller keeping an error object.

#include <dbus/dbus.h>

class AtspiReader {
public:
    template <typename... Args>
    static bool Arguments(DBusMessage* call, Args... args) {
        DBusError error;
        dbus_error_init(&error);
        const bool ok = dbus_message_get_args(call, &error, args..., DBUS_TYPE_INVALID);
        dbus_error_free(&error);
        return ok;
    }
};
