#include "platform/drivers/sdl/X11DialogHints.h"

#include <chrono>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace {

// The hints of the Motif window manager that desktops still read for the
// frame's buttons and the window menu's entries.
constexpr long kMotifFunctions = 1L << 0, kMotifDecorations = 1L << 1;
constexpr long kMotifMove = 1L << 2, kMotifClose = 1L << 5;
constexpr long kMotifBorder = 1L << 1, kMotifTitle = 1L << 3, kMotifMenu = 1L << 4;

// A window manager that does not answer in this time never will.
constexpr int kFrameAnswerMs = 500;

void SetAtomProperty(Display* display, ::Window window, const char* name, const char* value) {
    const long atom = long(XInternAtom(display, value, False));
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
}

// Where a dialog is put names its client area, frame or not (SDL would take
// the frame off again once it knows its size, and cannot know it before the
// window is first shown).
void SetStaticGravity(Display* display, ::Window window) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    XGetWMNormalHints(display, window, hints, &supplied);
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

// The 32-bit items of a property (up to `count`); empty when it is not set.
int ReadLongs(Display* display, ::Window window, Atom property, long* items, int count) {
    Atom type = None;
    int format = 0;
    unsigned long got = 0, remaining = 0;
    unsigned char* data = nullptr;
    int read = 0;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &got, &remaining,
                           &data) == Success &&
        data && format == 32) {
        for (unsigned long i = 0; i < got && read < count; ++i) items[read++] = reinterpret_cast<long*>(data)[i];
    }
    if (data) XFree(data);
    return read;
}

bool SupportsFrameRequests(Display* display) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const long request = long(XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False));
    long atoms[512];
    const int count = ReadLongs(display, DefaultRootWindow(display), supported, atoms, 512);
    for (int i = 0; i < count; ++i)
        if (atoms[i] == request) return true;
    return false;
}

// Waits for the frame's widths to be set on `probe`.
bool WaitForFrame(Display* display, ::Window probe, Atom extents, RECT& frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameAnswerMs);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != PropertyNotify || event.xproperty.window != probe || event.xproperty.atom != extents)
                continue;
            long widths[4];
            if (ReadLongs(display, probe, extents, widths, 4) != 4) return false;
            frame = RECT{LONG(widths[0]), LONG(widths[2]), LONG(widths[1]), LONG(widths[3])};
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left));
    }
}

}  // namespace

void X11DialogHints::SetDialogHints(Display* display, ::Window window, ::Window owner) {
    const long motif[5] = {kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                           kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
    const Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // No taskbar button of its own for a dialog of another window, and the
    // window without an owner is not transient for the screen either (SDL
    // makes every window so, which desktops take for a dialog of the whole
    // program).
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE",
                    owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    SetStaticGravity(display, window);
    if (owner)
        XSetTransientForHint(display, window, owner);
    else
        XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
    XFlush(display);
}

void X11DialogHints::AskForModalState(Display* display, ::Window window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const long modal = long(XInternAtom(display, "_NET_WM_STATE_MODAL", False));
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&modal),
                    1);
    XFlush(display);
}

bool X11DialogHints::QueryDialogFrame(Display* display, RECT& frame) {
    if (!display || !SupportsFrameRequests(display)) return false;
    // A window that is never shown, with the hints of a dialog, asks the
    // window manager what frame it would get.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const ::Window probe = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWEventMask, &attributes);
    SetDialogHints(display, probe, 0);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const bool answered = WaitForFrame(display, probe, extents, frame);
    XDestroyWindow(display, probe);
    XFlush(display);
    return answered;
}
