/*
 * Answers system colour queries from a fixed table of the classic scheme, with nothing read from
 * user settings. GetSysColor returns the table's value directly. GetSysColorBrush creates one
 * solid brush per index on its first request, marks it with MarkStock and keeps it in a
 * function-local array for the rest of the process. Both functions take their colours from
 * ClassicColour, so a brush always has the colour GetSysColor reports for its index.
 */
#include "platform/drawing/SysColors.h"

namespace {

// The brush cache covers indices 0 to COLOR_MENUBAR, the highest constant ClassicColour handles.
constexpr int kColourCount = COLOR_MENUBAR + 1;

COLORREF ClassicColour(int index) {
    switch (index) {
        case COLOR_SCROLLBAR: return RGB(212, 208, 200);
        case COLOR_BACKGROUND: return RGB(58, 110, 165);
        case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
        case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
        case COLOR_MENU: return RGB(212, 208, 200);
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
        case COLOR_MENUTEXT: return RGB(0, 0, 0);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
        case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
        case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
        case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
        case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_BTNFACE: return RGB(212, 208, 200);
        case COLOR_BTNSHADOW: return RGB(128, 128, 128);
        case COLOR_GRAYTEXT: return RGB(128, 128, 128);
        case COLOR_BTNTEXT: return RGB(0, 0, 0);
        case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
        case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
        case COLOR_3DLIGHT: return RGB(212, 208, 200);
        case COLOR_INFOTEXT: return RGB(0, 0, 0);
        case COLOR_INFOBK: return RGB(255, 255, 225);
        case COLOR_HOTLIGHT: return RGB(0, 0, 128);
        case COLOR_GRADIENTACTIVECAPTION: return RGB(166, 202, 240);
        case COLOR_GRADIENTINACTIVECAPTION: return RGB(192, 192, 192);
        case COLOR_MENUHILIGHT: return RGB(10, 36, 106);
        case COLOR_MENUBAR: return RGB(212, 208, 200);
        // Unhandled numbers, negative ones included, give black, and so do their brushes.
        default: return 0;
    }
}

}  // namespace

COLORREF GetSysColor(int index) { return ClassicColour(index); }

CBrush* GetSysColorBrush(int index) {
    // Null until first use; each brush is created once and never freed here, so a returned pointer
    // stays valid for the whole process.
    static CBrush* brushes[kColourCount] = {};
    // The range check guards the array; GetSysColor needs none because it only switches on the
    // number.
    if (index < 0 || index >= kColourCount) return nullptr;
    if (!brushes[index]) {
        brushes[index] = new CBrush(ClassicColour(index));  // shared for the whole process
        brushes[index]->MarkStock();
    }
    return brushes[index];
}
