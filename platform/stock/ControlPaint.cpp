/*
 * Gives stock controls the font they draw with and fills their background. The background is the
 * brush the parent returns to a WM_CTLCOLOR-style request, with a fallback colour when the parent
 * answers nothing.
 */
#include "platform/stock/ControlPaint.h"

#include "platform/drawing/CBrush.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/CFont.h"
#include "platform/drawing/SysColors.h"
#include "platform/window/CWnd.h"

CFont* ControlPaint::ControlFont(const CWnd* wnd) {
    if (CFont* font = wnd->GetFont()) return font;
    // A window with no font of its own draws with DEFAULT_GUI_FONT.
    return static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
}

void ControlPaint::PaintBackground(CWnd* wnd, CDC& dc, const RECT& rect, UINT message, COLORREF fallback) {
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(fallback);
    CBrush* brush = nullptr;
    if (CWnd* parent = wnd->GetParent())
        brush = reinterpret_cast<CBrush*>(
            parent->SendMessage(message, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(wnd)));
    // A zero reply gets the fallback colour. A brush whose IsNull is true leaves the rectangle
    // unpainted, so the parent's drawing shows through.
    if (!brush)
        dc.FillSolidRect(rect, fallback);
    else if (!brush->IsNull())
        dc.FillRect(rect, brush);
}
