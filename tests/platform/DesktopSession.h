#pragma once

// A user's desktop session on a private X display, for tests of real windows
// against real desktop parts: its own folders (settings, data, cache,
// runtime), its own session bus, and the desktop programs a test asks for:
// Xfce's window manager (xfwm4, which honours every hint a dialog sets: the
// Motif functions and decorations, fixed size, window type, transient owner,
// modal state and gravity), the desktop portal with its GTK file chooser,
// and the accessibility bus's launcher that screen readers and programs meet
// through.
// Every program started here ends with the session.

#include <memory>
#include <string>
#include <vector>

#include "../dialog/TempFolder.h"
#include "ChildProcess.h"
#include "SessionBus.h"

class XvfbDisplay;

class DesktopSession {
public:
    DesktopSession() = default;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession() { Stop(); }

    // The programs of the window manager or of the portal that are not
    // installed, by name (empty when all are there).
    static std::string MissingWindowManager();
    static std::string MissingPortal();
    static std::string MissingAccessibilityBus();

    // Folders and bus for a session on `display`; false when the bus did
    // not come up.
    bool Start(const XvfbDisplay& display);
    void Stop();
    // Starts the window manager and waits until it manages the display.
    bool StartWindowManager();
    // Starts the portal with its GTK back end and waits until both are on
    // the bus.
    bool StartPortal();
    // Starts the accessibility bus's launcher (at-spi2-core) and waits until
    // it is on the bus; the bus and its registry start when first asked for.
    bool StartAccessibilityBus();

    // The variables a program of this session runs with ("NAME=value").
    const std::vector<std::string>& Environment() const { return m_environment; }
    // The same as a prefix for a shell command.
    std::string ShellEnvironment() const;
    // What the desktop programs said, for failure messages.
    std::string Logs() const;

private:
    bool Launch(const std::string& name, const std::vector<std::string>& argv);
    bool WaitForBusName(const std::string& name) const;

    const XvfbDisplay* m_display = nullptr;
    std::unique_ptr<TempFolder> m_folder;
    SessionBus m_bus;
    std::vector<std::string> m_environment;
    std::vector<std::unique_ptr<ChildProcess>> m_programs;
    std::vector<std::string> m_logs;
};
