#pragma once

// The connection to the accessibility bus: finding the bus, registering the
// application with the desktop's registry, and moving messages without ever
// waiting for input (the framework's loop waits; see DescriptorWatcher).

#include <string>

struct DBusConnection;
struct DBusMessage;

class BusConnection {
public:
    BusConnection() = default;
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // AT_SPI_BUS_ADDRESS, else what the session bus's accessibility bus
    // launcher answers; empty when neither is there (no assistive
    // technology can be running then).
    static std::string FindAddress();

    bool Open(const std::string& address, std::string& error);
    DBusConnection* Get() const { return m_connection; }
    std::string UniqueName() const;
    // The socket to watch for input; -1 when there is none.
    int Descriptor() const;
    // Handles whatever has arrived; returns at once.
    void Drain();
    // Sends and releases the message.
    void Send(DBusMessage* message);
    // Sends and waits for the answer (startup only); null with the reason on
    // failure. The caller releases the answer.
    DBusMessage* Call(DBusMessage* message, int timeoutMs, std::string& error);

private:
    DBusConnection* m_connection = nullptr;
};
