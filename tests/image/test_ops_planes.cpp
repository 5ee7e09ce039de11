/*
 * Tests the alpha plane, palette alpha and selection plane of OpsImage. That covers creating,
 * setting, copying, splitting and flattening alpha, and building selections from rectangles,
 * ellipses, polygons and colours, each with its bounding box. CountSelected asks SelectionIsInside
 * about every pixel, and ExpectBox compares a RECT field by field. Rows are counted from the
 * bottom, so a box's top is its largest y. Each test works on fresh images.
 */
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestImages.h"

namespace {

// Walks every pixel, so the count also reflects the "everything inside" answer given when there is
// no selection plane.
int CountSelected(OpsImage& image) {
    int count = 0;
    for (LONG y = 0; y < image.GetHeight(); ++y)
        for (LONG x = 0; x < image.GetWidth(); ++x) count += image.SelectionIsInside(x, y);
    return count;
}

void ExpectBox(const RECT& box, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(box.left, left);
    EXPECT_EQ(box.top, top);
    EXPECT_EQ(box.right, right);
    EXPECT_EQ(box.bottom, bottom);
}

TEST(ImageAlpha, PlaneMembers) {
    OpsImage image(0);
    // A picture with no pixels gets no alpha plane.
    EXPECT_FALSE(image.AlphaCreate());  // no picture
    ASSERT_TRUE(image.Create(3, 2, 24));
    ASSERT_TRUE(image.AlphaCreate());
    EXPECT_EQ(image.AlphaGet(2, 1), 0);
    image.AlphaSet(BYTE(200));
    image.AlphaSet(1, 1, 7);
    // x = 3 is past the width of 3, so this write is dropped.
    image.AlphaSet(3, 1, 9);  // outside: ignored
    EXPECT_EQ(image.AlphaGet(1, 1), 7);
    // A read outside the picture returns 0.
    EXPECT_EQ(image.AlphaGet(3, 1), 0);
    EXPECT_EQ(image.AlphaGet(0, 0), 200);
    image.AlphaInvert();
    // Invert stores 255 - a: 255 - 7 = 248 and 255 - 200 = 55.
    EXPECT_EQ(image.AlphaGet(1, 1), 248);
    EXPECT_EQ(image.AlphaGet(0, 0), 55);
    image.AlphaClear();
    EXPECT_EQ(image.AlphaGet(1, 1), 0);
    image.AlphaDelete();
    EXPECT_FALSE(image.AlphaIsValid());
    // With no plane left, flip and mirror have nothing to move and fail.
    EXPECT_FALSE(image.AlphaFlip());
    EXPECT_FALSE(image.AlphaMirror());
}

TEST(ImageAlpha, FlipAndMirrorMoveThePlane) {
    OpsImage image(0);
    MakePattern(image, 5, 3, 8);
    ASSERT_TRUE(image.AlphaFlip());
    // Flip maps row y to height - 1 - y, so row 0 gets row 2 and middle row 1 keeps its values.
    EXPECT_EQ(image.AlphaGet(1, 0), AlphaAt(1, 2));
    EXPECT_EQ(image.AlphaGet(4, 1), AlphaAt(4, 1));
    ASSERT_TRUE(image.AlphaMirror());
    // After the flip, mirror maps x to width - 1 - x, so (0, 0) now holds the original (4, 2).
    EXPECT_EQ(image.AlphaGet(0, 0), AlphaAt(4, 2));
}

TEST(ImageAlpha, CopyNeedsThePlaneAndTheSameSize) {
    OpsImage source(0);
    MakePattern(source, 4, 3, 24);
    source.AlphaSetMax(120);
    struct Case {
        LONG width, height;
        bool expected;
    } cases[] = {{4, 3, true}, {5, 3, false}, {4, 6, false}, {4, 2, false}};
    for (const Case& c : cases) {
        OpsImage target(0);
        // The target is 8-bit while the source is 24-bit, so the depth does not have to match.
        ASSERT_TRUE(target.Create(c.width, c.height, 8));
        EXPECT_EQ(target.AlphaCopy(source), c.expected) << c.width << "x" << c.height;
        if (c.expected) {
            EXPECT_EQ(target.AlphaGet(3, 2), AlphaAt(3, 2));
            // The copy also carries the source's alpha maximum, 120.
            EXPECT_EQ(target.AlphaGetMax(), 120);
        }
    }
    OpsImage plain(0);
    ASSERT_TRUE(plain.Create(4, 3, 24));
    OpsImage target(0);
    ASSERT_TRUE(target.Create(4, 3, 24));
    // A source with no alpha plane gives nothing to copy.
    EXPECT_FALSE(target.AlphaCopy(plain));
}

TEST(ImageAlpha, SetFromAGreyImage) {
    OpsImage mask(0);
    ASSERT_TRUE(mask.Create(3, 2, 8));
    mask.SetGrayPalette();
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 3; ++x) mask.SetPixelIndex(x, y, BYTE(10 * x + 100 * y));
    OpsImage image(0);
    ASSERT_TRUE(image.Create(3, 2, 24));
    ASSERT_TRUE(image.AlphaSet(mask));
    EXPECT_EQ(image.AlphaGet(2, 1), 120);
    EXPECT_EQ(image.AlphaGet(1, 0), 10);

    OpsImage shorter(0);
    ASSERT_TRUE(shorter.Create(3, 1, 8));
    shorter.SetGrayPalette();
    // A mask one row short is refused.
    EXPECT_FALSE(image.AlphaSet(shorter));
    mask.SetPaletteColor(3, 0, 0, 0);
    // Once entry 3 differs from (3, 3, 3), the mask is no longer grey and is refused.
    EXPECT_FALSE(image.AlphaSet(mask));
}

TEST(ImageAlpha, SplitIntoGreyImages) {
    OpsImage image(0);
    MakePattern(image, 4, 3, 4);
    OpsImage plane(0);
    ASSERT_TRUE(image.AlphaSplit(&plane));
    EXPECT_EQ(plane.GetBpp(), 8);
    EXPECT_TRUE(plane.IsGrayScale());
    // The split plane is an 8-bit grey image whose index at each pixel is the alpha there.
    EXPECT_EQ(plane.GetPixelIndex(3, 2), AlphaAt(3, 2));

    for (DWORD i = 0; i < 16; ++i) {
        RGBQUAD c = image.GetPaletteColor(BYTE(i));
        // Entry i gets alpha i x 16 in its reserved byte, so the palette now carries alpha.
        c.rgbReserved = BYTE(i * 16);
        image.SetPaletteColor(BYTE(i), c);
    }
    EXPECT_TRUE(image.AlphaPaletteIsValid());
    OpsImage paletteAlpha(0);
    ASSERT_TRUE(image.AlphaPaletteSplit(&paletteAlpha));
    // Palette alpha is split per pixel through its index: pixel (2, 1) gets 16 x its pattern
    // index.
    EXPECT_EQ(paletteAlpha.GetPixelIndex(2, 1), PatternIndex(2, 1, 4) * 16);
    image.AlphaPaletteClear();
    EXPECT_FALSE(image.AlphaPaletteIsValid());

    OpsImage none(0);
    ASSERT_TRUE(none.Create(2, 2, 24));
    // A 24-bit picture has neither plane, so both splits fail.
    EXPECT_FALSE(none.AlphaSplit(&plane));
    EXPECT_FALSE(none.AlphaPaletteSplit(&plane));
}

TEST(ImageAlpha, StripFlattensOntoTheTransparentColour) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(2, 1, 24));
    image.SetPixelColor(0, 0, RGB(200, 100, 0));
    image.SetPixelColor(1, 0, RGB(200, 100, 0));
    // RGBQUAD white is the colour the faint pixel is blended over.
    image.SetTransColor(RGBQUAD{255, 255, 255, 0});  // white background
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaSet(0, 0, 255);
    image.AlphaSet(1, 0, 51);
    image.AlphaSetMax(255);
    // Each pixel is mixed with the background by alpha / max, and then the alpha plane is dropped.
    image.AlphaStrip();
    EXPECT_FALSE(image.AlphaIsValid());
    const RGBQUAD opaque = image.GetPixelColor(0, 0), faint = image.GetPixelColor(1, 0);
    // At alpha 255 the pixel keeps its own colour.
    EXPECT_EQ(opaque.rgbRed, 200);
    EXPECT_EQ(opaque.rgbBlue, 0);
    // a = 51: (255 x 204 + 51 x c) / 255
    EXPECT_EQ(faint.rgbRed, (255 * 204 + 51 * 200) / 255);
    // 57120 / 255 = 224. Blue is (255 x 204 + 51 x 0) / 255 = 204.
    EXPECT_EQ(faint.rgbGreen, (255 * 204 + 51 * 100) / 255);
    EXPECT_EQ(faint.rgbBlue, 204);

    // A palette image with palette alpha becomes true colour.
    OpsImage indexed(0);
    ASSERT_TRUE(indexed.Create(2, 1, 1));
    // Entry 0 is opaque black and entry 1 is fully transparent grey; the last argument is alpha.
    indexed.SetPaletteColor(0, 0, 0, 0, 255);
    indexed.SetPaletteColor(1, 100, 100, 100, 0);
    indexed.SetPixelIndex(0, 0, 0);
    indexed.SetPixelIndex(1, 0, 1);
    indexed.SetTransColor(RGBQUAD{10, 20, 30, 0});
    indexed.AlphaStrip();
    EXPECT_EQ(indexed.GetBpp(), 24);
    EXPECT_EQ(indexed.GetPixelColor(0, 0).rgbRed, 0);
    // The transparent entry takes the background: the quad {10, 20, 30} is red 30 and blue 10.
    EXPECT_EQ(indexed.GetPixelColor(1, 0).rgbRed, 30);
    EXPECT_EQ(indexed.GetPixelColor(1, 0).rgbBlue, 10);

    // Nothing to flatten: nothing changes.
    OpsImage plain(0);
    ASSERT_TRUE(plain.Create(1, 1, 8));
    plain.AlphaStrip();
    // With neither an alpha plane nor palette alpha, the picture keeps its depth.
    EXPECT_EQ(plain.GetBpp(), 8);
}

TEST(ImageSelection, PlaneAndBox) {
    OpsImage image(0);
    // A picture with no pixels gets no selection plane.
    EXPECT_FALSE(image.SelectionCreate());
    ASSERT_TRUE(image.Create(6, 4, 8));
    // Without a plane, every pixel inside the picture counts as selected and pixels outside do
    // not.
    EXPECT_TRUE(image.SelectionIsInside(5, 3));  // no plane: everything
    EXPECT_FALSE(image.SelectionIsInside(6, 0));
    EXPECT_FALSE(image.SelectionClear());
    EXPECT_FALSE(image.SelectionInvert());
    ASSERT_TRUE(image.SelectionCreate());
    EXPECT_EQ(CountSelected(image), 0);
    // An empty plane's box is turned inside out: left is the width, right is 0, bottom is the
    // height and top is 0.
    ExpectBox(image.SelectionBox(), 6, 0, 0, 4);

    // The edges are sorted first: x 1 to 3 and y 1 to 2, which is 3 x 2 = 6 pixels.
    ASSERT_TRUE(image.SelectionAddRect(RECT{4, 1, 1, 3}));  // unordered edges
    EXPECT_EQ(CountSelected(image), 6);
    ExpectBox(image.SelectionBox(), 1, 3, 4, 1);
    // Clipped to x 0 to 1 at row 3, which adds 2 pixels. The box grows to left 0 and top 4.
    ASSERT_TRUE(image.SelectionAddRect(RECT{-10, 100, 2, 3}));  // clamped
    EXPECT_EQ(CountSelected(image), 6 + 2);
    ExpectBox(image.SelectionBox(), 0, 4, 4, 1);

    ASSERT_TRUE(image.SelectionInvert());
    // Inverting a 6 x 4 picture with 8 pixels selected leaves 16 selected.
    EXPECT_EQ(CountSelected(image), 24 - 8);
    // The box covers the newly selected pixels, here the whole picture.
    ExpectBox(image.SelectionBox(), 0, 3, 5, 0);

    ASSERT_TRUE(image.SelectionClear());
    EXPECT_EQ(CountSelected(image), 0);
    // Clearing empties the plane and puts the box back to its inside-out form.
    ExpectBox(image.SelectionBox(), 6, 0, 0, 4);
    EXPECT_TRUE(image.SelectionDelete());
    EXPECT_FALSE(image.SelectionIsValid());
}

TEST(ImageSelection, CopyNeedsThePlaneAndTheSameSize) {
    OpsImage source(0);
    MakePattern(source, 6, 2, 8);
    OpsImage same(0), wider(0), taller(0);
    ASSERT_TRUE(same.Create(6, 2, 24));
    ASSERT_TRUE(wider.Create(7, 2, 24));
    ASSERT_TRUE(taller.Create(6, 3, 24));
    // Only the pattern size 6 x 2 is accepted. A 24-bit target still takes the 8-bit source's
    // plane.
    ASSERT_TRUE(same.SelectionCopy(source));
    EXPECT_EQ(CountSelected(same), 6);
    ExpectBox(same.SelectionBox(), 0, 2, 3, 0);
    EXPECT_FALSE(wider.SelectionCopy(source));
    EXPECT_FALSE(taller.SelectionCopy(source));
}

TEST(ImageSelection, Ellipse) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(20, 20, 8));
    EXPECT_FALSE(image.SelectionAddEllipse(RECT{5, 2, 5, 12}));  // zero width
    EXPECT_FALSE(image.SelectionAddEllipse(RECT{2, 5, 12, 5}));  // zero height
    // A width of 1 halves to an axis of 0, so the ellipse is refused.
    EXPECT_FALSE(image.SelectionAddEllipse(RECT{5, 2, 6, 12}));  // half axis 0
    // The centre is ((2 + 18) / 2, (16 + 4) / 2) = (10, 10). The half axes are 8 across and 6 up
    // and down.
    ASSERT_TRUE(image.SelectionAddEllipse(RECT{2, 16, 18, 4}));  // centre (10, 10), 8 x 6
    EXPECT_TRUE(image.SelectionIsInside(10, 10));
    EXPECT_TRUE(image.SelectionIsInside(3, 10));
    EXPECT_TRUE(image.SelectionIsInside(10, 15));
    EXPECT_TRUE(image.SelectionIsInside(10, 5));
    EXPECT_FALSE(image.SelectionIsInside(10, 4));  // the lower rim is exclusive
    EXPECT_FALSE(image.SelectionIsInside(2, 15));  // corner of the rectangle
    // The rectangle's corners fall outside the ellipse.
    EXPECT_FALSE(image.SelectionIsInside(17, 4));
    EXPECT_FALSE(image.SelectionIsInside(18, 10));  // beyond the half axis
    ExpectBox(image.SelectionBox(), 2, 16, 18, 4);
    // Somewhat under pi x 8 x 6 pixels: the rims are cut inwards.
    const int area = CountSelected(image);
    // pi x 8 x 6 is about 151; the bounds leave room for the cut rims.
    EXPECT_GT(area, 110);
    EXPECT_LT(area, 170);

    // Partly outside the picture: clipped, no stray writes.
    OpsImage small(0);
    ASSERT_TRUE(small.Create(4, 4, 24));
    // The ellipse covers far more than the picture, so all 16 pixels end up selected.
    ASSERT_TRUE(small.SelectionAddEllipse(RECT{-100, 100, 100, -100}));
    EXPECT_EQ(CountSelected(small), 16);
}

TEST(ImageSelection, PolygonRingsAreFilled) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(30, 20, 8));
    // A null point list is refused, and so is one with fewer than three points.
    EXPECT_FALSE(image.SelectionAddPolygon(nullptr, 4));
    const POINT two[2] = {{1, 1}, {5, 5}};
    EXPECT_FALSE(image.SelectionAddPolygon(two, 2));

    // Two squares, the second ring after the x = -1 marker.
    const POINT rings[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {-1, 0}, {20, 10}, {26, 10}, {26, 16}, {20, 16}};
    ASSERT_TRUE(image.SelectionAddPolygon(rings, LONG(sizeof(rings) / sizeof(rings[0]))));
    // Each square runs from 2 to 8 (or 20 to 26, 10 to 16) with its edges included: 7 x 7 = 49
    // pixels each.
    EXPECT_EQ(CountSelected(image), 49 + 49);
    EXPECT_TRUE(image.SelectionIsInside(5, 5));
    EXPECT_TRUE(image.SelectionIsInside(23, 13));
    EXPECT_FALSE(image.SelectionIsInside(14, 9));
    // The box spans both rings, from x 2 to 26 and y 2 to 16.
    ExpectBox(image.SelectionBox(), 2, 16, 26, 2);

    // A triangle: its inside and outline, nothing of the outside.
    OpsImage triangle(0);
    ASSERT_TRUE(triangle.Create(20, 20, 24));
    const POINT corners[] = {{2, 2}, {17, 2}, {2, 17}};
    ASSERT_TRUE(triangle.SelectionAddPolygon(corners, 3));
    EXPECT_TRUE(triangle.SelectionIsInside(5, 5));
    EXPECT_TRUE(triangle.SelectionIsInside(9, 9));
    // (12, 12) lies past the hypotenuse x + y = 19.
    EXPECT_FALSE(triangle.SelectionIsInside(12, 12));
    EXPECT_FALSE(triangle.SelectionIsInside(1, 1));
    const int area = CountSelected(triangle);
    EXPECT_GT(area, 120);  // 16 x 16 / 2 plus the diagonal
    EXPECT_LT(area, 145);
}

TEST(ImageSelection, PolygonWithFarPointsEndsQuickly) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(10, 10, 8));
    const POINT far[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    // Coordinates near plus or minus 2 x 10^9 must still give a result, though almost none of the
    // triangle meets the 10 x 10 picture.
    EXPECT_TRUE(image.SelectionAddPolygon(far, 3));
}

TEST(ImageSelection, ColourAddsMatchingPixels) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(5, 4, 24));
    image.Clear(0);
    image.SetPixelColor(1, 1, RGB(10, 20, 30));
    image.SetPixelColor(3, 2, RGB(10, 20, 30));
    // One step away in blue is not a match, so only the two exact pixels are selected.
    image.SetPixelColor(2, 2, RGB(10, 20, 31));
    ASSERT_TRUE(image.AlphaCreate());
    // The query's red is 10, green 20 and blue 30, the same as RGB(10, 20, 30). Its reserved byte
    // 77 plays no part in matching.
    ASSERT_TRUE(image.SelectionAddColor(RGBQUAD{30, 20, 10, 77}));  // alpha ignored
    EXPECT_EQ(CountSelected(image), 2);
    ExpectBox(image.SelectionBox(), 1, 2, 3, 1);
}

// A box made of selected pixels runs from the smallest to the largest x and
// y of them, and the operations limited to the box still reach its edges.
TEST(ImageSelection, BoxOfASinglePixel) {
    const RGBQUAD marked{30, 20, 10, 0};
    struct Case {
        const char* how;
        std::function<bool(OpsImage&)> select;
    };
    const POINT dot[] = {{3, 2}, {3, 2}, {3, 2}};
    const std::vector<Case> cases = {
        {"colour", [&](OpsImage& i) { return i.SelectionAddColor(marked); }},
        {"polygon", [&](OpsImage& i) { return i.SelectionAddPolygon(dot, 3); }},
        {"inverted",
         [](OpsImage& i) {
             // Every pixel but the marked one is black, so selecting black and then inverting
             // leaves only (3, 2).
             return i.SelectionAddColor(RGBQUAD{0, 0, 0, 0}) && i.SelectionInvert();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpsImage image(0);
        ASSERT_TRUE(image.Create(6, 5, 24));
        image.Clear(0);
        image.SetPixelColor(3, 2, marked);
        ASSERT_TRUE(c.select(image));
        EXPECT_EQ(CountSelected(image), 1);
        // For one pixel, the box's smallest and largest x and y are all that pixel.
        ExpectBox(image.SelectionBox(), 3, 2, 3, 2);

        ASSERT_TRUE(image.Negative());
        // Negative changes only the selected pixel: red 10 becomes 245, and its neighbour stays 0.
        EXPECT_EQ(image.GetPixelColor(3, 2).rgbRed, 255 - 10);
        EXPECT_EQ(image.GetPixelColor(2, 2).rgbRed, 0);
        // Shifted one pixel per row: (3, 2) takes (5, 2), which is black.
        ASSERT_TRUE(image.Skew(1.0f, 0.0f, 0, 0));
        EXPECT_EQ(image.GetPixelColor(3, 2).rgbRed, 0);
    }
}

TEST(ImageSelection, RowRunsOfFullySelectedBytes) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(8, 3, 8));
    // Each run is one row's span of selected pixels. The right edge is one past the last pixel,
    // and bottom is y + 1.
    RxImage::RowRuns runs;
    // Without a selection plane there are no runs to give.
    EXPECT_FALSE(image.SelectionToHRGN(&runs));
    ASSERT_TRUE(image.SelectionAddRect(RECT{1, 0, 3, 1}));
    ASSERT_TRUE(image.SelectionAddRect(RECT{5, 0, 8, 1}));
    ASSERT_TRUE(image.SelectionAddRect(RECT{0, 2, 8, 3}));
    // A null output is refused even though a plane exists.
    EXPECT_FALSE(image.SelectionToHRGN(nullptr));
    ASSERT_TRUE(image.SelectionToHRGN(&runs));
    ASSERT_EQ(runs.size(), 3u);
    ExpectBox(runs[0], 1, 0, 3, 1);
    ExpectBox(runs[1], 5, 0, 8, 1);
    ExpectBox(runs[2], 0, 2, 8, 3);
}

}  // namespace
