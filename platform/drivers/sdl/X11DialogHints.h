#pragma once

// What our dialogs tell an X desktop's window manager, and what it tells us
// back about the frame it draws around them.

#include <X11/Xlib.h>

#include "platform/WinTypes.h"

class X11DialogHints {
public:
    // A dialog is moved and closed, never minimised, maximised or resized;
    // where it is put names its client area; one with an owner is a dialog
    // of that window to the desktop, one without a window of its own.
    static void SetDialogHints(Display* display, ::Window window, ::Window owner);
    // Asks for the modal state when the window is mapped: the desktop then
    // keeps it above its owner and gives it the focus whenever the owner is
    // clicked, never the owner itself.
    static void AskForModalState(Display* display, ::Window window);
    // The frame's widths (left, top, right, bottom) the window manager of
    // `display` puts around a dialog; false when none runs or it cannot
    // tell.
    static bool QueryDialogFrame(Display* display, RECT& frame);
};
