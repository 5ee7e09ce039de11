#pragma once

// A Wayland compositor (weston) for tests of the display driver on Wayland:
// nested in a test's X display, where it has a seat (keyboard and pointer,
// driven with xdotool) and shows its output in an X window whose pixels the
// test reads; or headless, without any seat, as on a build server or a
// kiosk. It draws with the CPU, so its pixels are exact, and shows a plain
// background without a panel.

#include <memory>
#include <string>
#include <vector>

#include "../dialog/TempFolder.h"
#include "ChildProcess.h"

class XvfbDisplay;

class WestonCompositor {
public:
    // The background's colour (0xRRGGBB).
    static constexpr unsigned kBackground = 0x203040;

    WestonCompositor() = default;
    WestonCompositor(const WestonCompositor&) = delete;
    WestonCompositor& operator=(const WestonCompositor&) = delete;
    ~WestonCompositor() { Stop(); }

    // "weston" when it is not installed, else empty.
    static std::string Missing();

    // Starts it in an X window of `display` (at the top left, `width` x
    // `height`) and waits until its background shows there.
    bool StartNested(const XvfbDisplay& display, int width, int height);
    // Starts it without any output or input device.
    bool StartHeadless();
    void Stop();

    // What a client needs to reach it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::string> Environment() const;
    std::string ShellEnvironment() const;
    std::string Log() const;

private:
    bool Launch(const std::vector<std::string>& backendArguments);

    std::unique_ptr<TempFolder> m_folder;
    ChildProcess m_weston;
    std::string m_socket;
};
