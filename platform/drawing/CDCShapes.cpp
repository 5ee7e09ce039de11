// Lines, rectangles, edges and frame controls.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/CRect.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/SysColors.h"

namespace {

// Dash patterns of cosmetic pens: pixels on, pixels off.
bool PatternOn(int style, int step) {
    // PS_DOT gives 3 pixels on and 3 off; PS_DASH gives 18 on and 6 off; other styles are solid.
    // The step count restarts with each line, so the pattern restarts at every segment.
    switch (style) {
        case PS_DOT: return (step % 6) < 3;
        case PS_DASH: return (step % 24) < 18;
        default: return true;
    }
}

// Bresenham's walk from a to b: visit(x, y, step) for each pixel of the line,
// b included when `withEnd`.
template <class Visit>
void WalkLine(POINT a, POINT b, bool withEnd, Visit visit) {
    // dy is kept negative, so err tracks both axes, and each step moves in x, in y or in both.
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (int step = 0;; ++step) {
        // Without withEnd, the walk stops before b, so a line from a point to itself visits
        // nothing.
        const bool atEnd = x == b.x && y == b.y;
        if (atEnd && !withEnd) return;
        visit(x, y, step);
        if (atEnd) return;
        // For a = (0,0) and b = (3,1), dx is 3, dy is -1 and err starts at 2. The walk visits
        // (0,0), (1,0) and (2,1), then reaches (3,1), which is visited only with withEnd.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

// Swapped corners are normalised, so a rectangle given backwards still fills.
void CDC::FillLogicalRect(const RECT& rect, COLORREF colour) {
    CRect r(rect);
    r.NormalizeRect();
    FillSurfaceRect(LogicalToSurface(r), DevicePixel(colour));
}

void CDC::FillLogicalRect(int x, int y, int cx, int cy, COLORREF colour) {
    FillLogicalRect(RECT{x, y, x + cx, y + cy}, colour);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
    // As in the classic framework, the fill colour becomes the background
    // colour (code written for it may draw opaque text right after).
    SetBkColor(colour);
    FillLogicalRect(rect, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    FillSolidRect(RECT{x, y, x + cx, y + cy}, colour);
}

// Only the brush's colour is used. A missing, uncreated or null brush draws nothing, and the
// background colour is left alone.
void CDC::FillRect(const RECT& rect, CBrush* brush) {
    if (!brush || !brush->IsCreated() || brush->IsNull()) return;
    FillLogicalRect(rect, brush->GetColor());
}

// A one-pixel border inside rect. The top and bottom rows take the full width and the side columns
// fill between them. The rectangle is not normalised, so a reversed or empty one draws nothing.
void CDC::FrameRect(const RECT& rect, CBrush* brush) {
    if (!brush || !brush->IsCreated() || brush->IsNull()) return;
    const RECT r = rect;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const COLORREF c = brush->GetColor();
    FillLogicalRect(RECT{r.left, r.top, r.right, r.top + 1}, c);
    FillLogicalRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillLogicalRect(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    FillLogicalRect(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
}

// Flips the RGB bits and keeps the top byte, so a second call restores the pixels.
void CDC::InvertRect(const RECT& rect) {
    CRect r(rect);
    r.NormalizeRect();
    XorSurfaceRect(LogicalToSurface(r), 0x00FFFFFF);
}

// PATCOPY fills with the selected brush's colour, or with white when no brush is selected. A null
// or uncreated brush draws nothing but still returns TRUE. Operations not listed return FALSE
// without drawing.
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    CRect logical(x, y, x + width, y + height);
    logical.NormalizeRect();
    const RECT r = LogicalToSurface(logical);
    switch (rop) {
        case PATCOPY:
            if (state_.brush && state_.brush->IsCreated() && !state_.brush->IsNull())
                FillSurfaceRect(r, DevicePixel(state_.brush->GetColor()));
            else if (!state_.brush)
                FillSurfaceRect(r, DevicePixel(RGB(255, 255, 255)));
            return TRUE;
        case DSTINVERT: XorSurfaceRect(r, 0x00FFFFFF); return TRUE;
        case BLACKNESS: FillSurfaceRect(r, 0xFF000000u); return TRUE;
        case WHITENESS: FillSurfaceRect(r, 0xFFFFFFFFu); return TRUE;
        default: return FALSE;
    }
}

// --- lines ---

void CDC::ThinLine(POINT a, POINT b, uint32_t pixel, int style) {
    // b itself is not drawn.
    WalkLine(a, b, false, [&](int x, int y, int step) {
        // The walk's step count drives the dash pattern, so dashes follow pixel count along the
        // line.
        if (PatternOn(style, step)) PlotSurface(x, y, pixel);
    });
}

// For each row, finds the first and last cells whose centres lie within the radius (plus 0.25 of
// slack) and fills between them. Widths 1 to 3 fill the whole square. At width 4 (r = 2) the top
// row keeps only cells 1..2, because cell 0 gives 4.5 > 4.25.
void CDC::Disc(int cx, int cy, int width, uint32_t pixel) {
    // A pen tip of `width` pixels centred on (cx, cy); odd widths centre on
    // the pixel, even widths reach one pixel further up and left.
    const int first = -(width / 2);
    const double r = width / 2.0;
    for (int j = 0; j < width; ++j) {
        const double fy = j + 0.5 - r;
        int spanLeft = width, spanRight = -1;
        for (int i = 0; i < width; ++i) {
            const double fx = i + 0.5 - r;
            if (width <= 2 || fx * fx + fy * fy <= r * r + 0.25) {
                spanLeft = std::min(spanLeft, i);
                spanRight = std::max(spanRight, i);
            }
        }
        if (spanRight >= spanLeft) FillSpan(cx + first + spanLeft, cx + first + spanRight, cy + first + j, pixel);
    }
}

// A disc is stamped at every pixel of the walk, end point included.
void CDC::WideLine(POINT a, POINT b, uint32_t pixel, int width) {
    // Geometric pens are centred on the path with round ends, so both end
    // points are covered.
    WalkLine(a, b, true, [&](int x, int y, int) { Disc(x, y, width, pixel); });
}

void CDC::PenLine(POINT a, POINT b) {
    // With no pen selected, the stock black pen draws. Widths up to 1 follow the pen's dash style;
    // wider pens are solid.
    CPen* pen = state_.pen ? state_.pen : static_cast<CPen*>(GetStockObject(BLACK_PEN));
    if (!pen || !pen->IsCreated() || pen->GetStyle() == PS_NULL) return;
    const uint32_t pixel = DevicePixel(pen->GetColor());
    const POINT sa = LogicalToSurface(a), sb = LogicalToSurface(b);
    if (pen->GetWidth() <= 1)
        ThinLine(sa, sb, pixel, pen->GetStyle());
    else
        WideLine(sa, sb, pixel, pen->GetWidth());
}

// Only moves the current position; nothing is drawn.
POINT CDC::MoveTo(int x, int y) {
    POINT old = state_.currentPos;
    state_.currentPos = POINT{x, y};
    return old;
}

// The end pixel is not drawn, and the next LineTo starts from it, so joined segments cover each
// joint once.
BOOL CDC::LineTo(int x, int y) {
    PenLine(state_.currentPos, POINT{x, y});
    state_.currentPos = POINT{x, y};
    return TRUE;
}

// The current position is neither used nor updated, and the last point's own pixel is not drawn.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    for (int i = 1; i < count; ++i) PenLine(points[i - 1], points[i]);
    return TRUE;
}

// Rows run from the top vertex up to, but not including, the bottom one. Each row is sampled at
// its pixel centres.
void CDC::FillPolygonSurface(const std::vector<POINT>& points, uint32_t pixel) {
    // Even-odd scan conversion at pixel centres.
    if (points.size() < 3) return;
    int top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min(top, int(p.y));
        bottom = std::max(bottom, int(p.y));
    }
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        const double fy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& p = points[i];
            const POINT& q = points[(i + 1) % points.size()];
            // An edge counts only when its ends lie on opposite sides of the sampling line.
            // Horizontal edges are therefore skipped and never reach the division.
            if ((p.y <= fy) == (q.y <= fy)) continue;
            crossings.push_back(p.x + (fy - p.y) * double(q.x - p.x) / double(q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centres fall between a pair of crossings are filled. For crossings 2.0
            // and 5.0, x0 is ceil(1.5) = 2 and x1 is ceil(4.5) - 1 = 4, giving pixels 2..4.
            const int x0 = int(std::ceil(crossings[i] - 0.5));
            const int x1 = int(std::ceil(crossings[i + 1] - 0.5)) - 1;
            if (x1 >= x0) FillSpan(x0, x1, y, pixel);
        }
    }
}

// The fill needs at least three points; the outline is drawn for two or more and closes back to
// the first point. Without a selected brush, the stock white brush fills.
BOOL CDC::Polygon(const POINT* points, int count) {
    if (!points || count < 2) return FALSE;
    CBrush* brush = state_.brush ? state_.brush : static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
    if (brush && brush->IsCreated() && !brush->IsNull() && count >= 3) {
        std::vector<POINT> surfacePoints;
        for (int i = 0; i < count; ++i) surfacePoints.push_back(LogicalToSurface(points[i]));
        FillPolygonSurface(surfacePoints, DevicePixel(brush->GetColor()));
    }
    for (int i = 0; i < count; ++i) PenLine(points[i], points[(i + 1) % count]);
    return TRUE;
}

// Right and bottom are exclusive. The outline runs along the outermost pixels, and the fill sits
// inside it.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    CRect r(left, top, right, bottom);
    r.NormalizeRect();
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return FALSE;
    CBrush* brush = state_.brush ? state_.brush : static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
    CPen* pen = state_.pen ? state_.pen : static_cast<CPen*>(GetStockObject(BLACK_PEN));
    const bool outlined = pen && pen->IsCreated() && pen->GetStyle() != PS_NULL;
    if (brush && brush->IsCreated() && !brush->IsNull()) {
        // Without an outline the fill reaches one pixel less right and down.
        const RECT inner = outlined ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                                    : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        FillLogicalRect(inner, brush->GetColor());
    }
    if (outlined) {
        const POINT corners[5] = {{r.left, r.top},
                                  {r.right - 1, r.top},
                                  {r.right - 1, r.bottom - 1},
                                  {r.left, r.bottom - 1},
                                  {r.left, r.top}};
        Polyline(corners, 5);  // the closing end pixel is the first corner, already drawn
    }
    return TRUE;
}

// Covers the pixels whose centres fall inside the ellipse inscribed in the surface rectangle.
// Inside pixels with a four-neighbour outside get the pen colour, so the outline is one pixel
// thick whatever the pen's width or style. Without a pen, those pixels take the fill.
BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    CRect logical(left, top, right, bottom);
    logical.NormalizeRect();
    const RECT r = LogicalToSurface(logical);
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // A rectangle with no width or height draws nothing and returns FALSE.
    if (rx <= 0 || ry <= 0) return FALSE;
    CBrush* brush = state_.brush ? state_.brush : static_cast<CBrush*>(GetStockObject(WHITE_BRUSH));
    CPen* pen = state_.pen ? state_.pen : static_cast<CPen*>(GetStockObject(BLACK_PEN));
    const bool filled = brush && brush->IsCreated() && !brush->IsNull();
    const bool outlined = pen && pen->IsCreated() && pen->GetStyle() != PS_NULL;
    auto inside = [&](int x, int y) {
        const double fx = (x + 0.5 - cx) / rx, fy = (y + 0.5 - cy) / ry;
        return fx * fx + fy * fy <= 1.0;
    };
    const uint32_t fill = filled ? DevicePixel(brush->GetColor()) : 0;
    const uint32_t ink = outlined ? DevicePixel(pen->GetColor()) : 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && outlined)
                PlotSurface(x, y, ink);
            else if (filled)
                PlotSurface(x, y, fill);
        }
    return TRUE;
}

// --- 3D rectangles and edges ---

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top row (cx - 1 wide) and left column (cy - 1 high) take topLeft; the right column and
    // bottom row take bottomRight at full length. FillSolidRect leaves the background colour set
    // to bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, topLeft, bottomRight);
}

void CDC::EdgeLines(const RECT& r, UINT flags, COLORREF topLeft, COLORREF bottomRight) {
    // Top and left in the top-left colour, bottom and right in the other; the
    // bottom-right colour owns the bottom-left and top-right corners.
    if (flags & BF_TOP) FillLogicalRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    if (flags & BF_LEFT) FillLogicalRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    if (flags & BF_RIGHT) FillLogicalRect(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    if (flags & BF_BOTTOM) FillLogicalRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Colours are chosen from the flags. The outer ring is drawn, the rectangle shrinks by one pixel
// on each flagged side, then the inner ring is drawn and it shrinks again. BF_MIDDLE fills what
// remains, and BF_ADJUST hands that back.
BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) {
    if (!rect) return FALSE;
    RECT r = *rect;
    const UINT outer = edge & BDR_OUTER;
    const UINT inner = edge & BDR_INNER;
    const bool soft = (flags & BF_SOFT) != 0;
    COLORREF outerTL = 0, outerBR = 0, innerTL = 0, innerBR = 0;
    // BF_MONO wins over BF_FLAT. Both use the same colour on all four sides, whether the edge is
    // raised or sunken.
    if (flags & BF_MONO) {
        outerTL = outerBR = GetSysColor(COLOR_WINDOWFRAME);
        innerTL = innerBR = GetSysColor(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        outerTL = outerBR = GetSysColor(COLOR_BTNSHADOW);
        innerTL = innerBR = GetSysColor(COLOR_BTNFACE);
    } else {
        if (outer == BDR_RAISEDOUTER) {
            outerTL = GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
            outerBR = GetSysColor(COLOR_3DDKSHADOW);
        } else if (outer == BDR_SUNKENOUTER) {
            outerTL = GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            outerBR = GetSysColor(COLOR_BTNHIGHLIGHT);
        }
        if (inner == BDR_RAISEDINNER) {
            innerTL = GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
            innerBR = GetSysColor(COLOR_BTNSHADOW);
        } else if (inner == BDR_SUNKENINNER) {
            innerTL = GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            innerBR = GetSysColor(COLOR_3DLIGHT);
        }
    }
    auto shrink = [&](RECT* x) {
        if (flags & BF_LEFT) ++x->left;
        if (flags & BF_TOP) ++x->top;
        if (flags & BF_RIGHT) --x->right;
        if (flags & BF_BOTTOM) --x->bottom;
    };
    // A ring is drawn only when edge names a raised or sunken style for it, so the zero colours
    // above are never painted.
    if (outer == BDR_RAISEDOUTER || outer == BDR_SUNKENOUTER) {
        EdgeLines(r, flags, outerTL, outerBR);
        shrink(&r);
    }
    if (inner == BDR_RAISEDINNER || inner == BDR_SUNKENINNER) {
        EdgeLines(r, flags, innerTL, innerBR);
        shrink(&r);
    }
    // The middle takes the window colour under BF_MONO and the button face otherwise, BF_FLAT
    // included.
    if (flags & BF_MIDDLE) FillLogicalRect(r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

void CDC::DrawFocusRect(const RECT* rect) {
    if (!rect || !surface_) return;
    CRect logical(*rect);
    logical.NormalizeRect();
    const RECT r = LogicalToSurface(logical);
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Every other pixel of the outline is inverted, each exactly once, so a
    // second call restores the picture.
    auto invert = [&](int x, int y) {
        // Inverts pixels with even x + y in surface coordinates. Writing straight to the surface
        // skips clipping, so each pixel is checked for visibility first.
        if (((x + y) & 1) == 0 && SurfacePointVisible(x, y)) surface_->Row(y)[x] ^= 0x00FFFFFF;
    };
    for (int x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        // These tests keep a one-pixel-high or one-pixel-wide outline from inverting a pixel
        // twice, which would cancel it out.
        if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left) invert(r.right - 1, y);
    }
}

// --- frame controls ---

// A frame-control glyph takes the width of the rectangle it is given (13
// pixels for the classic check box, 12 for the radio button, more on a
// screen with more pixels per inch), centred in its height. Its lines grow a
// whole pixel at a time so that they stay sharp at any size.
namespace {

// Where position `v` of a glyph drawn `base` pixels wide lies in one drawn
// `size` pixels wide.
// Larger glyphs are no control's: the size is capped so that a wild
// rectangle cannot hold the drawing for long.
constexpr int kMaxGlyph = 1024;

// Worked in long long so extreme coordinates cannot overflow. A zero or negative width gives size
// 1.
int GlyphSize(const RECT& r) {
    return int(std::max<long long>(1, std::min<long long>(kMaxGlyph, (long long)r.right - r.left)));
}

// Rounds to the nearest pixel. For v 3 at size 26 on base 13, (78 + 6) / 13 = 6; for v 7 at size
// 20, 146 / 13 = 11.
int GlyphPos(int v, int size, int base) { return (v * size + base / 2) / base; }

// A length of the `base`-pixel glyph at `size`, with the parity of `size`
// so that it centres on whole pixels.
int CentredLength(int length, int size, int base) {
    // For length 4 at size 20 on base 12, GlyphPos gives 86 / 12 = 7. 20 - 7 is odd, so the length
    // becomes 8, leaving 6 pixels on each side.
    int scaled = std::max(1, GlyphPos(length, size, base));
    if ((size - scaled) % 2 != 0) ++scaled;
    return scaled;
}

}  // namespace

// Line thickness is size / 13, at least 1, so a 26-pixel box has 2-pixel borders. The box is
// square and sits at the rectangle's left, centred in its height.
void CDC::DrawCheckBox(const RECT& r, UINT state) {
    constexpr int kBase = 13;
    const int size = GlyphSize(r);
    const int line = std::max(1, size / kBase);
    const int x = r.left, y = r.top + (r.bottom - r.top - size) / 2;
    RECT box{x, y, x + size, y + size};
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    // Flat or mono boxes get line nested one-pixel frames. Otherwise line sunken outer rings are
    // drawn, then line sunken inner rings; BF_ADJUST shrinks box after each.
    if (state & (DFCS_FLAT | DFCS_MONO)) {
        CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
        for (int i = 0; i < line; ++i) {
            FrameRect(box, &frame);
            box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        }
    } else {
        for (int i = 0; i < line; ++i) DrawEdge(&box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        for (int i = 0; i < line; ++i) DrawEdge(&box, BDR_SUNKENINNER, BF_RECT | BF_ADJUST);
    }
    FillLogicalRect(box, GetSysColor(inactive || pushed ? COLOR_BTNFACE : COLOR_WINDOW));
    if (!(state & DFCS_CHECKED)) return;
    // The classic 7 x 7 tick, three pixels thick, three pixels in from the
    // glyph's corner; each of its columns is stretched to whole pixels.
    const COLORREF ink = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    static const int tickTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        // At size 13, GlyphPos returns v itself, so column i is one pixel wide and spans rows
        // tickTop[i] + 3 to tickTop[i] + 5. At size 26 every column and row doubles.
        const int left = GlyphPos(3 + i, size, kBase), right = GlyphPos(4 + i, size, kBase);
        const int top = GlyphPos(3 + tickTop[i], size, kBase), bottom = GlyphPos(6 + tickTop[i], size, kBase);
        FillLogicalRect(x + left, y + top, right - left, bottom - top, ink);
    }
}

void CDC::DrawRadioButton(const RECT& r, UINT state) {
    constexpr int kBase = 12;
    const int size = GlyphSize(r);
    // Ring thickness is size / 12, at least 1, compared as a distance from the centre.
    const double ring = std::max(1, size / kBase);
    const int x = r.left, y = r.top + (r.bottom - r.top - size) / 2;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const POINT base = LogicalToSurface(POINT{x, y});
    // Four rings from outside in: shadow/highlight, dark shadow/light, then
    // the well; each pixel takes the colour of the half it lies in.
    const double c = size / 2.0;
    const uint32_t shadow = DevicePixel(GetSysColor(COLOR_BTNSHADOW));
    const uint32_t highlight = DevicePixel(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t dark = DevicePixel(GetSysColor(COLOR_3DDKSHADOW));
    const uint32_t light = DevicePixel(GetSysColor(COLOR_3DLIGHT));
    const uint32_t well = DevicePixel(GetSysColor(inactive || pushed ? COLOR_BTNFACE : COLOR_WINDOW));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const double fx = i + 0.5 - c, fy = j + 0.5 - c;
            const double d = std::sqrt(fx * fx + fy * fy);
            // Pixels beyond radius c are not drawn, so the square's corners keep what was there.
            if (d > c) continue;
            // The line fx + fy = 0 splits the circle into an upper-left half and a lower-right
            // half.
            const bool upperLeft = fx + fy < 0;
            uint32_t pixel = well;
            if (d > c - ring)
                pixel = upperLeft ? shadow : highlight;
            else if (d > c - 2.0 * ring)
                pixel = upperLeft ? dark : light;
            PlotSurface(base.x + i, base.y + j, pixel);
        }
    if (state & DFCS_CHECKED) {
        // The dot: a square four pixels wide with its corners cut, centred.
        const uint32_t ink = DevicePixel(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        const int wide = CentredLength(4, size, kBase);
        const int narrow = std::min(wide, CentredLength(2, size, kBase));
        // Two centred bars, wide × narrow and narrow × wide, cross into a square with cut corners.
        // At size 12, wide is 4, narrow is 2, a is 4 and b is 5, so the bars cover x 4..7 by y
        // 5..6 and x 5..6 by y 4..7.
        const int a = (size - wide) / 2, b = (size - narrow) / 2;
        FillSurfaceRect(RECT{base.x + a, base.y + b, base.x + a + wide, base.y + b + narrow}, ink);
        FillSurfaceRect(RECT{base.x + b, base.y + a, base.x + b + narrow, base.y + a + wide}, ink);
    }
}

// Only DFC_BUTTON and DFC_SCROLL draw; any other type returns FALSE. Buttons are tested in order:
// push button, then radio, and anything else is drawn as a check box.
BOOL CDC::DrawFrameControl(RECT* rect, UINT type, UINT state) {
    if (!rect) return FALSE;
    RECT r = *rect;
    if (type == DFC_BUTTON) {
        if (state & DFCS_BUTTONPUSH) {
            // Pushed or checked: a flat button is one sunken ring with the middle filled.
            // Otherwise a dark-shadow frame and a shadow frame enclose a button-face fill.
            if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
                if (state & DFCS_FLAT) {
                    DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_ADJUST);
                } else {
                    CBrush dark(GetSysColor(COLOR_3DDKSHADOW)), shadow(GetSysColor(COLOR_BTNSHADOW));
                    FrameRect(r, &dark);
                    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
                    FrameRect(inner, &shadow);
                    r = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
                    FillLogicalRect(r, GetSysColor(COLOR_BTNFACE));
                }
            } else {
                DrawEdge(&r, (state & DFCS_FLAT) ? BDR_RAISEDINNER : EDGE_RAISED,
                         BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
            }
            // Only push buttons write the inner rectangle back.
            if (state & DFCS_ADJUSTRECT) *rect = r;
            return TRUE;
        }
        if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
            DrawRadioButton(r, state);
            return TRUE;
        }
        DrawCheckBox(r, state);
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        // The classic scroll button is 16 pixels square: a larger one has
        // thicker edges and a larger arrow, grown in whole pixels.
        const long long side =
            std::min<long long>((long long)rect->right - rect->left, (long long)rect->bottom - rect->top);
        const int glyph = int(std::max<long long>(0, std::min<long long>(kMaxGlyph, side)));
        // Edge thickness is glyph / 16, at least 1, so a 32-pixel button gets 2-pixel edges.
        const int line = std::max(1, glyph / 16);
        const bool pushed = (state & DFCS_PUSHED) != 0;
        for (int i = 0; i < line; ++i) {
            // Pushed: line flat sunken rings, with the last one filling the middle. Unpushed: line
            // soft raised outer rings here, then line raised inner rings below, the last filling
            // the middle.
            const UINT middle = i + 1 == line ? BF_MIDDLE : 0;
            if (pushed)
                DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | middle | BF_ADJUST);
            else
                DrawEdge(&r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
        }
        if (!pushed)
            for (int i = 0; i < line; ++i)
                DrawEdge(&r, BDR_RAISEDINNER, BF_RECT | BF_SOFT | (i + 1 == line ? BF_MIDDLE : 0) | BF_ADJUST);
        // A small filled triangle in the middle, pointing the button's way.
        const int kind = int(state & 0x1F);
        const int rows = std::max(4, glyph / 4);
        // A pushed arrow moves rows / 4 pixels down and right, at least 1.
        const int shift = pushed ? std::max(1, rows / 4) : 0;
        const int cx = (r.left + r.right) / 2 + shift;
        const int cy = (r.top + r.bottom) / 2 + shift;
        const int half = rows / 2;
        const COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        // Row i is 2i + 1 pixels across, centred on the arrow's axis. With 4 rows and half 2, the
        // up arrow's rows run from cy - 2 to cy + 1 with widths 1, 3, 5 and 7; the down arrow
        // mirrors this, with its point at cy + 1.
        for (int i = 0; i < rows; ++i) {
            switch (kind) {
                case DFCS_SCROLLUP: FillLogicalRect(cx - i, cy - half + i, 2 * i + 1, 1, ink); break;
                case DFCS_SCROLLLEFT: FillLogicalRect(cx - half + i, cy - i, 1, 2 * i + 1, ink); break;
                case DFCS_SCROLLRIGHT: FillLogicalRect(cx + half - 1 - i, cy - i, 1, 2 * i + 1, ink); break;
                default: FillLogicalRect(cx - i, cy + half - 1 - i, 2 * i + 1, 1, ink); break;
            }
        }
        return TRUE;
    }
    return FALSE;
}
