/*
 * Builds the four stock cursors from character art and provides the classic icon handle calls over
 * Icon records. Stock cursors are made on the first LoadStockCursor call and shared for the whole
 * process. DestroyIcon refuses to delete those four and deletes any other non-null icon it gets.
 * GetIconInfo hands out pointers into the icon's own surfaces.
 */
#include "platform/drawing/Icon.h"

#include <cstring>

#include "platform/GdiDefs.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Stock cursor artwork: 'X' black, '.' white, anything else transparent.
const char* const kArrow[] = {"X",           "XX",         "X.X",        "X..X",      "X...X",
                              "X....X",      "X.....X",    "X......X",   "X.......X", "X........X",
                              "X.....XXXXX", "X..X..X",    "X.X X..X",   "XX  X..X",  "X    X..X",
                              "     X..X",   "      X..X", "      X..X", "       XX", nullptr};
const char* const kWait[] = {"XXXXXXXXXXX", "X.........X", " X.......X",  " X.......X",  " X.X.X.X.X", "  X.X.X.X",
                             "   X.X.X",    "    X.X",     "    X.X",     "   X...X",    "  X.....X",  " X...X...X",
                             " X..X.X..X",  " X.X.X.X.X",  "X.........X", "XXXXXXXXXXX", nullptr};
const char* const kHand[] = {"     XX",          "    X..X",         "    X..X",
                             "    X..X",         "    X..XXX",       "    X..X..XXX",
                             " XX X..X..X..XX",  "X..XX........X.X", "X...X..........X",
                             " X.............X", "  X............X", "  X...........X",
                             "   X..........X",  "   X.........X",   "    X........X",
                             "    X........X",   "    XXXXXXXXXX",   nullptr};
const char* const kIBeam[] = {"XXX XXX", "   X", "   X", "   X", "   X", "   X", "   X",    "   X", "   X",
                              "   X",    "   X", "   X", "   X", "   X", "   X", "XXX XXX", nullptr};

// Each cursor is 32 by 32, with a black colour plane and an all-white, transparent mask. Only 'X'
// and '.' cells turn the mask black, which makes them opaque. Rows end at the null entry or at row
// 32, and columns end at the string's end or at column 32.
Icon* MakeCursor(const char* const* art, int hotX, int hotY) {
    Icon* cursor = new Icon();
    cursor->width = 32;
    cursor->height = 32;
    cursor->isCursor = true;
    cursor->hotSpot = POINT{hotX, hotY};
    cursor->colour.Resize(32, 32, kBlack);
    cursor->mask.Resize(32, 32, kWhite);
    for (int y = 0; art[y] && y < 32; ++y)
        for (int x = 0; art[y][x] && x < 32; ++x) {
            const char c = art[y][x];
            if (c != 'X' && c != '.') continue;
            cursor->mask.Row(y)[x] = kBlack;
            cursor->colour.Row(y)[x] = c == '.' ? kWhite : kBlack;
        }
    return cursor;
}

}  // namespace

// The copy is a new record the caller releases with DestroyIcon.
HICON CopyIcon(HICON icon) { return icon ? new Icon(*icon) : nullptr; }

BOOL DestroyIcon(HICON icon) {
    // Asking for the stock cursors here creates them if they do not exist yet.
    if (!icon || icon == LoadStockCursor(IDC_ARROW) || icon == LoadStockCursor(IDC_WAIT) ||
        icon == LoadStockCursor(IDC_HAND) || icon == LoadStockCursor(IDC_IBEAM))
        return FALSE;  // stock cursors are shared
    delete icon;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (!icon || !info) return FALSE;
    info->fIcon = icon->isCursor ? FALSE : TRUE;
    info->xHotspot = DWORD(icon->hotSpot.x);
    info->yHotspot = DWORD(icon->hotSpot.y);
    // These point into the icon and stay valid only while it lives.
    info->mask = &icon->mask;
    info->colour = &icon->colour;
    return TRUE;
}

HCURSOR LoadStockCursor(UINT id) {
    // Made once and shared for the whole process, like the system's cursors.
    static Icon* arrow = MakeCursor(kArrow, 0, 0);
    static Icon* wait = MakeCursor(kWait, 5, 8);
    static Icon* hand = MakeCursor(kHand, 5, 0);
    static Icon* ibeam = MakeCursor(kIBeam, 3, 8);
    switch (id) {
        case IDC_WAIT: return wait;
        case IDC_HAND: return hand;
        case IDC_IBEAM: return ibeam;
        default: return arrow;
    }
}
