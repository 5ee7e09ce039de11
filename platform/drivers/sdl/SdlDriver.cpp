#include "platform/drivers/sdl/SdlDriver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/TextHelper.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/Utf8.h"
#include "platform/drivers/sdl/DesktopResolution.h"
#include "platform/drivers/sdl/SdlKeyMap.h"
#include "platform/drivers/sdl/X11DialogHints.h"
#include "platform/drivers/sdl/wayland/WaylandDesktop.h"
#include "platform/drivers/sdl/wayland/WaylandSeatProbe.h"
#include "platform/drivers/sdl/wayland/WaylandSurface.h"

namespace {

// Ownership chains are short; a longer one can only be a loop.
constexpr int kMaxOwnerDepth = 16;

int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

unsigned CurrentModifiers() { return SdlKeyMap::Modifiers(Uint16(SDL_GetModState())); }

XErrorHandler previousXErrorHandler = nullptr;

// X reports errors after the fact: a request made for a window that was
// destroyed meanwhile (a dialog that just closed) comes back as BadWindow,
// and the default handler would end the whole host for it.
int IgnoreGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

// The X window behind an SDL window; false on other video drivers.
bool X11WindowOf(SDL_Window* sdl, X11Window& x11) {
    if (!sdl) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    x11.display = info.info.x11.display;
    x11.window = info.info.x11.window;
    return x11.display && x11.window;
}

// SDL's Wayland surface of a window; null on other video drivers.
wl_surface* WaylandSurfaceOf(SDL_Window* sdl) {
    if (!sdl) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    return info.info.wl.surface;
}

// The names of a list of SDL's video drivers ("x11, wayland"), lower case.
std::vector<std::string> DriverNames(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name =
            TextHelper::Lower(TextHelper::Trim(list.substr(start, comma - start), TextHelper::kBlanks));
        if (!name.empty()) names.push_back(name);
        start = comma + 1;
    }
    return names;
}

// X's own input method hands over typed text in the character set of the
// locale it was opened in; a host left in the "C" locale would get "?" for
// every letter beyond Latin-1. It is opened, with SDL's video, in a UTF-8
// character set, and the host's locale is given back right after.
bool InitVideoWithUtf8InputMethod() {
    const char* current = setlocale(LC_CTYPE, nullptr);
    const std::string hostLocale = current ? current : "C";
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!utf8 && !setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "C.utf8");
    const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!utf8) setlocale(LC_CTYPE, hostLocale.c_str());
    return opened;
}

}  // namespace

std::unique_ptr<SdlDriver> SdlDriver::Open(std::ostream& log) {
    // A library inside a host leaves the host's signals alone, and input
    // capture is ours to keep (the framework routes a drag to its window).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A dialog has no business keeping the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Window pixels go straight to X: no OpenGL is loaded just to show them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!ChooseVideoDrivers(log)) return nullptr;
    if (!InitVideoWithUtf8InputMethod()) {
        log << "display driver: " << SDL_GetError() << "\n";
        return nullptr;
    }
    // Without a display SDL quietly picks a driver that shows nothing.
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || (std::strcmp(video, "x11") != 0 && std::strcmp(video, "wayland") != 0)) {
        log << "display driver: no display to open\n";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (std::strcmp(video, "x11") == 0) previousXErrorHandler = XSetErrorHandler(IgnoreGoneWindows);
    // Input methods hand over what is being composed whole, however long.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StartTextInput();
    std::unique_ptr<SdlDriver> driver(new SdlDriver(log));
    driver->onWayland_ = std::strcmp(video, "wayland") == 0;
    return driver;
}

bool SdlDriver::ChooseVideoDrivers(std::ostream& log) {
    // Only desktops are tried unless SDL_VIDEODRIVER says otherwise: a
    // console's graphics device is no place for a host's dialog.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::vector<std::string> names = DriverNames(asked && *asked ? asked : "x11,wayland");
    if (std::find(names.begin(), names.end(), "wayland") == names.end() ||
        WaylandSeatProbe::Ask() != WaylandSeatProbe::Answer::NoSeat) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
        return true;
    }
    std::string others;
    for (const std::string& name : names)
        if (name != "wayland") others += (others.empty() ? "" : ",") + name;
    log << "display driver: the Wayland compositor offers no seat (no keyboard, no pointer), without which SDL "
           "cannot run safely; "
        << (others.empty() ? "no other display to try" : "trying " + others + " only") << "\n";
    if (others.empty()) return false;
    // Above what the environment asks for, which would win otherwise.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_OVERRIDE);
    return true;
}

SdlDriver::SdlDriver(std::ostream& log)
    : log_(log),
      cursors_(std::make_unique<SdlCursors>()),
      wakeEvent_(SDL_RegisterEvents(1)) {}

SdlDriver::~SdlDriver() {
    for (auto& entry : windows_) entry.second.wayland.reset();
    wayland_.reset();
    for (auto& entry : windows_)
        if (entry.second.sdl) SDL_DestroyWindow(entry.second.sdl);
    windows_.clear();
    for (SDL_Window* spare : spareWindows_) SDL_DestroyWindow(spare);
    cursors_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (previousXErrorHandler) {
        XSetErrorHandler(previousXErrorHandler);
        previousXErrorHandler = nullptr;
    }
    // When nothing else of SDL is in use, its remaining state (the D-Bus
    // connection of its input-method support) goes too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// ---- windows ----

SdlDriver::Window* SdlDriver::Find(int window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const SdlDriver::Window* SdlDriver::Find(int window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

int SdlDriver::NumberOf(Uint32 sdlId) const {
    for (const auto& entry : windows_)
        if (entry.second.id == sdlId && entry.second.sdl) return entry.first;
    return 0;
}

POINT SdlDriver::ShiftOf(int window) const {
    POINT shift{0, 0};
    const Window* w = Find(window);
    for (int depth = 0; w && depth < kMaxOwnerDepth; ++depth) {
        shift.x += w->shiftX;
        shift.y += w->shiftY;
        w = Find(w->owner);
    }
    return shift;
}

int SdlDriver::CreateWindow(const DriverWindowSpec& spec) {
    const int number = nextWindow_++;
    Window& w = windows_[number];
    w.kind = spec.kind;
    w.owner = Find(spec.owner) ? spec.owner : 0;
    w.rect = spec.rect;
    if (spec.kind != PopupKind::Dialog && onWayland_ && CreateWaylandPopup(number, w)) return number;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (spec.kind != PopupKind::Dialog) {
        // Borderless, above everything and outside the taskbar: the desktop
        // places these exactly where they are asked to be.
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP |
                 (spec.kind == PopupKind::Menu ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_TOOLTIP);
    }
    const POINT shift = ShiftOf(w.owner);
    const int x = spec.rect.left + shift.x, y = spec.rect.top + shift.y;
    if (spec.kind == PopupKind::Dialog && !spareWindows_.empty()) {
        w.sdl = spareWindows_.back();
        spareWindows_.pop_back();
        SDL_SetWindowTitle(w.sdl, Utf8::WellFormed(spec.caption).c_str());
        SDL_SetWindowSize(w.sdl, std::max(1, int(spec.rect.right - spec.rect.left)),
                          std::max(1, int(spec.rect.bottom - spec.rect.top)));
    } else {
        w.sdl = SDL_CreateWindow(Utf8::WellFormed(spec.caption).c_str(), x, y,
                                 std::max(1, int(spec.rect.right - spec.rect.left)),
                                 std::max(1, int(spec.rect.bottom - spec.rect.top)), flags);
    }
    if (!w.sdl) {
        log_ << "display driver: a window could not be created: " << SDL_GetError() << "\n";
        return number;
    }
    w.id = SDL_GetWindowID(w.sdl);
    if (onWayland_) {
        // SDL shows pixels on Wayland only through OpenGL; ours go in
        // shared memory.
        if (WaylandDesktop* desktop = Wayland(w.sdl))
            w.wayland = std::make_unique<WaylandSurface>(*desktop, WaylandSurfaceOf(w.sdl));
    } else {
        // Making the pixel buffer later puts the window back where it was
        // created, undoing moves made in between: it is made now.
        SDL_GetWindowSurface(w.sdl);
    }
    w.requested.push_back(SDL_Point{x, y});
    if (spec.kind == PopupKind::Dialog) AskForDialogFrame(w);
    return number;
}

WaylandDesktop* SdlDriver::Wayland(SDL_Window* any) {
    if (!onWayland_) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!wayland_ && any && SDL_GetWindowWMInfo(any, &info) && info.subsystem == SDL_SYSWM_WAYLAND &&
        info.info.wl.display)
        wayland_ = std::make_unique<WaylandDesktop>(info.info.wl.display,
                                                    [this](const InputEvent& event) { QueueAndWake(event); });
    return wayland_ && wayland_->Usable() ? wayland_.get() : nullptr;
}

bool SdlDriver::CreateWaylandPopup(int number, Window& w) {
    // Over the nearest window up the owner chain that is SDL's: a dialog.
    const Window* owner = SdlOwnerOf(w);
    wl_surface* ownerSurface = owner ? WaylandSurfaceOf(owner->sdl) : nullptr;
    WaylandDesktop* desktop = owner ? Wayland(owner->sdl) : nullptr;
    if (!ownerSurface || !desktop) return false;
    w.wayland = std::make_unique<WaylandSurface>(*desktop, ownerSurface, OffsetFromOwner(w), number);
    return true;
}

const SdlDriver::Window* SdlDriver::SdlOwnerOf(const Window& w) const {
    const Window* owner = Find(w.owner);
    for (int depth = 0; owner && !owner->sdl && depth < kMaxOwnerDepth; ++depth) owner = Find(owner->owner);
    return owner;
}

POINT SdlDriver::OffsetFromOwner(const Window& w) const {
    const Window* owner = SdlOwnerOf(w);
    if (!owner) return POINT{0, 0};
    return POINT{w.rect.left - owner->rect.left, w.rect.top - owner->rect.top};
}

void SdlDriver::QueueAndWake(const InputEvent& event) {
    InputEvent withKeys = event;
    withKeys.modifiers = CurrentModifiers();
    Queue(withKeys);
    // SDL's wait only ends for events it knows of.
    Wake();
}

void SdlDriver::AskForDialogFrame(Window& w) {
    // Dialogs stay over the window that owns them.
    const Window* owner = Find(w.owner);
    if (owner && owner->sdl) SDL_SetWindowModalFor(w.sdl, owner->sdl);
    X11Window x11, ownerX11;
    if (!X11WindowOf(w.sdl, x11)) return;
    // The fixed size SDL asks for itself: a window that is not resizable
    // has its minimum and maximum size set to its size, on every resize too.
    X11DialogHints::SetDialogHints(x11.display, x11.window,
                                   owner && X11WindowOf(owner->sdl, ownerX11) ? ownerX11.window : 0);
}

void SdlDriver::ShowWindow(int window, bool show) {
    Window* w = Find(window);
    if (!w || (!w->sdl && !w->wayland) || w->shown == show) return;
    w->shown = show;
    if (!w->sdl) {
        // A popup of our own on Wayland: the keyboard stays with its dialog.
        if (show) {
            w->wayland->MoveTo(OffsetFromOwner(*w));
            w->wayland->Show();
        } else {
            w->wayland->Hide();
        }
        return;
    }
    if (show) {
        if (w->kind == PopupKind::Dialog) MarkModalIfOwnerDisabled(*w);
        SDL_ShowWindow(w->sdl);
        if (w->wayland) w->wayland->Show();
        // A hidden window may not have taken a move; it is placed again now.
        PlaceOnDesktop(*w);
        if (w->kind == PopupKind::Dialog) {
            SDL_RaiseWindow(w->sdl);
            FocusDialog(window);
        } else {
            RestoreFocusAfterPopup(*w);
        }
        return;
    }
    if (w->wayland) w->wayland->Hide();
    SDL_HideWindow(w->sdl);
    if (w->kind == PopupKind::Dialog && focused_ == window)
        FocusDialog(w->owner);
    else if (w->kind != PopupKind::Dialog)
        RestoreFocusAfterPopup(*w);
}

void SdlDriver::EnableWindow(int window, bool enabled) {
    Window* w = Find(window);
    if (w) w->enabled = enabled;
}

void SdlDriver::MarkModalIfOwnerDisabled(const Window& w) {
    const Window* owner = Find(w.owner);
    X11Window x11;
    // The state asked for at mapping; a window already mapped keeps its own.
    if (!owner || owner->enabled || (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_SHOWN) || !X11WindowOf(w.sdl, x11)) return;
    X11DialogHints::AskForModalState(x11.display, x11.window);
}

void SdlDriver::FocusDialog(int window) {
    const Window* w = Find(window);
    if (!w || !w->sdl || !w->shown || w->kind != PopupKind::Dialog) return;
    focused_ = window;
    SDL_SetWindowInputFocus(w->sdl);
}

void SdlDriver::RestoreFocusAfterPopup(const Window& popup) {
    // Showing a popup takes the keyboard focus on some desktops, and a
    // click into the dialog does not bring it back: it goes back at once
    // (the framework routes keys to an open menu itself).
    int dialog = focused_;
    if (!Find(dialog) || !Find(dialog)->shown) dialog = popup.owner;
    FocusDialog(dialog);
}

void SdlDriver::MoveWindow(int window, const RECT& screenRect) {
    Window* w = Find(window);
    if (!w) return;
    const bool sized = screenRect.right - screenRect.left != w->rect.right - w->rect.left ||
                       screenRect.bottom - screenRect.top != w->rect.bottom - w->rect.top;
    w->rect = screenRect;
    if (!w->sdl) {
        if (w->wayland) w->wayland->MoveTo(OffsetFromOwner(*w));
        return;
    }
    if (sized) {
        SDL_SetWindowSize(w->sdl, std::max(1, int(screenRect.right - screenRect.left)),
                          std::max(1, int(screenRect.bottom - screenRect.top)));
        SDL_GetWindowSurface(w->sdl);
    }
    PlaceOnDesktop(*w);
}

void SdlDriver::PlaceOnDesktop(Window& w) {
    const POINT shift = ShiftOf(w.owner);
    const SDL_Point at{int(w.rect.left + shift.x), int(w.rect.top + shift.y)};
    // Only the positions still to be confirmed are kept.
    if (w.requested.size() >= 8) w.requested.erase(w.requested.begin());
    w.requested.push_back(at);
    // A dialog's frame is the desktop's business: the client area goes
    // exactly where asked (see SetStaticGravity).
    X11Window x11;
    if (w.kind == PopupKind::Dialog && X11WindowOf(w.sdl, x11)) {
        XMoveWindow(x11.display, x11.window, at.x, at.y);
        XFlush(x11.display);
        return;
    }
    SDL_SetWindowPosition(w.sdl, at.x, at.y);
}

void SdlDriver::RaiseWindow(int window) {
    Window* w = Find(window);
    if (!w || !w->sdl || !w->shown) return;
    SDL_RaiseWindow(w->sdl);
    FocusDialog(window);
}

std::string SdlDriver::DesktopWindowId(int window) const {
    const Window* w = Find(window);
    // On Wayland, a handle the compositor hands out where it can.
    if (onWayland_) return wayland_ && w && w->sdl ? wayland_->ExportToplevel(WaylandSurfaceOf(w->sdl)) : "";
    X11Window x11;
    if (!w || !X11WindowOf(w->sdl, x11)) return std::string();
    char id[32];
    std::snprintf(id, sizeof id, "x11:%lx", static_cast<unsigned long>(x11.window));
    return id;
}

void SdlDriver::SetCaption(int window, const std::string& caption) {
    Window* w = Find(window);
    if (w && w->sdl) SDL_SetWindowTitle(w->sdl, Utf8::WellFormed(caption).c_str());
}

void SdlDriver::DestroyWindow(int window) {
    Window* w = Find(window);
    if (!w) return;
    const bool hadFocus = focused_ == window;
    const int owner = w->owner;
    const bool popup = w->kind != PopupKind::Dialog;
    if (wayland_ && w->sdl) wayland_->ForgetExport(WaylandSurfaceOf(w->sdl));
    // What it owned no longer follows it; a popup surface over it goes with it.
    for (auto& entry : windows_) {
        if (entry.second.owner != window) continue;
        entry.second.owner = 0;
        if (!entry.second.sdl) entry.second.wayland.reset();
    }
    if (w->wayland) w->wayland->Hide();
    w->wayland.reset();
    if (w->sdl && onWayland_ && w->kind == PopupKind::Dialog) {
        // SDL 2.26 leaves the frame of its decorations behind a destroyed
        // Wayland window, and the next change of the frame's state reads
        // the freed window and crashes: the window is hidden and kept for
        // the next dialog instead.
        SDL_HideWindow(w->sdl);
        spareWindows_.push_back(w->sdl);
    } else if (w->sdl) {
        SDL_DestroyWindow(w->sdl);
    }
    windows_.erase(window);
    if (dragWindow_ == window) dragWindow_ = 0;
    if (hadFocus) {
        focused_ = 0;
        FocusDialog(owner);
    } else if (popup) {
        FocusDialog(focused_);
    }
}

// ---- pixels ----

void SdlDriver::Present(int window, const Surface& pixels, const RECT& dirty) {
    Window* w = Find(window);
    if (!w) return;
    w->pixels = &pixels;
    if (w->wayland)
        w->wayland->Present(pixels, dirty);
    else if (w->sdl)
        CopyPixels(*w, pixels, dirty);
}

void SdlDriver::CopyPixels(Window& w, const Surface& pixels, const RECT& area) {
    SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
    if (!target) return;
    const int left = std::max(0, int(area.left)), top = std::max(0, int(area.top));
    const int right = std::min({int(area.right), pixels.Width(), target->w});
    const int bottom = std::min({int(area.bottom), pixels.Height(), target->h});
    if (left >= right || top >= bottom) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const int bytesPerPixel = target->format->BytesPerPixel;
    uint8_t* destination = static_cast<uint8_t*>(target->pixels) + size_t(top) * size_t(target->pitch) +
                           size_t(left) * size_t(bytesPerPixel);
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_ARGB8888, pixels.Row(top) + left, pixels.Width() * 4,
                      target->format->format, destination, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    const SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_UpdateWindowSurfaceRects(w.sdl, &rect, 1);
}

void SdlDriver::PresentAll(Window& w) {
    // A resize gives SDL a fresh (black) buffer: the whole picture goes again.
    if (!w.pixels) return;
    const RECT all{0, 0, w.pixels->Width(), w.pixels->Height()};
    if (w.wayland)
        w.wayland->Present(*w.pixels, all);
    else if (w.sdl)
        CopyPixels(w, *w.pixels, all);
}

bool SdlDriver::DialogFrame(RECT& frame) const {
    if (!dialogFrameAsked_) {
        dialogFrameAsked_ = true;
        // Asked once, before any dialog is placed, on a connection of our
        // own to the display SDL uses.
        const char* video = SDL_GetCurrentVideoDriver();
        Display* display = video && std::strcmp(video, "x11") == 0 ? XOpenDisplay(nullptr) : nullptr;
        if (display) {
            dialogFrameKnown_ = X11DialogHints::QueryDialogFrame(display, dialogFrame_);
            XCloseDisplay(display);
        }
    }
    frame = dialogFrame_;
    return dialogFrameKnown_;
}

SIZE SdlDriver::ScreenSize() const {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return SIZE{1280, 1024};
    return SIZE{bounds.w, bounds.h};
}

int SdlDriver::ScalePercent() const {
    // The desktop's chosen text resolution first: it is what the user set.
    // Xvfb and some desktops report no resolution at all; the layout's own
    // size is right for them.
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::strcmp(video, "x11") == 0) {
        const float chosen = DesktopResolution::XftDpi();
        if (chosen > 0) return DisplayScale::PercentForDpi(chosen);
    }
    float vertical = 0;
    if (SDL_GetDisplayDPI(0, nullptr, nullptr, &vertical) != 0) return DisplayScale::kMinPercent;
    return DisplayScale::PercentForDpi(vertical);
}

// ---- services ----

bool SdlDriver::ChooseOpenFile(const OpenFileRequest&, std::string&) {
    // The framework's own file dialog serves display drivers.
    return false;
}

bool SdlDriver::SetClipboardText(const std::string& text) {
    // Unchanged, bytes that are no UTF-8 too: a path copied here must paste
    // back as the same path.
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool SdlDriver::GetClipboardText(std::string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return false;
    text = utf8;
    SDL_free(utf8);
    return true;
}

// ---- events ----

bool SdlDriver::WaitEvent(InputEvent& event, int64_t deadlineMs) {
    for (;;) {
        if (!pending_.empty()) {
            event = pending_.front();
            pending_.pop_front();
            return true;
        }
        const int64_t now = NowMs();
        if (deadlineMs >= 0 && deadlineMs <= now) return false;
        // Sleeps in SDL until input or the next timer: no polling.
        const int timeout = deadlineMs < 0 ? -1 : int(std::min<int64_t>(deadlineMs - now, INT_MAX));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeout)) {
            if (e.type == wakeEvent_ && wakeEvent_ != Uint32(-1)) return false;
            Translate(e);
        } else if (timeout < 0)
            SDL_Delay(10);  // an error of the event source: never spin
    }
}

bool SdlDriver::PollEvent(InputEvent& event) {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) Translate(e);
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlDriver::Wake() {
    if (wakeEvent_ == Uint32(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
}

POINT SdlDriver::ClientOrigin(int window, POINT frameworkOrigin) const {
    const Window* w = Find(window);
    if (!w || !w->sdl) return frameworkOrigin;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    return POINT{x, y};
}

void SdlDriver::Queue(InputEvent event) { pending_.push_back(std::move(event)); }

void SdlDriver::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_MOUSEMOTION: TranslateMotion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e.key); break;
        case SDL_TEXTINPUT: TranslateText(e.text); break;
        case SDL_TEXTEDITING:
            Compose(e.edit.windowID, std::string(e.edit.text, strnlen(e.edit.text, sizeof(e.edit.text))));
            break;
        case SDL_TEXTEDITING_EXT:
            Compose(e.editExt.windowID, e.editExt.text ? e.editExt.text : "");
            SDL_free(e.editExt.text);
            break;
        default: break;  // the wheel and the rest mean nothing to the dialogs
    }
}

void SdlDriver::TranslateWindowEvent(const SDL_WindowEvent& e) {
    const int number = NumberOf(e.windowID);
    Window* w = Find(number);
    if (!w) return;
    // What changed may have redrawn the frame around it.
    if (w->wayland && w->sdl) w->wayland->Refresh();
    InputEvent event;
    event.window = number;
    event.modifiers = CurrentModifiers();
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.type = InputEvent::Type::Close;
            Queue(event);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: PresentAll(*w); break;
        case SDL_WINDOWEVENT_LEAVE:
            event.type = InputEvent::Type::Leave;
            Queue(event);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (w->kind != PopupKind::Dialog) break;
            focused_ = number;
            event.type = InputEvent::Type::Activate;
            Queue(event);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            // Wayland tells no client where its windows are.
            if (onWayland_) break;
            const SDL_Point at{e.data1, e.data2};
            auto asked = std::find_if(w->requested.begin(), w->requested.end(),
                                      [at](const SDL_Point& p) { return p.x == at.x && p.y == at.y; });
            if (asked != w->requested.end()) {
                w->requested.erase(w->requested.begin(), asked + 1);
                break;
            }
            // The desktop moved it: the windows it owns follow it.
            const POINT ownerShift = ShiftOf(w->owner);
            w->shiftX = at.x - int(w->rect.left) - ownerShift.x;
            w->shiftY = at.y - int(w->rect.top) - ownerShift.y;
            break;
        }
        default: break;
    }
}

bool SdlDriver::PointerTarget(Uint32 sdlId, int x, int y, int& window, int& cx, int& cy) const {
    window = NumberOf(sdlId);
    cx = x;
    cy = y;
    const Window* drag = Find(dragWindow_);
    if (buttonsDown_ && drag && drag->sdl && window != dragWindow_) {
        const Window* over = Find(window);
        int screenX = 0, screenY = 0, dragX = 0, dragY = 0;
        if (over && over->sdl) {
            SDL_GetWindowPosition(over->sdl, &screenX, &screenY);
            screenX += x;
            screenY += y;
        } else {
            // Outside every window of ours SDL names none: the pointer's
            // place on the screen tells.
            SDL_GetGlobalMouseState(&screenX, &screenY);
        }
        SDL_GetWindowPosition(drag->sdl, &dragX, &dragY);
        cx = screenX - dragX;
        cy = screenY - dragY;
        window = dragWindow_;
    }
    return window != 0;
}

void SdlDriver::TranslateMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    InputEvent event;
    event.type = InputEvent::Type::MouseMove;
    event.modifiers = CurrentModifiers();
    if (PointerTarget(e.windowID, e.x, e.y, event.window, event.x, event.y)) Queue(event);
}

void SdlDriver::TranslateButton(const SDL_MouseButtonEvent& e) {
    const int button = ButtonIndex(e.button);
    if (button < 0 || e.which == SDL_TOUCH_MOUSEID) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    InputEvent event;
    event.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    event.button = button;
    event.modifiers = CurrentModifiers();
    event.doubleClick = down && e.clicks >= 2 && e.clicks % 2 == 0;
    if (down) {
        if (buttonsDown_ == 0) dragWindow_ = NumberOf(e.windowID);
        const Window* w = Find(NumberOf(e.windowID));
        // A disabled window never takes the focus, not even for a moment:
        // the framework sends the user to the dialog it waits for.
        if (w && w->kind == PopupKind::Dialog && w->enabled && focused_ != NumberOf(e.windowID))
            FocusDialog(NumberOf(e.windowID));
    }
    const bool routed = PointerTarget(e.windowID, e.x, e.y, event.window, event.x, event.y);
    if (down)
        buttonsDown_ |= 1u << button;
    else
        buttonsDown_ &= ~(1u << button);
    if (buttonsDown_ == 0) dragWindow_ = 0;
    if (routed) Queue(event);
}

void SdlDriver::TranslateKey(const SDL_KeyboardEvent& e) {
    const unsigned key = SdlKeyMap::VirtualKey(e.keysym.sym);
    if (key == 0) return;
    InputEvent event;
    event.window = NumberOf(e.windowID);
    event.key = key;
    event.modifiers = SdlKeyMap::Modifiers(e.keysym.mod);
    event.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    Queue(event);
    if (e.type != SDL_KEYDOWN) return;
    // The desktop's text never holds control characters; the classic
    // translation of these keys does.
    const unsigned character = SdlKeyMap::ControlCharacter(key, (e.keysym.mod & KMOD_CTRL) != 0);
    if (character == 0) return;
    event.type = InputEvent::Type::Char;
    event.key = character;
    Queue(event);
}

void SdlDriver::TranslateText(const SDL_TextInputEvent& e) {
    InputEvent event;
    event.type = InputEvent::Type::Char;
    event.window = NumberOf(e.windowID);
    event.modifiers = CurrentModifiers();
    // One character event for each character typed, as its code point.
    const std::string text(e.text, strnlen(e.text, sizeof(e.text)));
    for (size_t pos = 0, length = 0; pos < text.size(); pos += length) {
        event.key = unsigned(Utf8::Decode(text, pos, &length));
        Queue(event);
    }
}

void SdlDriver::Compose(Uint32 sdlId, const std::string& text) {
    InputEvent event;
    event.type = InputEvent::Type::Compose;
    event.window = NumberOf(sdlId);
    event.text = text;
    Queue(event);
}

void SdlDriver::SetTextInputArea(int window, const RECT& area) {
    const Window* w = Find(window);
    if (!w || !w->sdl) return;
    // SDL places the input method's window relative to the focused window.
    SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
    SDL_SetTextInputRect(&rect);
}
