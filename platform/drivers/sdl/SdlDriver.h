#pragma once

// Real windows on the desktop, through SDL2. Each top-level window of the
// framework is an SDL window showing exactly the pixels of its surface:
// dialogs get the desktop's frame and caption (fixed size, no minimise or
// maximise), popup menus and tooltips are borderless popups placed where the
// framework puts them. Input arrives as the framework's events; the loop
// sleeps in SDL until the next event or timer.

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include <SDL.h>

#include "platform/drivers/Driver.h"
#include "platform/drivers/sdl/SdlCursors.h"

class WaylandDesktop;
class WaylandSurface;

class SdlDriver : public Driver {
public:
    // Opens the desktop; null (with the reason in `log`) when there is no
    // display to open.
    static std::unique_ptr<SdlDriver> Open(std::ostream& log);
    ~SdlDriver() override;

    const char* Name() const override { return "sdl"; }
    bool IsDisplay() const override { return true; }
    int CreateWindow(const DriverWindowSpec& spec) override;
    void ShowWindow(int window, bool show) override;
    void MoveWindow(int window, const RECT& screenRect) override;
    void SetCaption(int window, const std::string& caption) override;
    void DestroyWindow(int window) override;
    void RaiseWindow(int window) override;
    void EnableWindow(int window, bool enabled) override;
    void Present(int window, const Surface& pixels, const RECT& dirty) override;
    bool WaitEvent(InputEvent& event, int64_t deadlineMs) override;
    bool PollEvent(InputEvent& event) override;
    int64_t NowMs() override { return int64_t(SDL_GetTicks64()); }
    void Wake() override;
    POINT ClientOrigin(int window, POINT frameworkOrigin) const override;
    void SetCursor(HCURSOR cursor) override { cursors_->Show(cursor); }
    SIZE ScreenSize() const override;
    // The frame of the X desktop's window manager, asked once.
    bool DialogFrame(RECT& frame) const override;
    int ScalePercent() const override;
    bool ChooseOpenFile(const OpenFileRequest& request, std::string& path) override;
    // "x11:<hex id>" on X11; empty on Wayland, where SDL offers no handle
    // for other processes.
    std::string DesktopWindowId(int window) const override;
    bool SetClipboardText(const std::string& text) override;
    bool GetClipboardText(std::string& text) override;
    void SetTextInputArea(int window, const RECT& area) override;
    void MessageBoxShown(const std::string&) override {}

private:
    explicit SdlDriver(std::ostream& log);

    struct Window {
        SDL_Window* sdl = nullptr;
        Uint32 id = 0;
        PopupKind kind = PopupKind::Dialog;
        int owner = 0;
        bool shown = false;
        bool enabled = true;
        RECT rect{};  // where the framework has the client area
        // How far the desktop moved the window from where the framework
        // put it (a window manager places and drags dialogs); the windows it
        // owns follow.
        int shiftX = 0, shiftY = 0;
        std::vector<SDL_Point> requested;  // positions asked for and not yet seen
        // The framework's pixels of the window (they live as long as it),
        // shown again whenever SDL's copy is lost or uncovered.
        const Surface* pixels = nullptr;
        // On Wayland: the pixels in buffers of our own, and for a popup a
        // surface of our own instead of an SDL window.
        std::unique_ptr<WaylandSurface> wayland;
    };

    // Which of SDL's drivers may be tried: a Wayland compositor without a
    // seat is left out (SDL would crash on it); false when nothing is left.
    static bool ChooseVideoDrivers(std::ostream& log);
    // Our own share of SDL's Wayland connection, made with the first window.
    WaylandDesktop* Wayland(SDL_Window* any);
    // A popup as a surface of ours over its owner's (SDL cannot place one
    // on Wayland); false when the compositor cannot have one.
    bool CreateWaylandPopup(int number, Window& w);
    // The nearest window up the owner chain that has an SDL window.
    const Window* SdlOwnerOf(const Window& w) const;
    POINT OffsetFromOwner(const Window& w) const;
    // Input the Wayland side heard, handed to the loop.
    void QueueAndWake(const InputEvent& event);

    Window* Find(int window);
    const Window* Find(int window) const;
    int NumberOf(Uint32 sdlId) const;
    POINT ShiftOf(int window) const;
    void PlaceOnDesktop(Window& w);
    // Asks the desktop for a dialog's frame: caption, close box and window
    // menu, no minimise, maximise or resizing, above its owner.
    void AskForDialogFrame(Window& w);
    // A dialog shown while its owner is disabled is that owner's modal
    // dialog to the desktop.
    void MarkModalIfOwnerDisabled(const Window& w);
    void FocusDialog(int window);
    void RestoreFocusAfterPopup(const Window& popup);
    void PresentAll(Window& w);
    void CopyPixels(Window& w, const Surface& pixels, const RECT& area);

    // Turns one SDL event into events of the framework (none for events
    // the framework has no use for).
    void Translate(const SDL_Event& e);
    void TranslateWindowEvent(const SDL_WindowEvent& e);
    void TranslateButton(const SDL_MouseButtonEvent& e);
    void TranslateMotion(const SDL_MouseMotionEvent& e);
    void TranslateKey(const SDL_KeyboardEvent& e);
    void TranslateText(const SDL_TextInputEvent& e);
    // What the input method is composing (empty when it is done).
    void Compose(Uint32 sdlId, const std::string& text);
    // Mouse events go to the window a drag started in, in its coordinates.
    bool PointerTarget(Uint32 sdlId, int x, int y, int& window, int& cx, int& cy) const;
    void Queue(InputEvent event);

    std::ostream& log_;
    std::map<int, Window> windows_;
    int nextWindow_ = 1;
    std::deque<InputEvent> pending_;
    std::unique_ptr<SdlCursors> cursors_;  // freed before SDL closes
    int dragWindow_ = 0;                   // the window the held buttons were pressed in
    unsigned buttonsDown_ = 0;             // bit per button
    int focused_ = 0;                      // the dialog window with the keyboard focus
    bool onWayland_ = false;
    std::unique_ptr<WaylandDesktop> wayland_;  // freed before SDL closes
    std::vector<SDL_Window*> spareWindows_;    // closed dialogs' windows, hidden, for the next ones
    mutable bool dialogFrameAsked_ = false;
    mutable bool dialogFrameKnown_ = false;
    mutable RECT dialogFrame_{};
    Uint32 wakeEvent_ = 0;  // the event Wake puts into SDL's queue
};
