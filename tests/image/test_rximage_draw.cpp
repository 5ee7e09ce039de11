/*
 * Drives RxImage's drawing entry points onto in-memory Surface objects through CDC device contexts
 * and checks the device pixels that result. The tests cover rejected calls, nearest-neighbour and
 * averaged (HALFTONE) scaling, clipping, transparency and alpha, tiling, huge targets and text.
 * They also cover conversions to and from packed bitmaps, platform bitmaps, icons and registered
 * resources. Most pictures come from MakeCoordinatePicture, so a drawn pixel's red and green name
 * the source column and top-based row it came from. Surfaces start filled with kBackground, which
 * marks every pixel that no draw touched.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "platform/drawing/CBitmap.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/Icon.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drawing/Surface.h"

namespace {

// Opaque fill for fresh surfaces. Any pixel still equal to it was not written by the draw under
// test.
constexpr uint32_t kBackground = 0xFF102030u;

// A 24-bit picture whose pixel at column x and top row t has red x, green t
// and blue 7, so that every drawn pixel tells where it came from.
void MakeCoordinatePicture(RxImage& image, DWORD width, DWORD height) {
    ASSERT_TRUE(image.Create(width, height, 24));
    // SetPixelColor counts rows from the bottom, so bottom-based row y is top row height - 1 - y.
    for (LONG y = 0; y < LONG(height); ++y)
        for (LONG x = 0; x < LONG(width); ++x) image.SetPixelColor(x, y, RGB(x, LONG(height) - 1 - y, 7));
}

// Surface pixels read as 0xAARRGGBB, with red in bits 16..23.
uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

// Counts pixels exactly equal to value, the alpha byte included.
int CountPixels(const Surface& surface, uint32_t value) {
    int count = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) count += surface.At(x, y) == value;
    return count;
}

TEST(RxImageDraw, NothingToDraw) {
    Surface surface(10, 10, kBackground);
    CDC dc(&surface);
    RxImage empty(0);
    // Draw returns 0 and writes nothing for an empty image, a null context, a zero width or a zero
    // height.
    EXPECT_EQ(empty.Draw(&dc, 0, 0, 5, 5), 0);
    RxImage image(4, 4, 24);
    EXPECT_EQ(image.Draw(nullptr, 0, 0, 5, 5), 0);
    EXPECT_EQ(image.Draw(&dc, 0, 0, 0, 5), 0);
    EXPECT_EQ(image.Draw(&dc, 0, 0, 5, 0), 0);
    image.Enable(false);
    // After Enable(false) every entry point returns 0, Tile with a null rectangle included.
    EXPECT_EQ(image.Draw(&dc, 0, 0, 5, 5), 0);
    EXPECT_EQ(image.Draw2(&dc, 0, 0, 5, 5), 0);
    EXPECT_EQ(image.Stretch(nullptr, 0, 0, 5, 5), 0);
    EXPECT_EQ(image.Tile(&dc, nullptr), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(surface.At(x, y), kBackground);
}

TEST(RxImageDraw, HalvingPicksTheNamedPixels) {
    RxImage image(0);
    MakeCoordinatePicture(image, 200, 100);
    Surface surface(100, 50, kBackground);
    CDC dc(&surface);
    // Halving samples by floor in bottom-up order. Device top row 0 is bottom-based row 49, which
    // reads source bottom row 98, that is top row 1. So device row y shows top row 2y + 1, and
    // device column x shows column 2x.
    EXPECT_EQ(image.Draw(&dc, 0, 0, 100, 50), 1);
    EXPECT_EQ(Red(surface.At(0, 0)), 0u);
    EXPECT_EQ(Green(surface.At(0, 0)), 1u);
    EXPECT_EQ(Red(surface.At(99, 49)), 198u);
    EXPECT_EQ(Green(surface.At(99, 49)), 99u);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(Red(surface.At(x, y)), uint32_t(2 * x)) << x << "," << y;
            ASSERT_EQ(Green(surface.At(x, y)), uint32_t(2 * y + 1)) << x << "," << y;
        }
}

TEST(RxImageDraw, ScalingUpAndOffsetIntoTheClipBox) {
    RxImage image(0);
    MakeCoordinatePicture(image, 3, 2);
    Surface surface(20, 20, kBackground);
    CDC dc(&surface);
    // 3 x 2 drawn as 9 x 4 at (-3, 18): only columns 0..5 and rows 18..19
    // are on the surface.
    EXPECT_EQ(image.Draw(&dc, -3, 18, 9, 4), 1);
    EXPECT_EQ(Red(surface.At(0, 18)), 1u);    // column floor(3 / 3)
    EXPECT_EQ(Green(surface.At(0, 18)), 0u);  // row ceil(1 / 2) - 1
    EXPECT_EQ(Green(surface.At(0, 19)), 0u);  // row ceil(2 / 2) - 1
    EXPECT_EQ(Red(surface.At(5, 19)), 2u);
    // Device column 6 is destination column 9, one past the nine-wide span.
    EXPECT_EQ(surface.At(6, 19), kBackground);
    // Row 17 lies above the drawn top edge at row 18.
    EXPECT_EQ(surface.At(0, 17), kBackground);
}

TEST(RxImageDraw, ColumnsAtTheEndOfTheLastRowReadNoFurther) {
    // Four 24-bit pixels fill their row to the byte: the last column's
    // bytes end the picture's buffer.
    RxImage image(0);
    MakeCoordinatePicture(image, 4, 2);
    Surface surface(8, 4, kBackground);
    CDC dc(&surface);
    // Doubling maps device column x to source column x / 2, so device column 7 reads source column
    // 3, whose three bytes are the last in the buffer.
    EXPECT_EQ(image.Draw(&dc, 0, 0, 8, 4), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(Red(surface.At(x, y)), uint32_t(x / 2)) << x << "," << y;
            ASSERT_EQ(Green(surface.At(x, y)), uint32_t(y / 2)) << x << "," << y;
        }
}

// Draws `image` into a fresh surface of the given size at (0, 0), averaged.
Surface DrawAveraged(RxImage& image, int width, int height) {
    Surface surface(width, height, kBackground);
    CDC dc(&surface);
    // HALFTONE selects the averaging mode. Tests that leave the context at its default sample the
    // nearest pixel instead.
    dc.SetStretchBltMode(HALFTONE);
    // EXPECT rather than ASSERT, because this helper returns a value.
    EXPECT_EQ(image.Draw(&dc, 0, 0, width, height), 1);
    return surface;
}

TEST(RxImageDraw, AveragedShrinkKeepsThinLines) {
    // White with a black column at 151 and a black top row at 76, shrunk
    // 2.5 times: nearest neighbour takes columns 150 and 152 and top rows 74
    // and 77, so both lines vanish; averaged, the device column and row that
    // cover them take 0.4 of their black.
    RxImage image(0);
    ASSERT_TRUE(image.Create(300, 200, 24));
    image.Clear(255);
    for (LONG y = 0; y < 200; ++y) image.SetPixelColor(151, y, RGB(0, 0, 0));
    // Top row 76 is bottom-based row 199 - 76 = 123.
    for (LONG x = 0; x < 300; ++x) image.SetPixelColor(x, 199 - 76, RGB(0, 0, 0));

    Surface nearest(120, 80, kBackground);
    CDC dc(&nearest);
    EXPECT_EQ(image.Draw(&dc, 0, 0, 120, 80), 1);
    // Nearest-neighbour sampling misses both lines, so all 9600 device pixels stay white.
    EXPECT_EQ(CountPixels(nearest, 0xFFFFFFFFu), 120 * 80);

    const Surface averaged = DrawAveraged(image, 120, 80);
    for (int y = 0; y < 80; ++y) {
        // Row 30 holds the dark horizontal line too, so it is checked separately.
        if (y == 30) continue;
        // Device column 60 covers source columns 150 to 152.5, so the black column is 1 of 2.5.
        // That gives 255 * (1 - 0.4) = 153, allowed one either way for rounding.
        ASSERT_NEAR(int(Red(averaged.At(60, y))), 153, 1) << y;
        ASSERT_EQ(averaged.At(59, y), 0xFFFFFFFFu) << y;
        ASSERT_EQ(averaged.At(61, y), 0xFFFFFFFFu) << y;
    }
    for (int x = 0; x < 120; ++x) {
        if (x == 60) continue;
        ASSERT_NEAR(int(Green(averaged.At(x, 30))), 153, 1) << x;
        ASSERT_EQ(averaged.At(x, 29), 0xFFFFFFFFu) << x;
        ASSERT_EQ(averaged.At(x, 31), 0xFFFFFFFFu) << x;
    }
    // Where the lines cross, 4 of the 6.25 covered source pixels are black (2.5 + 2.5 - 1), which
    // leaves about 255 * 0.36 = 92.
    EXPECT_LT(Blue(averaged.At(60, 30)), 153u);
}

TEST(RxImageDraw, AveragingKeepsAnEvenColourAtEverySize) {
    struct Case {
        LONG width, height;
        int cx, cy;
    } cases[] = {
        {300, 200, 106, 71},                 // shrunk by uneven factors
        {3, 2, 7, 5},                        // grown
        {40, 10, 13, 25},                    // shrunk across, grown down
        {50, 50, 49, 51},    {64, 1, 2, 1},  // 32 source pixels per device pixel
    };
    for (const Case& c : cases) {
        RxImage image(0);
        ASSERT_TRUE(image.Create(DWORD(c.width), DWORD(c.height), 24));
        for (LONG y = 0; y < c.height; ++y)
            for (LONG x = 0; x < c.width; ++x) image.SetPixelColor(x, y, RGB(37, 142, 201));
        const Surface surface = DrawAveraged(image, c.cx, c.cy);
        // Averaging identical pixels must return the exact colour however the weights split.
        // 0xFF258EC9 is RGB(37, 142, 201) read as 0xAARRGGBB.
        for (int y = 0; y < c.cy; ++y)
            for (int x = 0; x < c.cx; ++x)
                ASSERT_EQ(surface.At(x, y), 0xFF258EC9u) << c.width << "x" << c.height << " at " << x << "," << y;
    }
}

TEST(RxImageDraw, AveragedPixelsAreTheMeansOfWhatTheyCover) {
    struct Case {
        LONG width, height;
        std::vector<BYTE> reds;  // top row first
        int cx, cy;
        std::vector<uint32_t> want;
    } cases[] = {
        // Two by two blocks.
        {4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},
        // One and a half source pixels per device pixel: 0 * 1 + 90 * 0.5,
        // and 90 * 0.5 + 180 * 1, each over 1.5.
        {3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        // Grown twice: each source pixel covers two device pixels whole.
        {2, 1, {40, 200}, 4, 1, {40, 40, 200, 200}},
    };
    for (const Case& c : cases) {
        RxImage image(0);
        ASSERT_TRUE(image.Create(DWORD(c.width), DWORD(c.height), 24));
        // reds runs top row first, so list row y goes to bottom-based row height - 1 - y. In the
        // first case (10 + 20 + 50 + 60) / 4 = 35 and (30 + 40 + 70 + 80) / 4 = 55.
        for (LONG y = 0; y < c.height; ++y)
            for (LONG x = 0; x < c.width; ++x)
                image.SetPixelColor(x, c.height - 1 - y, RGB(c.reds[size_t(y * c.width + x)], 0, 0));
        const Surface surface = DrawAveraged(image, c.cx, c.cy);
        // Only red is checked, since green and blue are zero throughout.
        for (int x = 0; x < c.cx; ++x) EXPECT_EQ(Red(surface.At(x, 0)), c.want[size_t(x)]) << c.width << " " << x;
    }
}

TEST(RxImageDraw, AveragedIndexedPicturesMatchTheirColourCopy) {
    for (DWORD bpp : {1u, 4u, 8u}) {
        RxImage indexed(0);
        ASSERT_TRUE(indexed.Create(37, 23, bpp));
        for (DWORD i = 0; i < indexed.GetNumColors(); ++i)
            indexed.SetPaletteColor(BYTE(i), BYTE(i * 97), BYTE(255 - i * 13), BYTE(i * 5));
        for (LONG y = 0; y < 23; ++y)
            for (LONG x = 0; x < 37; ++x) indexed.SetPixelIndex(x, y, BYTE((x * 7 + y * 3) % indexed.GetNumColors()));
        RxImage colour(indexed);
        // The copy expands each index to its palette colour. Averaging the indexed picture
        // therefore has to look up colours before averaging to match it.
        ASSERT_TRUE(colour.IncreaseBpp(24));
        const Surface want = DrawAveraged(colour, 13, 9);
        const Surface got = DrawAveraged(indexed, 13, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(got.At(x, y), want.At(x, y)) << bpp << " at " << x << "," << y;
    }
}

TEST(RxImageDraw, ScaledDrawingLeavesTheClippedOutHoleAlone) {
    // A hole in the clip region splits it into parts, some starting at odd
    // columns; each mode draws the same pixels around the hole as without it.
    RxImage image(0);
    MakeCoordinatePicture(image, 41, 29);
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        Surface whole(20, 15, kBackground), holed(20, 15, kBackground);
        CDC wholeDC(&whole), holedDC(&holed);
        wholeDC.SetStretchBltMode(mode);
        holedDC.SetStretchBltMode(mode);
        // Cuts columns 5..9 of rows 3..5 out of the clip region.
        holedDC.ExcludeClipRect(5, 3, 10, 6);
        EXPECT_EQ(image.Draw(&wholeDC, 1, 1, 17, 13), 1);
        EXPECT_EQ(image.Draw(&holedDC, 1, 1, 17, 13), 1);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inHole = x >= 5 && x < 10 && y >= 3 && y < 6;
                // Inside the hole the background must survive. Outside it, each pixel equals the
                // draw made without the hole.
                ASSERT_EQ(holed.At(x, y), inHole ? kBackground : whole.At(x, y)) << mode << " at " << x << "," << y;
            }
    }
}

TEST(RxImageDraw, MonochromeTargetsTakeTheColoursThroughTheBlockCopy) {
    // White where the source is white (the memory context's background
    // colour), black elsewhere, in both modes.
    RxImage image(0);
    ASSERT_TRUE(image.Create(8, 2, 24));
    for (LONG x = 0; x < 8; ++x)
        for (LONG y = 0; y < 2; ++y) image.SetPixelColor(x, y, x < 4 ? RGB(255, 255, 255) : RGB(200, 10, 10));
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        CBitmap mono;
        // One plane at one bit per pixel makes a 4 x 1 monochrome bitmap.
        ASSERT_TRUE(mono.CreateBitmap(4, 1, 1, 1, nullptr));
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        // Draw targets the bitmap selected into the memory context, and the previous one is put
        // back at the end of each pass.
        CBitmap* previous = memory.SelectObject(&mono);
        memory.SetStretchBltMode(mode);
        EXPECT_EQ(image.Draw(&memory, 0, 0, 4, 1), 1);
        const Surface& bits = mono.GetSurface();
        // Halving 8 columns to 4, device columns 0 and 1 come from the white source columns and 2
        // and 3 from the red ones.
        EXPECT_EQ(bits.At(0, 0), 0xFFFFFFFFu) << mode;
        EXPECT_EQ(bits.At(1, 0), 0xFFFFFFFFu) << mode;
        EXPECT_EQ(bits.At(2, 0), 0xFF000000u) << mode;
        EXPECT_EQ(bits.At(3, 0), 0xFF000000u) << mode;
        memory.SelectObject(previous);
    }
}

TEST(RxImageDraw, ShrinksBeyondTheAveragingReachDrawByNearestNeighbour) {
    // 200 source columns per device column: averaging would cost in
    // proportion to the picture, so the averaging mode samples instead.
    RxImage image(0);
    MakeCoordinatePicture(image, 2000, 3);
    Surface nearest(10, 1, kBackground);
    CDC dc(&nearest);
    EXPECT_EQ(image.Draw(&dc, 0, 0, 10, 1), 1);
    const Surface averaged = DrawAveraged(image, 10, 1);
    // Beyond the averaging reach, the HALFTONE result must equal the default sampled draw pixel
    // for pixel.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(averaged.At(x, 0), nearest.At(x, 0)) << x;
}

TEST(RxImageDraw, OwnSizeCopiesRowsUnchanged) {
    struct Case {
        DWORD bpp;
    } cases[] = {{24}, {8}, {4}, {1}};
    for (const Case& c : cases) {
        RxImage image(0);
        ASSERT_TRUE(image.Create(13, 6, c.bpp));
        if (image.IsIndexed()) {
            for (DWORD i = 0; i < image.GetNumColors(); ++i) image.SetPaletteColor(BYTE(i), BYTE(i * 3), BYTE(i), 200);
            for (LONG y = 0; y < 6; ++y)
                for (LONG x = 0; x < 13; ++x) image.SetPixelIndex(x, y, BYTE((x + y * 5) % image.GetNumColors()));
        } else {
            for (LONG y = 0; y < 6; ++y)
                for (LONG x = 0; x < 13; ++x) image.SetPixelColor(x, y, RGB(x * 9, y * 30, 1));
        }
        // Each picture is drawn once plainly and once with the palette opacity enabled.
        for (bool scaledPath : {false, true}) {
            Surface surface(20, 10, kBackground);
            CDC dc(&surface);
            if (scaledPath) {
                // The same picture through the blending path.
                image.SetTransIndex(-1);
                image.AlphaPaletteEnable(true);
            }
            // Without a width and height, Draw uses the picture's own size.
            ASSERT_EQ(image.Draw(&dc, 2, 1), 1);
            image.AlphaPaletteEnable(false);
            for (LONG y = 0; y < 6; ++y)
                for (LONG x = 0; x < 13; ++x) {
                    // GetPixelColor counts rows from the bottom, so device row 1 + y reads
                    // bottom-based row 5 - y.
                    RGBQUAD want = image.GetPixelColor(x, 5 - y);
                    uint32_t got = surface.At(2 + x, 1 + y);
                    if (scaledPath && image.IsIndexed()) continue;  // palette alpha 0 leaves background
                    ASSERT_EQ(Red(got), want.rgbRed) << c.bpp << " " << x << "," << y;
                    ASSERT_EQ(Green(got), want.rgbGreen) << c.bpp << " " << x << "," << y;
                    ASSERT_EQ(Blue(got), want.rgbBlue) << c.bpp << " " << x << "," << y;
                }
            // Column 1 lies just left of the picture, and column 15 = 2 + 13 lies just right of
            // it.
            EXPECT_EQ(surface.At(1, 1), kBackground);
            EXPECT_EQ(surface.At(15, 1), kBackground);
        }
    }
}

TEST(RxImageDraw, ScaledDrawingMatchesThePixelByPixelPath) {
    // The opaque scaled draw reads whole words and writes pixels in pairs and
    // rows in groups; an opacity palette sends the same picture through the
    // blending path, which reads and writes one pixel at a time. Every case
    // must give the same device pixels both ways.
    struct Case {
        DWORD width, height, bpp;
        LONG x, y, cx, cy;
        RECT hole;  // cut out of the clip region; empty for none
    } cases[] = {
        {41, 29, 24, 1, 1, 17, 13, {5, 3, 10, 6}},    // parts start at odd columns
        {7, 5, 24, 0, 0, 3, 2, {}},                   // fewer rows than one group
        {5, 3, 24, 2, 1, 11, 7, {}},                  // enlarged to an odd width
        {4, 2, 24, 0, 0, 9, 5, {}},                   // the last column ends the buffer
        {1, 1, 24, 3, 3, 5, 3, {}},                   // one pixel
        {97, 61, 24, -3, -2, 33, 21, {0, 0, 1, 30}},  // off the left and top edges
        {30, 20, 24, 0, 0, 40, 30, {0, 7, 40, 9}},    // a band of rows cut out
        {41, 29, 8, 1, 1, 17, 13, {5, 3, 10, 6}},     // palette indices
        {23, 9, 1, 0, 0, 31, 11, {}},                 // one bit per pixel
    };
    for (const Case& c : cases) {
        RxImage image(0);
        ASSERT_TRUE(image.Create(c.width, c.height, c.bpp));
        // The final 255 makes every palette entry fully opaque, so blending must reproduce the
        // opaque result. 24-bit pictures have no palette, so this loop does nothing for them.
        for (DWORD i = 0; i < image.GetNumColors(); ++i) image.SetPaletteColor(BYTE(i), BYTE(i * 3), BYTE(i), 200, 255);
        for (LONG y = 0; y < LONG(c.height); ++y)
            for (LONG x = 0; x < LONG(c.width); ++x) {
                if (image.IsIndexed())
                    image.SetPixelIndex(x, y, BYTE((x * 7 + y * 3) % image.GetNumColors()));
                else
                    image.SetPixelColor(x, y, RGB(x * 5, y * 9, x ^ y));
            }
        Surface fast(40, 30, kBackground), slow(40, 30, kBackground);
        CDC fastDC(&fast), slowDC(&slow);
        // A zero-initialised RECT has right equal to left, so the cases given {} keep the whole
        // clip region.
        if (c.hole.right > c.hole.left) {
            fastDC.ExcludeClipRect(c.hole.left, c.hole.top, c.hole.right, c.hole.bottom);
            slowDC.ExcludeClipRect(c.hole.left, c.hole.top, c.hole.right, c.hole.bottom);
        }
        // The first draw takes the opaque path. Enabling palette opacity then sends the second
        // draw through blending.
        ASSERT_EQ(image.Draw(&fastDC, c.x, c.y, c.cx, c.cy), 1);
        image.AlphaPaletteEnable(true);
        ASSERT_EQ(image.Draw(&slowDC, c.x, c.y, c.cx, c.cy), 1);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(fast.At(x, y), slow.At(x, y)) << c.width << "x" << c.height << "x" << c.bpp << " into "
                                                        << c.cx << "x" << c.cy << " at " << x << "," << y;
    }
}

TEST(RxImageDraw, ClipRectangleIsHonouredAndRestored) {
    RxImage image(0);
    MakeCoordinatePicture(image, 10, 10);
    Surface surface(20, 20, kBackground);
    CDC dc(&surface);
    // An existing clip box is set first, so the check can show it is restored rather than merely
    // cleared.
    dc.IntersectClipRect(1, 1, 19, 19);
    RECT before;
    dc.GetClipBox(&before);
    RECT clip{4, 4, 6, 6};
    // The extra rectangle narrows drawing to columns and rows 4 and 5. Afterwards the context's
    // own clip box must be unchanged.
    EXPECT_EQ(image.Draw(&dc, 0, 0, 20, 20, &clip), 1);
    RECT after;
    dc.GetClipBox(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(RECT)), 0);
    EXPECT_NE(surface.At(4, 4), kBackground);
    EXPECT_NE(surface.At(5, 5), kBackground);
    EXPECT_EQ(surface.At(3, 4), kBackground);
    EXPECT_EQ(surface.At(6, 5), kBackground);
}

TEST(RxImageDraw, TransparentIndexAndAlphaBlend) {
    RxImage image(0);
    ASSERT_TRUE(image.Create(2, 1, 8));
    image.SetPaletteColor(0, 255, 0, 0);
    image.SetPaletteColor(1, 0, 0, 255);
    image.SetPixelIndex(0, 0, 0);
    image.SetPixelIndex(1, 0, 1);
    image.SetTransIndex(0);
    Surface surface(4, 1, kBackground);
    CDC dc(&surface);
    // Index 0 is transparent, so column 0 keeps the background and column 1 shows the blue entry.
    EXPECT_EQ(image.Draw(&dc, 0, 0), 1);
    EXPECT_EQ(surface.At(0, 0), kBackground);
    EXPECT_EQ(Blue(surface.At(1, 0)), 255u);

    RxImage colour(0);
    ASSERT_TRUE(colour.Create(1, 1, 24));
    colour.SetPixelColor(0, 0, RGB(200, 100, 0));
    colour.AlphaSetMax(127);  // a = (128 * 255) >> 8 = 127
    ASSERT_TRUE(colour.AlphaCreate());
    colour.AlphaSet(255);
    Surface blend(1, 1, 0xFF000000u);
    CDC blendDC(&blend);
    EXPECT_EQ(colour.Draw(&blendDC, 0, 0), 1);
    // Over black only the weighted source remains: 200 * 127 >> 8 = 99 and 100 * 127 >> 8 = 49.
    EXPECT_EQ(Red(blend.At(0, 0)), uint32_t(200 * 127 >> 8));
    EXPECT_EQ(Green(blend.At(0, 0)), uint32_t(100 * 127 >> 8));
}

TEST(RxImageDraw, TileCutsTheLastColumnAndRow) {
    RxImage image(0);
    MakeCoordinatePicture(image, 30, 20);
    Surface surface(90, 70, kBackground);
    CDC dc(&surface);
    RECT rect{5, 5, 75, 55};
    // The 70 x 50 rectangle holds two whole copies across and two down, then 10 columns and 10
    // rows of a third.
    EXPECT_EQ(image.Tile(&dc, &rect), 1);
    struct Probe {
        int x, y;
        int column, row;  // -1: background
    } probes[] = {
        {5, 5, 0, 0},   {34, 24, 29, 19}, {35, 25, 0, 0},   {65, 45, 0, 0},
        {74, 54, 9, 9}, {75, 54, -1, -1}, {74, 55, -1, -1}, {4, 5, -1, -1},
    };
    // Tiles start at the rectangle's top-left corner. (74, 54) is 69 % 30 = 9 columns and 49 % 20
    // = 9 rows into its tile.
    for (const Probe& p : probes) {
        uint32_t got = surface.At(p.x, p.y);
        if (p.column < 0) {
            EXPECT_EQ(got, kBackground) << p.x << "," << p.y;
        } else {
            EXPECT_EQ(Red(got), uint32_t(p.column)) << p.x << "," << p.y;
            EXPECT_EQ(Green(got), uint32_t(p.row)) << p.x << "," << p.y;
        }
    }
}

TEST(RxImageDraw, HugeTargetsStayBoundedByTheDevice) {
    RxImage image(0);
    MakeCoordinatePicture(image, 1, 1);
    Surface surface(8, 8, kBackground);
    CDC dc(&surface);
    // The rectangle reaches far past the 8 x 8 surface on every side. The call must still return,
    // and the corner (7, 7) must show the picture's blue 7.
    RECT everywhere{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX - 1, INT32_MAX - 1};
    EXPECT_EQ(image.Tile(&dc, &everywhere), 1);
    EXPECT_EQ(Blue(surface.At(7, 7)), 7u);
    // An origin and size near the int limits must still draw and return 1.
    EXPECT_EQ(image.Draw(&dc, INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX), 1);
}

TEST(RxImageDraw, Draw2AndStretch) {
    RxImage image(0);
    MakeCoordinatePicture(image, 4, 2);
    Surface surface(8, 4, kBackground);
    CDC dc(&surface);
    EXPECT_EQ(image.Stretch(&dc, 0, 0, 8, 4), 1);
    // Stretch doubles 4 x 2 to 8 x 4, so device (7, 3) reads source column 3 and top row 1.
    EXPECT_EQ(Red(surface.At(7, 3)), 3u);
    EXPECT_EQ(Green(surface.At(7, 3)), 1u);

    RxImage keyed(0);
    ASSERT_TRUE(keyed.Create(2, 1, 8));
    keyed.SetPaletteColor(0, 0, 255, 0);
    keyed.SetPaletteColor(1, 9, 9, 9);
    keyed.SetPixelIndex(0, 0, 0);
    keyed.SetPixelIndex(1, 0, 1);
    keyed.SetTransIndex(0);
    Surface target(4, 2, kBackground);
    CDC targetDC(&target);
    EXPECT_EQ(keyed.Draw2(&targetDC, 0, 0, 4, 2), 1);
    // Draw2 keys out index 0: device columns 0 and 1 come from source column 0 and keep the
    // background, while columns 2 and 3 show grey 9. Only the low 24 bits are compared, so the
    // alpha byte is left out.
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, kBackground & 0xFFFFFF);
    EXPECT_EQ(target.At(1, 1) & 0xFFFFFF, kBackground & 0xFFFFFF);
    EXPECT_EQ(target.At(3, 1) & 0xFFFFFF, 0x090909u);
}

TEST(RxImageDraw, DrawTextWritesOnlyTheColour) {
    RxImage empty(0);
    // Text on an empty image returns 1 and creates no picture.
    EXPECT_EQ(empty.DrawTextA(nullptr, 0, 0, "x", RGB(1, 2, 3), "Arial"), 1);
    EXPECT_FALSE(empty.IsValid());

    RxImage image(0);
    ASSERT_TRUE(image.Create(80, 30, 24));
    image.Clear(0);
    EXPECT_EQ(image.DrawTextA(nullptr, 2, 25, "Hi", RGB(250, 10, 20), "Arial", 16), 1);
    int inked = 0;
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 80; ++x) {
            COLORREF c = RxImage::RGBQUADtoRGB(image.GetPixelColor(x, y));
            if (c == 0) continue;
            // Every non-black pixel must be exactly the text colour, so no blended edge pixels may
            // appear.
            ASSERT_EQ(c, RGB(250, 10, 20));
            ++inked;
            EXPECT_GE(x, 2);
            EXPECT_GE(y, 30 - 25 - 1);  // the text sits on top-based row 25
        }
    // More than ten inked pixels shows that the text was drawn at all.
    EXPECT_GT(inked, 10);
}

TEST(RxImageBitmaps, PackedBitmapRoundTrip) {
    RxImage image(0);
    MakeCoordinatePicture(image, 5, 3);
    image.SetXDPI(300);
    image.SetYDPI(300);
    ASSERT_TRUE(image.Create(5, 3, 24));  // header carries the resolution
    MakeCoordinatePicture(image, 5, 3);
    // The test releases the block from CopyToHandle with std::free.
    void* block = image.CopyToHandle();
    ASSERT_NE(block, nullptr);
    RxImage copy(0);
    // The block and its size must rebuild the header, palette and pixels byte for byte.
    ASSERT_TRUE(copy.CreateFromHANDLE(block, image.GetSize()));
    EXPECT_EQ(std::memcmp(copy.GetDIB(), image.GetDIB(), image.GetSize()), 0);
    EXPECT_EQ(copy.GetXDPI(), 300);
    // A block one byte short, or shorter than the 40-byte header, is refused.
    EXPECT_FALSE(copy.CreateFromHANDLE(block, image.GetSize() - 1));
    EXPECT_FALSE(copy.CreateFromHANDLE(block, 39));
    std::free(block);

    RxImage none(0);
    EXPECT_EQ(none.CopyToHandle(), nullptr);
    // An empty image yields neither a block nor a bitmap.
    EXPECT_EQ(none.MakeBitmap(), nullptr);
}

TEST(RxImageBitmaps, DeepPackedBitmapsBecome24Bit) {
    // Two pixels per row, two rows, bottom-up: 16-bit 5-5-5 and 32-bit.
    struct Case {
        WORD bpp;
        std::vector<uint8_t> pixels;
        COLORREF firstBottom, secondTop;
    } cases[] = {
        {16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, RGB(248, 0, 0), RGB(248, 248, 248)},
        {32, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, RGB(3, 2, 1), RGB(12, 11, 10)},
    };
    // 16-bit pixels hold little-endian 5-5-5 fields, so 0x7C00 is red 31, widened by three bits to
    // 248, and 0x7FFF is grey 248. 32-bit pixels run blue, green, red, spare, so bytes 1, 2, 3
    // give RGB(3, 2, 1). Each row already fills a multiple of four bytes.
    for (const Case& c : cases) {
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = 2;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = c.bpp;
        std::vector<uint8_t> block(40);
        // The header takes the first 40 bytes, with no palette and zero pixels per metre.
        std::memcpy(block.data(), &header, 40);
        block.insert(block.end(), c.pixels.begin(), c.pixels.end());
        RxImage image(0);
        ASSERT_TRUE(image.CreateFromHANDLE(block.data(), block.size())) << c.bpp;
        EXPECT_EQ(image.GetBpp(), 24);
        // Zero pixels per metre comes out as 96 DPI.
        EXPECT_EQ(image.GetXDPI(), 96);
        EXPECT_EQ(RxImage::RGBQUADtoRGB(image.GetPixelColor(0, 0)), c.firstBottom) << c.bpp;
        EXPECT_EQ(RxImage::RGBQUADtoRGB(image.GetPixelColor(1, 1)), c.secondTop) << c.bpp;
        // Dropping the last pixel byte makes the block too short, so it must be refused.
        block.pop_back();
        EXPECT_FALSE(image.CreateFromHANDLE(block.data(), block.size())) << c.bpp;
    }
}

TEST(RxImageBitmaps, PlatformBitmapRoundTrip) {
    RxImage image(0);
    MakeCoordinatePicture(image, 6, 4);
    CBitmap* bitmap = image.MakeBitmap();
    ASSERT_NE(bitmap, nullptr);
    RxImage back(0);
    ASSERT_TRUE(back.CreateFromHBITMAP(bitmap));
    // The bitmap is deleted before the readback, so back must hold its own pixels.
    delete bitmap;
    ASSERT_EQ(back.GetBpp(), 24);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 6; ++x)
            ASSERT_EQ(RxImage::RGBQUADtoRGB(back.GetPixelColor(x, y)),
                      RxImage::RGBQUADtoRGB(image.GetPixelColor(x, y)));
    // A null bitmap fails and leaves the image empty, even though it held a picture just before.
    EXPECT_FALSE(back.CreateFromHBITMAP(nullptr));
    EXPECT_FALSE(back.IsValid());
}

TEST(RxImageBitmaps, IconMaskBecomesAlpha) {
    Icon icon;
    icon.width = 2;
    icon.height = 1;
    icon.colour.Resize(2, 1, 0xFFFF0000u);
    icon.mask.Resize(2, 1, 0xFF000000u);
    // A white mask pixel marks transparency and a black one opacity; they become alpha 0 and 255.
    icon.mask.Set(1, 0, 0xFFFFFFFFu);  // transparent
    RxImage image(0);
    ASSERT_TRUE(image.CreateFromHICON(&icon));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGet(0, 0), 255);
    EXPECT_EQ(image.AlphaGet(1, 0), 0);
    // The colour 0xFFFF0000, read as 0xAARRGGBB, is pure red.
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 255);
    EXPECT_FALSE(image.CreateFromHICON(nullptr));
}

TEST(RxImageFilesResource, LoadResourceDecodesRegisteredBytes) {
    static const std::string ppm = MakePpm(3, 2);
    // Registers the PPM bytes under id 9001 and type 77. The string is static, so its bytes stay
    // alive after the test returns.
    ResourceTable::Instance().Add(9001, 77, reinterpret_cast<const unsigned char*>(ppm.data()), ppm.size());
    RxImage image(0);
    EXPECT_TRUE(image.LoadResource(9001, 77)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 3);
    // Type 78 is not registered under that id, so the load fails with the resource error.
    EXPECT_FALSE(image.LoadResource(9001, 78));
    EXPECT_STREQ(image.GetLastError(), "Unable to load resource!");
    // Removing the entry leaves the shared table without it for later tests.
    ResourceTable::Instance().Remove(9001, 77);
}

}  // namespace
