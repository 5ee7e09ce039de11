/*
 * Holds a pen's style, width and colour after checking them. The stock pen numbers map onto
 * CreatePen.
 */
#include "platform/drawing/CPen.h"

bool CPen::CreatePen(int style, int width, COLORREF colour) {
    // Only these four styles are accepted, and stock pens refuse to change.
    if (IsStock() || (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)) return false;
    style_ = style;
    width_ = width < 1 ? 1 : width;  // width 0 is the one-pixel cosmetic pen
    // Only the RGB part of the colour is kept.
    colour_ = colour & 0xFFFFFF;
    created_ = true;
    return true;
}

bool CPen::CreateStockObject(int index) {
    switch (index) {
        case WHITE_PEN: return CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        case BLACK_PEN: return CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        case NULL_PEN: return CreatePen(PS_NULL, 1, 0);
        default: return false;
    }
}

bool CPen::DeleteObject() {
    if (IsStock() || !created_) return false;
    created_ = false;
    return true;
}
