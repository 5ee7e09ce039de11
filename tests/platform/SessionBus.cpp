/*
 * Runs a dbus-daemon from a config file written into the given folder, and answers whether a name
 * is owned by opening a fresh private connection for each question.
 */
#include "SessionBus.h"

#include <fstream>

#include <dbus/dbus.h>

bool SessionBus::Start(const std::string& folder) {
    const std::string config = folder + "/bus.conf";
    // The policy lets any client own any name and send anywhere, so a test's own services can take
    // well-known names; the socket is made inside folder.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    return m_daemon.Start({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}, {}, m_address,
                          true);
}

// Each call connects, registers and closes, so nothing stays open between polls; any failure reads
// as not owned. Exit on disconnect is off so the bus can never end the test process.
bool SessionBus::HasOwner(const std::string& name) const {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(m_address.c_str(), &error);
    bool owned = false;
    if (bus) {
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        if (dbus_bus_register(bus, &error)) owned = dbus_bus_name_has_owner(bus, name.c_str(), &error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    dbus_error_free(&error);
    return owned;
}
