// Clip regions, saved states, viewport origins and child-window contexts.

#include <gtest/gtest.h>

#include "platform/drawing/CDC.h"
#include "test_draw_support.h"

using drawtest::InkBox;
using drawtest::Px;

namespace {

// Opaque white as a surface pixel, used as the background so that untouched pixels can be counted.
const uint32_t kWhite = 0xFFFFFFFFu;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(DrawClip, ClipBoxStartsAsTheWholeSurface) {
    Surface s(30, 20);
    CDC dc(&s);
    RECT box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 30, 20}));
    // Moving the viewport origin by (5, 5) shifts the reported box the other way: surface column 0
    // is logical -5.
    dc.SetViewportOrg(5, 5);
    dc.GetClipBox(&box);
    EXPECT_TRUE(SameRect(box, RECT{-5, -5, 25, 15}));  // logical coordinates
}

TEST(DrawClip, IntersectThenAddBackRestoresTheClip) {
    // The image drawing's way: remember the clip box, intersect, draw, then
    // add the remembered box back.
    Surface s(30, 20, kWhite);
    CDC dc(&s);
    RECT saved;
    dc.GetClipBox(&saved);
    // The 5 x 5 intersection lets the full-surface red fill touch exactly 25 pixels.
    dc.IntersectClipRect(5, 5, 10, 10);
    RECT narrowed;
    dc.GetClipBox(&narrowed);
    EXPECT_TRUE(SameRect(narrowed, RECT{5, 5, 10, 10}));
    dc.FillSolidRect(RECT{0, 0, 30, 20}, RGB(255, 0, 0));
    EXPECT_EQ(drawtest::CountPixels(s, Px(RGB(255, 0, 0))), 25);
    CRgn back;
    back.CreateRectRgnIndirect(saved);
    // RGN_OR adds the saved full box back to the narrowed clip, so the next fill reaches all 30 x
    // 20 = 600 pixels.
    EXPECT_EQ(dc.SelectClipRgn(&back, RGN_OR), SIMPLEREGION);
    RECT restored;
    dc.GetClipBox(&restored);
    EXPECT_TRUE(SameRect(restored, saved));
    dc.FillSolidRect(RECT{0, 0, 30, 20}, RGB(0, 0, 255));
    EXPECT_EQ(drawtest::CountPixels(s, Px(RGB(0, 0, 255))), 600);
}

TEST(DrawClip, SaveAndRestoreTheWholeState) {
    Surface s(30, 20, kWhite);
    CDC dc(&s);
    CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
    // The first save is level 1; later saves stack above it.
    const int level = dc.SaveDC();
    EXPECT_EQ(level, 1);
    dc.SelectObject(&pen);
    dc.SetTextColor(RGB(9, 9, 9));
    dc.SetBkMode(TRANSPARENT);
    dc.SetViewportOrg(4, 4);
    // With the viewport at (4, 4) this clip is given in logical coordinates, which is why
    // GetClipBox after the inner restore reports 0, 0, 2, 2.
    dc.IntersectClipRect(0, 0, 2, 2);
    dc.SaveDC();
    dc.ExcludeClipRect(0, 0, 1, 1);
    EXPECT_TRUE(dc.RestoreDC(-1));  // the last saved state
    RECT box;
    dc.GetClipBox(&box);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 2, 2}));
    // Restoring to level 1 also drops the inner save and brings back the pen, text colour,
    // background mode, viewport and clip from before the first save; the defaults are black text
    // and OPAQUE.
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_NE(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetViewportOrg().x, 0);
    dc.GetClipBox(&box);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 30, 20}));
    // Levels that were never saved (or already restored) are refused.
    EXPECT_FALSE(dc.RestoreDC(1));
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(DrawClip, ExcludeAndSelectRegions) {
    Surface s(10, 10, kWhite);
    CDC dc(&s);
    // Cutting a hole leaves a clip of more than one rectangle, hence COMPLEXREGION; the black fill
    // then leaves the hole's 2 x 2 = 4 pixels white.
    EXPECT_EQ(dc.ExcludeClipRect(2, 2, 4, 4), COMPLEXREGION);
    dc.FillSolidRect(RECT{0, 0, 10, 10}, RGB(0, 0, 0));
    EXPECT_EQ(drawtest::CountPixels(s, kWhite), 4);
    EXPECT_FALSE(dc.PtVisible(3, 3));
    EXPECT_TRUE(dc.PtVisible(5, 5));
    EXPECT_FALSE(dc.RectVisible(RECT{2, 2, 4, 4}));
    // RectVisible is true when any part shows: the hole ends before column 4, which this rectangle
    // includes.
    EXPECT_TRUE(dc.RectVisible(RECT{2, 2, 5, 4}));
    // An empty intersection leaves nothing visible.
    EXPECT_EQ(dc.IntersectClipRect(20, 20, 30, 30), NULLREGION);
    EXPECT_FALSE(dc.RectVisible(RECT{0, 0, 10, 10}));
    // A pixel outside the clip reads as CLR_INVALID, not as its colour.
    EXPECT_EQ(dc.GetPixel(5, 5), CLR_INVALID);
    // Selecting no region removes the clip.
    EXPECT_EQ(dc.SelectClipRgn(nullptr), SIMPLEREGION);
    EXPECT_TRUE(dc.RectVisible(RECT{0, 0, 1, 1}));
}

TEST(DrawClip, ChildWindowContextDrawsAtItsOriginAndNeverOutside) {
    Surface top(40, 30, kWhite);
    CDC child;
    // The point places the child's (0, 0) at surface (10, 5); the rectangle, in surface
    // coordinates, is the base clip that drawing through this context cannot leave.
    child.Attach(&top, POINT{10, 5}, RECT{10, 5, 20, 15});  // a 10 x 10 child at (10, 5)
    child.FillSolidRect(RECT{0, 0, 100, 100}, RGB(0, 0, 0));
    EXPECT_TRUE(SameRect(InkBox(top, kWhite), RECT{10, 5, 20, 15}));
    RECT box;
    child.GetClipBox(&box);
    // The clip box is reported in the child's own coordinates.
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 10, 10}));
    // A clip region can narrow the base clip but never widen it.
    CRgn everything;
    everything.CreateRectRgn(-100, -100, 100, 100);
    child.SelectClipRgn(&everything);
    child.FillSolidRect(RECT{-50, -50, 50, 50}, RGB(255, 0, 0));
    EXPECT_TRUE(SameRect(InkBox(top, kWhite), RECT{10, 5, 20, 15}));
    // Child (0, 0) and surface (10, 5) are the same pixel.
    EXPECT_EQ(child.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(top.At(10, 5), Px(RGB(255, 0, 0)));
}

TEST(DrawClip, PixelsWrittenInPlaceStayInsideTheVisibleParts) {
    // A child context at (4, 3), 20 x 15, its viewport moved by (2, 1) and a
    // hole cut out; each written pixel records where in the rectangle the
    // writer believed it was.
    Surface s(30, 20, kWhite);
    CDC dc;
    dc.Attach(&s, POINT{4, 3}, RECT{4, 3, 24, 18});
    dc.SetViewportOrg(2, 1);
    dc.ExcludeClipRect(3, 2, 6, 5);
    // The rectangle is 15 x 10 from logical (-5, -2); the test expects each piece's coordinates
    // relative to the rectangle's top-left, so x and y each fit in a byte.
    const RECT rect{-5, -2, 10, 8};
    int parts = 0;
    // The callback gets each visible piece, a pointer to its first pixel and the row stride in
    // pixels, and writes opaque pixels with x in bits 8 to 15 and y in bits 0 to 7.
    EXPECT_TRUE(dc.WriteVisiblePixels(rect, [&](const RECT& part, uint32_t* pixels, int stride) {
        ++parts;
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x)
                pixels[(y - part.top) * stride + (x - part.left)] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    }));
    // The hole splits the visible area, so more than one piece must arrive.
    EXPECT_GT(parts, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // Surface = logical + viewport + window origin.
            const int lx = x - 6, ly = y - 4;
            const bool inChild = x >= 4 && x < 24 && y >= 3 && y < 18;
            const bool inRect = lx >= rect.left && lx < rect.right && ly >= rect.top && ly < rect.bottom;
            const bool inHole = lx >= 3 && lx < 6 && ly >= 2 && ly < 5;
            // For example surface (6, 4) is logical (0, 0), which is (5, 2) in the rectangle, so
            // it must hold 0xFF000502; surface (9, 6) is logical (3, 2), inside the hole, and must
            // stay white.
            const uint32_t want = inChild && inRect && !inHole
                                      ? 0xFF000000u | uint32_t(lx - rect.left) << 8 | uint32_t(ly - rect.top)
                                      : kWhite;
            ASSERT_EQ(s.At(x, y), want) << x << "," << y;
        }

    // Monochrome bitmaps keep black and white only: nothing is written.
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(4, 4, 1, 1, nullptr));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* previous = memory.SelectObject(&mono);
    // For the one-bit bitmap WriteVisiblePixels returns false, and the callback fails the test if
    // it is ever called.
    EXPECT_FALSE(memory.WriteVisiblePixels(RECT{0, 0, 4, 4}, [&](const RECT&, uint32_t*, int) { ADD_FAILURE(); }));
    // Selects the earlier bitmap back so mono is no longer selected in the memory context.
    memory.SelectObject(previous);
}

TEST(DrawClip, RegionAlgebra) {
    CRgn a, b, result;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    struct Case {
        int mode;
        int area;
    } cases[] = {{RGN_AND, 25}, {RGN_OR, 175}, {RGN_DIFF, 75}, {RGN_XOR, 150}, {RGN_COPY, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        result.CombineRgn(&a, &b, c.mode);
        int area = 0;
        for (const RECT& r : result.Rects()) area += (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(area, c.area);  // pieces never overlap
    }
    // An unknown combine mode gives RGN_ERROR.
    EXPECT_EQ(result.CombineRgn(&a, &b, 99), RGN_ERROR);
    CRgn reversed;
    reversed.CreateRectRgn(10, 10, 0, 0);  // corners in any order
    RECT box;
    EXPECT_EQ(reversed.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 10, 10}));
}
