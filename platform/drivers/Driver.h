#pragma once

// The seam between the window framework and the outside world: top-level
// windows, their pixels, input, time and cursors. The offscreen driver runs
// without a display, fed by a script; a display driver shows real windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "platform/drawing/Icon.h"
#include "platform/drawing/Surface.h"

enum class PopupKind { Dialog, Menu, Tooltip };

struct DriverWindowSpec {
    std::string caption;
    RECT rect;      // client area in screen coordinates
    int owner = 0;  // driver window of the owner, 0 for none
    PopupKind kind = PopupKind::Dialog;
};

struct InputEvent {
    enum class Type {
        MouseMove,
        MouseDown,
        MouseUp,
        KeyDown,
        KeyUp,
        Char,
        Close,     // the close box; window 0: the active window (a scripted run ends)
        Task,      // work of the driver's own to run in the loop (a scripted user's action)
        Leave,     // the pointer left the window
        Activate,  // the desktop gave the window the keyboard focus
        Compose,   // the input method's text being composed, in `text` (empty: composing ended)
    };
    Type type = Type::MouseMove;
    int window = 0;              // driver window
    int x = 0, y = 0;            // client coordinates of that window
    int button = 0;              // 0 left, 1 right, 2 middle
    bool doubleClick = false;    // MouseDown: the second press of a double click
    unsigned key = 0;            // virtual key, or the character of Char (a code point, or Utf8 raw byte)
    std::string text;            // Compose: UTF-8
    unsigned modifiers = 0;      // MK_SHIFT | MK_CONTROL
    std::function<void()> task;  // Task events
};

struct OpenFileRequest {
    std::string filter;  // "Description|pattern|...||"
    std::string defaultExtension;
    std::string initialName;
    int owner = 0;  // driver window
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* Name() const = 0;
    // True when windows appear on a real display (desktop services such as
    // the file chooser portal are worth asking then); drivers without one
    // say so.
    virtual bool IsDisplay() const { return true; }

    // Returns a window number > 0.
    virtual int CreateWindow(const DriverWindowSpec& spec) = 0;
    virtual void ShowWindow(int window, bool show) = 0;
    virtual void MoveWindow(int window, const RECT& screenRect) = 0;
    virtual void SetCaption(int window, const std::string& caption) = 0;
    virtual void DestroyWindow(int window) = 0;
    // Brings the window to the front of the desktop with the keyboard focus.
    // Drivers without a desktop have nothing to bring forward.
    virtual void RaiseWindow(int) {}
    // The window takes input or not (a modal dialog keeps its owner
    // disabled): a desktop is told, so that it sends the user to the modal
    // dialog instead of activating the owner.
    virtual void EnableWindow(int, bool) {}
    // The window's pixels changed inside `dirty` (client coordinates).
    virtual void Present(int window, const Surface& pixels, const RECT& dirty) = 0;

    // Waits for the next event until the time `deadlineMs` of NowMs (no limit
    // when negative); false when the deadline came first.
    virtual bool WaitEvent(InputEvent& event, int64_t deadlineMs) = 0;
    // Without waiting: does what the desktop asks of the windows (showing
    // uncovered parts again) and hands over one input event that has already
    // arrived; false when none has. For long work on the window's thread.
    // A script does not act before the window waits, as a user watching it
    // would not: drivers without a desktop have nothing to hand over.
    virtual bool PollEvent(InputEvent&) { return false; }
    // Milliseconds of the driver's clock (timers run on it).
    virtual int64_t NowMs() = 0;
    // Makes the WaitEvent sleeping now, or the next one, return false at
    // once: something outside the driver has work for the loop. Safe from any
    // thread. Drivers that never sleep have nothing to end.
    virtual void Wake() {}
    // Where the desktop shows the window's client area, in its pixels: the
    // framework's place unless the desktop moved the window.
    virtual POINT ClientOrigin(int, POINT frameworkOrigin) const { return frameworkOrigin; }

    virtual void SetCursor(HCURSOR cursor) = 0;
    virtual SIZE ScreenSize() const = 0;
    // The widths of the frame the desktop puts around a dialog (left, top,
    // right, bottom), so that what the user sees is centred; false where the
    // framework's own frame stands for it.
    virtual bool DialogFrame(RECT&) const { return false; }
    // The scale the screen asks for, in percent: its resolution over 96
    // dpi. Drivers that cannot tell keep the layout's own size.
    virtual int ScalePercent() const { return 100; }

    // The open-file dialog: true and the chosen path, or false when cancelled.
    virtual bool ChooseOpenFile(const OpenFileRequest& request, std::string& path) = 0;
    // The window as desktop services name their parent windows ("x11:<hex
    // id>", "wayland:<handle>"); empty when the driver cannot tell.
    virtual std::string DesktopWindowId(int) const { return std::string(); }
    // The desktop's clipboard, where the driver reaches one (UTF-8 text).
    virtual bool SetClipboardText(const std::string&) { return false; }
    virtual bool GetClipboardText(std::string&) { return false; }
    // Where text is typed into the window now (client coordinates of the
    // caret's line), for the input method to show its candidates beside it.
    virtual void SetTextInputArea(int, const RECT&) {}

    // Every message box text, as it is shown.
    virtual void MessageBoxShown(const std::string& text) = 0;

    // PDFIMPORT_UI=offscreen|sdl; without it, a display driver when DISPLAY or
    // WAYLAND_DISPLAY is set, else offscreen. Falls back to offscreen when the
    // chosen driver is not available. Defined above the two drivers
    // (platform/drivers/choice/).
    static std::unique_ptr<Driver> CreateFromEnvironment();
};
