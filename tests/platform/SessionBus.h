#pragma once

// A private D-Bus session bus for one test. It has no service folders, so
// nothing of the machine's own is started on it: the test starts every
// service it wants there itself.

#include <string>

#include "ChildProcess.h"

class SessionBus {
public:
    SessionBus() = default;
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus() { Stop(); }

    // Starts the daemon listening in `folder` (which must exist); false when
    // it did not come up.
    bool Start(const std::string& folder);
    void Stop() { m_daemon.Stop(); }
    // Its address, for DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return m_address; }
    // Whether a service of that name is on the bus now.
    bool HasOwner(const std::string& name) const;

private:
    ChildProcess m_daemon;
    std::string m_address;
};
