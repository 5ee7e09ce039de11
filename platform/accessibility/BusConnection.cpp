/*
 * Owns one libdbus connection to the accessibility bus. FindAddress locates the bus through the
 * environment, or else by asking the session bus's launcher. Open connects through
 * SessionBus::Connect. Send, Call and Drain then move messages, and Descriptor exposes the socket
 * so an outer loop can wait on it and call Drain. Copying is deleted, so only one object closes
 * and releases the connection.
 */
#include "platform/accessibility/BusConnection.h"

#include <cstdlib>

#include <dbus/dbus.h>
#include <poll.h>

#include "platform/system/SessionBus.h"

namespace {

// The launcher starts the accessibility bus on the first request, which may
// take a moment; a launcher that has not answered by then is taken as absent.
constexpr int kLookupTimeoutMs = 3000;

// Either field may be null when no error was set. In that case the result is just ": ".
std::string ErrorText(const DBusError& error) {
    return std::string(error.name ? error.name : "") + ": " + (error.message ? error.message : "");
}

}  // namespace

// Closes the connection, then drops the reference this object holds.
BusConnection::~BusConnection() {
    if (!m_connection) return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
}

std::string BusConnection::FindAddress() {
    const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
    // An empty variable counts as unset and falls through to the launcher lookup.
    if (given && *given) return given;
    const std::string sessionAddress = SessionBus::Address();
    if (sessionAddress.empty()) return std::string();
    std::string error;
    DBusConnection* session = SessionBus::Connect(sessionAddress, error);
    if (!session) return std::string();
    std::string address;
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusError dbusError;
    dbus_error_init(&dbusError);
    // call is null only when the message could not be built. Then no request is made, and the
    // empty address is returned.
    DBusMessage* reply =
        call ? dbus_connection_send_with_reply_and_block(session, call, kLookupTimeoutMs, &dbusError) : nullptr;
    const char* text = nullptr;
    // text belongs to reply, so it is copied into address before the reply is released below.
    if (reply && dbus_message_get_args(reply, &dbusError, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
        address = text;
    dbus_error_free(&dbusError);
    if (reply) dbus_message_unref(reply);
    if (call) dbus_message_unref(call);
    // The session connection serves only this one lookup and is closed before returning.
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return address;
}

bool BusConnection::Open(const std::string& address, std::string& error) {
    m_connection = SessionBus::Connect(address, error);
    return m_connection != nullptr;
}

std::string BusConnection::UniqueName() const {
    const char* name = m_connection ? dbus_bus_get_unique_name(m_connection) : nullptr;
    return name ? name : "";
}

// Returns -1 both when nothing is connected and when libdbus reports no Unix socket.
int BusConnection::Descriptor() const {
    int fd = -1;
    if (!m_connection || !dbus_connection_get_unix_fd(m_connection, &fd)) return -1;
    return fd;
}

// Reads and writes without blocking (timeout 0), dispatches until nothing is queued, then polls
// the socket with a zero timeout. It loops only while more bytes are already waiting. With no
// socket (fd -1), it returns after one pass.
void BusConnection::Drain() {
    if (!m_connection) return;
    const int fd = Descriptor();
    for (;;) {
        if (!dbus_connection_read_write(m_connection, 0)) return;  // the bus went away
        while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        pollfd input{fd, POLLIN, 0};
        if (fd < 0 || poll(&input, 1, 0) <= 0) return;
    }
}

// The message is consumed in every case. When not connected it is released unsent. The flush
// pushes it out before returning, rather than leaving it queued.
void BusConnection::Send(DBusMessage* message) {
    if (!message) return;
    if (m_connection) {
        dbus_connection_send(m_connection, message, nullptr);
        dbus_connection_flush(m_connection);
    }
    dbus_message_unref(message);
}

// Consumes the message. When not connected, no libdbus error is set, so error becomes ": ".
DBusMessage* BusConnection::Call(DBusMessage* message, int timeoutMs, std::string& error) {
    if (!message) return nullptr;
    DBusError dbusError;
    dbus_error_init(&dbusError);
    DBusMessage* reply = m_connection
                             ? dbus_connection_send_with_reply_and_block(m_connection, message, timeoutMs, &dbusError)
                             : nullptr;
    if (!reply) error = ErrorText(dbusError);
    dbus_error_free(&dbusError);
    dbus_message_unref(message);
    return reply;
}
