#pragma once

// What a stock control takes from its window before it draws with the
// classic look: its font, and the background its parent asks for.

#include "platform/WinTypes.h"

class CDC;
class CFont;
class CWnd;

class ControlPaint {
public:
    // The window's font, or the stock dialog font when it has none.
    static CFont* ControlFont(const CWnd* wnd);
    // Asks the parent for the background with a WM_CTLCOLOR* request
    // (`message`), after setting the default text colour. Fills `rect` with the
    // brush answered, with `fallback` when the parent gave none, and leaves it
    // alone for a null brush (transparent controls).
    static void PaintBackground(CWnd* wnd, CDC& dc, const RECT& rect, UINT message, COLORREF fallback);
};
