#pragma once

// The framework's windows on the desktop's accessibility bus, where screen
// readers find them. It starts once per process, on the first call of
// StartIfWanted: only when the bus can be found (AT_SPI_BUS_ADDRESS, or the
// session bus's launcher) and the application registered with the desktop's
// registry; otherwise it stays off and costs nothing more. The offscreen
// driver gets it only when PDFIMPORT_ACCESSIBILITY=on asks for it;
// PDFIMPORT_ACCESSIBILITY=off keeps it off everywhere.
//
// While on, it follows the windows as their observer, answers the bus from
// the framework's loop (a thread only watches the socket and wakes the
// loop), and sends events when the loop is idle, only those a client has
// asked for.

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/accessibility/AccessibleObjects.h"
#include "platform/accessibility/AtspiEvents.h"
#include "platform/accessibility/AtspiServer.h"
#include "platform/accessibility/BusConnection.h"
#include "platform/accessibility/ChangeTracker.h"
#include "platform/accessibility/DescriptorWatcher.h"
#include "platform/window/WindowObserver.h"

struct DBusMessage;

class AccessibilityProvider : public WindowObserver {
public:
    // Decides once per process; later calls return at once. Why it stays
    // off is written to `log` when PDFIMPORT_ACCESSIBILITY asked for it.
    static void StartIfWanted(std::ostream& log);
    // The running provider, null while off.
    static AccessibilityProvider* Running();

    ~AccessibilityProvider() override;

    void WindowCreated(CWnd* wnd) override;
    void WindowDestroyed(CWnd* wnd) override;
    void WindowReplaced(CWnd* previous, CWnd* replacement) override;
    void WindowChanged(CWnd* wnd) override;
    void FocusChanged(CWnd* lost, CWnd* gained) override;
    void ActiveChanged(CWnd* deactivated, CWnd* activated) override;
    bool LoopIdle() override;

private:
    AccessibilityProvider();
    bool Start(const std::string& address, std::string& error);
    bool Register(std::string& error);
    void ListenToRegistry();
    // Messages that are not calls to our objects: the registry's notices.
    bool HandleNotice(DBusMessage* message);
    // Handles what arrived and lets the watcher wake the loop again.
    void ReadBus();
    void RunDeferred();

    BusConnection m_bus;
    AccessibleObjects m_objects;
    AtspiEvents m_events;
    ChangeTracker m_tracker;
    AtspiServer m_server;
    std::unique_ptr<DescriptorWatcher> m_watcher;
    std::deque<std::function<void()>> m_deferred;
};
