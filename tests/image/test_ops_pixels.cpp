/*
 * Tests the pixel-level members of OpsImage: reads outside the picture, the alpha byte in pixel
 * colours, nearest palette lookup and when its cached answer is dropped, the standard and blended
 * palettes, index swapping, the greyscale check, building from ARGB bytes, RGB/BGR and bitfield
 * conversion, colour comparison and the B-spline kernel. Each test builds its own images with the
 * OpsTestImages.h helpers (MakePattern, TestPaletteColor, AlphaAt, PixelValues), so no state is
 * shared between tests. Colours are RGBQUAD literals in blue, green, red, reserved order, or
 * COLORREFs from RGB(r, g, b).
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestImages.h"

namespace {

// Compares all four bytes, the reserved one too, so a difference in alpha makes two colours
// unequal.
bool SameColor(RGBQUAD a, RGBQUAD b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue && a.rgbReserved == b.rgbReserved;
}

TEST(ImagePixels, OutsideReadsFollowTransparencyOrTheFirstPixel) {
    OpsImage indexed(0);
    MakePattern(indexed, 5, 3, 8, false);
    // With no transparent index set, a read left of the picture gives index 0.
    EXPECT_EQ(indexed.GetPixelIndex(-1, 0), 0);
    indexed.SetTransIndex(7);
    // Once index 7 is transparent, a read past the right edge (width 5) returns 7 instead.
    EXPECT_EQ(indexed.GetPixelIndex(5, 0), 7);
    // Row 3 is outside a picture of height 3, so the colour is that of palette entry 7.
    EXPECT_TRUE(SameColor(indexed.GetPixelColor(0, 3), TestPaletteColor(7)));
    indexed.SetTransIndex(-1);
    // After the transparent index is cleared with -1, an outside read copies the colour of pixel
    // (0, 0).
    EXPECT_TRUE(SameColor(indexed.GetPixelColor(-4, 9), indexed.GetPixelColor(0, 0)));

    OpsImage colour(0);
    MakePattern(colour, 5, 3, 24, false);
    // A 24-bit picture has no indices, and GetPixelIndex gives 0 for it.
    EXPECT_EQ(colour.GetPixelIndex(1, 1), 0);
    const RGBQUAD key{1, 2, 3, 0};
    colour.SetTransColor(key);
    // A transparent colour alone does not change outside reads: they still copy pixel (0, 0).
    EXPECT_TRUE(SameColor(colour.GetPixelColor(-1, -1), colour.GetPixelColor(0, 0)));
    colour.SetTransIndex(0);
    // With the transparent index also set, even to 0, an outside read returns the transparent
    // colour.
    EXPECT_TRUE(SameColor(colour.GetPixelColor(-1, -1), key));

    OpsImage empty(0);
    empty.SetTransColor(key);
    // A picture with no pixels returns the transparent colour even at (0, 0).
    EXPECT_TRUE(SameColor(empty.GetPixelColor(0, 0), key));
}

TEST(ImagePixels, AlphaPlaneFillsTheReservedByte) {
    OpsImage image(0);
    MakePattern(image, 4, 2, 24);
    // MakePattern's default gives the picture an alpha plane, and GetPixelColor copies that
    // plane's value into rgbReserved.
    EXPECT_EQ(image.GetPixelColor(3, 1).rgbReserved, AlphaAt(3, 1));
    // With the last argument true, the reserved byte 66 is written into the alpha plane.
    image.SetPixelColor(2, 0, RGBQUAD{9, 8, 7, 66}, true);
    EXPECT_EQ(image.AlphaGet(2, 0), 66);
    image.SetPixelColor(1, 0, RGBQUAD{9, 8, 7, 99}, false);
    // With false, the alpha plane keeps the value MakePattern gave it, and the 99 is dropped.
    EXPECT_EQ(image.AlphaGet(1, 0), AlphaAt(1, 0));
}

TEST(ImagePixels, NearestIndexTakesTheFirstExactEntryAndCachesIt) {
    OpsImage image(0);
    ASSERT_TRUE(image.Create(2, 2, 4));
    // Entry i gets red i x 16, so red 32 sits at entry 2 and red 240 at entry 15.
    for (BYTE i = 0; i < 16; ++i) image.SetPaletteColor(i, BYTE(i * 16), 0, 0);
    image.SetPaletteColor(9, 32, 0, 0);  // a second entry of index 2's colour
    const RGBQUAD red32{0, 0, 32, 0};
    // Both 2 and 9 match red 32 exactly; the lower index wins.
    EXPECT_EQ(image.GetNearestIndex(red32), 2);
    // No entry holds 250; 240 at entry 15 is the closest, 10 away.
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{0, 0, 250, 0}), 15);
    // Red 39 is 7 from entries 2 and 9 alike and 9 from entry 3 (48); the tie goes to the lower
    // index, 2.
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD{0, 0, 39, 0}), 2);  // ties go to the first entry

    // A change behind the palette members' back is not seen: the answer
    // comes from the cache.
    EXPECT_EQ(image.GetNearestIndex(red32), 2);
    // Writing through the pointer from GetPalette changes entry 2 without dropping the cached
    // answer.
    image.GetPalette()[2].rgbRed = 200;
    // Still 2, although entry 2 is now red 200: the answer comes from the cache.
    EXPECT_EQ(image.GetNearestIndex(red32), 2);
    // Any SetPaletteColor call drops the cache, even on an unrelated entry, so the next lookup
    // rescans and finds red 32 first at entry 9.
    image.SetPaletteColor(5, 80, 0, 0);
    EXPECT_EQ(image.GetNearestIndex(red32), 9);
}

// The first entry at the smallest distance, found without the image's cache.
BYTE ScanNearest(RxImage& image, RGBQUAD c) {
    int best = 1 << 30;
    BYTE bestIndex = 0;
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
        const RGBQUAD e = image.GetPaletteColor(BYTE(i));
        const int db = e.rgbBlue - c.rgbBlue, dg = e.rgbGreen - c.rgbGreen, dr = e.rgbRed - c.rgbRed;
        const int d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            bestIndex = BYTE(i);
        }
    }
    return bestIndex;
}

// Each palette-changing member is run on a fresh image at 1, 4 and 8 bits, after a first lookup
// has cached entry 0 for the probe. The lookup afterwards must agree with a full scan, which only
// happens if the change dropped the cache.
TEST(ImagePixels, EveryPaletteChangeDropsTheCachedLookup) {
    const RGBQUAD probe{128, 128, 128, 0};  // mid grey, first at entry 0
    // Entry 1 gets the probe colour and entry 0 turns black, so the probe's nearest entry moves
    // from 0 to 1.
    const RGBQUAD swapped[2] = {RGBQUAD{0, 0, 0, 0}, probe};
    const BYTE reds[2] = {0, 128}, greens[2] = {0, 128}, blues[2] = {0, 128};
    const RxImage::RgbTriple triples[2] = {{0, 0, 0}, {128, 128, 128}};
    const std::vector<std::pair<std::string, std::function<void(RxImage&)>>> changes = {
        {"SetPaletteColor rgb", [](RxImage& i) { i.SetPaletteColor(0, 0, 0, 0); }},
        {"SetPaletteColor quad", [](RxImage& i) { i.SetPaletteColor(0, RGBQUAD{}); }},
        {"SetPaletteColor COLORREF", [](RxImage& i) { i.SetPaletteColor(0, COLORREF(0)); }},
        {"SetPalette quads", [&](RxImage& i) { i.SetPalette(swapped, 2); }},
        {"SetPalette arrays", [&](RxImage& i) { i.SetPalette(reds, greens, blues, 2); }},
        {"SetPalette triples", [&](RxImage& i) { i.SetPalette(triples, 2); }},
        {"SwapIndex", [](RxImage& i) { i.SwapIndex(0, 1); }},
        {"SetGrayPalette", [](RxImage& i) { i.SetGrayPalette(); }},
        {"SetStdPalette", [](RxImage& i) { i.SetStdPalette(); }},
        {"BlendPalette", [](RxImage& i) { i.BlendPalette(RGB(255, 255, 255), 50); }},
    };
    for (const auto& change : changes) {
        int moved = 0;  // depths where the change moves the answer away from 0
        for (WORD bpp : {1, 4, 8}) {
            OpsImage image(0);
            ASSERT_TRUE(image.Create(2, 1, bpp));
            // Every entry but 0 and 1 gets a colour far from the probe, so a change that leaves
            // the two entries alone cannot move the answer by accident.
            for (DWORD i = 0; i < image.GetNumColors(); ++i) image.SetPaletteColor(BYTE(i), RGBQUAD{250, 5, 5, 0});
            image.SetPaletteColor(0, probe);
            image.SetPaletteColor(1, RGBQUAD{1, 1, 1, 0});
            // This lookup fills the cache with entry 0 before the change is made.
            ASSERT_EQ(image.GetNearestIndex(probe), 0);
            change.second(image);
            const BYTE expected = ScanNearest(image, probe);
            // Counts the depths where the right answer is no longer 0. A stale cache would still
            // answer 0, so only those depths catch one.
            moved += expected != 0;
            EXPECT_EQ(image.GetNearestIndex(probe), expected) << change.first << " at " << bpp << " bits";
        }
        // A change that never moves the answer away from 0 at any depth could pass with a stale
        // cache. This check makes sure each change really tests it.
        EXPECT_GT(moved, 0) << change.first << " does not test the cache";
    }
}

TEST(ImagePixels, StandardPalettes) {
    OpsImage sixteen(0);
    ASSERT_TRUE(sixteen.Create(1, 1, 4));
    sixteen.SetStdPalette();
    // The expected 16-colour palette, as red, green and blue per entry.
    const BYTE expected16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (BYTE i = 0; i < 16; ++i) {
        const RGBQUAD c = sixteen.GetPaletteColor(i);
        EXPECT_EQ(c.rgbRed, expected16[i][0]) << int(i);
        EXPECT_EQ(c.rgbGreen, expected16[i][1]) << int(i);
        EXPECT_EQ(c.rgbBlue, expected16[i][2]) << int(i);
    }

    OpsImage full(0);
    ASSERT_TRUE(full.Create(1, 1, 8));
    full.SetStdPalette();
    auto rgb = [&full](int i) {
        const RGBQUAD c = full.GetPaletteColor(BYTE(i));
        return std::vector<int>{c.rgbRed, c.rgbGreen, c.rgbBlue};
    };
    // The 256-colour palette starts with the same 8 entries as the 16-colour one.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rgb(i), (std::vector<int>{expected16[i][0], expected16[i][1], expected16[i][2]}));
    EXPECT_EQ(rgb(8), (std::vector<int>{192, 220, 192}));
    EXPECT_EQ(rgb(9), (std::vector<int>{166, 202, 240}));
    EXPECT_EQ(rgb(246), (std::vector<int>{255, 251, 240}));
    EXPECT_EQ(rgb(247), (std::vector<int>{160, 160, 164}));
    EXPECT_EQ(rgb(248), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(rgb(255), (std::vector<int>{255, 255, 255}));
    // Entries 226 to 245 are greys falling by 12 per entry: 226 is 242 and 245 is 242 - 19 x 12 =
    // 14.
    for (int i = 226; i <= 245; ++i) {
        const int level = 242 - (i - 226) * 12;
        EXPECT_EQ(rgb(i), (std::vector<int>{level, level, level})) << i;
    }
    // Entries 10 to 225 are ramps from light to dark: brightness falls
    // within each run of one hue.
    int rampStarts = 0;
    // A new ramp starts wherever brightness (r + g + b) rises above that of the entry before it.
    // Entry 10 always counts as a start.
    for (int i = 10; i < 226; ++i) {
        const auto c = rgb(i), previous = rgb(i - 1);
        const int sum = c[0] + c[1] + c[2], previousSum = previous[0] + previous[1] + previous[2];
        if (i == 10 || sum > previousSum) ++rampStarts;
    }
    EXPECT_EQ(rampStarts, 6);

    OpsImage colour(0);
    ASSERT_TRUE(colour.Create(1, 1, 24));
    colour.SetStdPalette();  // nothing to set, nothing to break
    // A 24-bit picture has no palette, so GetPalette returns null.
    EXPECT_EQ(colour.GetPalette(), nullptr);
}

TEST(ImagePixels, BlendPaletteMixesByPercentCutAt100) {
    struct Case {
        LONG percent;
        BYTE red;
    } cases[] = {{0, 100}, {50, 150}, {100, 200}, {250, 200}, {-20, 100}};
    for (const Case& c : cases) {
        OpsImage image(0);
        ASSERT_TRUE(image.Create(1, 1, 1));
        // Red 100, green 0, blue 40. At 50 percent towards green 100 and blue 0, green becomes 50
        // and blue becomes 20.
        image.SetPaletteColor(0, 100, 0, 40);
        image.BlendPalette(RGB(200, 100, 0), c.percent);
        EXPECT_EQ(image.GetPaletteColor(0).rgbRed, c.red) << c.percent;
    }
    OpsImage image(0);
    ASSERT_TRUE(image.Create(1, 1, 1));
    image.SetPaletteColor(0, 100, 0, 40);
    image.BlendPalette(RGB(200, 100, 0), 50);
    EXPECT_EQ(image.GetPaletteColor(0).rgbGreen, 50);
    EXPECT_EQ(image.GetPaletteColor(0).rgbBlue, 20);
}

TEST(ImagePixels, SwapIndexExchangesEntriesPixelsAndTransparency) {
    for (WORD bpp : {1, 4, 8}) {
        OpsImage image(0);
        MakePattern(image, 7, 3, bpp, false);
        image.SetTransIndex(0);
        const std::vector<DWORD> before = PixelValues(image);
        image.SwapIndex(0, 1);
        const std::vector<DWORD> after = PixelValues(image);
        for (size_t i = 0; i < before.size(); ++i) {
            // After the swap, pixels that held 0 hold 1, pixels that held 1 hold 0, and all other
            // values stay.
            const DWORD expected = before[i] == 0 ? 1 : before[i] == 1 ? 0 : before[i];
            ASSERT_EQ(after[i], expected) << bpp << " pixel " << i;
        }
        EXPECT_EQ(image.GetPaletteColor(0).rgbBlue, TestPaletteColor(1).rgbBlue) << bpp;
        EXPECT_EQ(image.GetPaletteColor(1).rgbBlue, TestPaletteColor(0).rgbBlue) << bpp;
        // The transparent index follows the swap from 0 to 1.
        EXPECT_EQ(image.GetTransIndex(), 1) << bpp;
    }
}

TEST(ImagePixels, IsGrayScaleNeedsEveryEntryEqualToItsIndex) {
    OpsImage grey(0);
    ASSERT_TRUE(grey.Create(1, 1, 8));
    grey.SetGrayPalette();
    EXPECT_TRUE(grey.IsGrayScale());
    // Entry 77 gets blue 78, so it no longer equals (77, 77, 77).
    grey.SetPaletteColor(77, 77, 77, 78);
    EXPECT_FALSE(grey.IsGrayScale());

    OpsImage blackWhite(0);
    ASSERT_TRUE(blackWhite.Create(1, 1, 1));
    blackWhite.SetGrayPalette();
    // A 1-bit grey palette holds 0 and 255. Entry 1 is not (1, 1, 1), so the picture is not
    // counted as greyscale.
    EXPECT_FALSE(blackWhite.IsGrayScale());  // entry 1 is 255, not 1

    OpsImage colour(0);
    ASSERT_TRUE(colour.Create(1, 1, 24));
    EXPECT_FALSE(colour.IsGrayScale());
}

TEST(ImagePixels, CreateFromArgbTakesTheTopRowFirst) {
    // Four bytes per pixel. The test reads them as blue, green, red, alpha, with the top row
    // first.
    const BYTE argb[] = {
        1,  2,  3,  10, 4,  5,  6,  20, 7,  8,  9,  30,  // top row
        11, 12, 13, 40, 14, 15, 16, 50, 17, 18, 19, 60,  // bottom row
    };
    OpsImage image(0);
    ASSERT_TRUE(image.CreateFromARGB(3, 2, argb));
    EXPECT_EQ(image.GetBpp(), 24);
    ASSERT_TRUE(image.AlphaIsValid());
    // Rows are stored bottom-up, so the top row given first lands at y = 1 in a picture of height
    // 2.
    const RGBQUAD topLeft = image.GetPixelColor(0, 1);
    EXPECT_EQ(topLeft.rgbBlue, 1);
    EXPECT_EQ(topLeft.rgbRed, 3);
    EXPECT_EQ(topLeft.rgbReserved, 10);
    const RGBQUAD bottomRight = image.GetPixelColor(2, 0);
    EXPECT_EQ(bottomRight.rgbBlue, 17);
    EXPECT_EQ(bottomRight.rgbReserved, 60);
    // A null source makes the call fail.
    EXPECT_FALSE(image.CreateFromARGB(3, 2, nullptr));
}

TEST(ImagePixels, RgbToBgrSwapsWithinOneRowOnly) {
    OpsImage image(0);
    // Three bytes per pixel for two pixels is 6 bytes, padded to an 8-byte row.
    ASSERT_TRUE(image.Create(2, 1, 24));  // rows of 8 bytes
    BYTE buffer[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    image.RGBtoBGR(buffer, 12);
    // Only the two pixels of the first row are swapped: 1,2,3 becomes 3,2,1 and 4,5,6 becomes
    // 6,5,4. The padding and everything after it stay as they were.
    const BYTE expected[12] = {3, 2, 1, 6, 5, 4, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 12), std::vector<BYTE>(expected, expected + 12));

    OpsImage indexed(0);
    ASSERT_TRUE(indexed.Create(8, 1, 8));
    BYTE untouched[3] = {1, 2, 3};
    // A palette image has no RGB order to swap, so the buffer stays as it is.
    indexed.RGBtoBGR(untouched, 3);
    EXPECT_EQ(untouched[0], 1);
}

TEST(ImagePixels, BitfieldsBecomeTrueColourInPlace) {
    struct Case {
        const char* name;
        WORD red, green, blue;
        WORD value;
        BYTE r, g, b;
    } cases[] = {
        {"5-5-5", 0x7C00, 0x03E0, 0x001F, WORD(0x1F << 10 | 0x10 << 5 | 0x01), 0xF8, 0x80, 0x08},
        {"5-6-5", 0xF800, 0x07E0, 0x001F, WORD(0x01 << 11 | 0x3F << 5 | 0x1F), 0x08, 0xFC, 0xF8},
    };
    for (const Case& c : cases) {
        OpsImage image(0);
        ASSERT_TRUE(image.Create(3, 2, 24));
        // The 16-bit rows sit at the start of the image's own buffer.
        BYTE* bits = image.GetBits();
        // Three 2-byte pixels make 6 bytes, rounded up to a multiple of 4: 8 bytes per row.
        const size_t sourceRow = 8;  // (3 + 1) / 2 * 4
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const WORD w = c.value;
                // Little-endian: the low byte of each 16-bit value comes first.
                bits[y * sourceRow + 2 * x] = BYTE(w);
                bits[y * sourceRow + 2 * x + 1] = BYTE(w >> 8);
            }
        // The source is the image's own buffer, so the conversion has to work in place.
        image.Bitfield2RGB(bits, c.red, c.green, c.blue, 16);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const RGBQUAD p = image.GetPixelColor(x, y);
                EXPECT_EQ(p.rgbRed, c.r) << c.name;
                EXPECT_EQ(p.rgbGreen, c.g) << c.name;
                EXPECT_EQ(p.rgbBlue, c.b) << c.name;
            }
    }

    OpsImage image(0);
    ASSERT_TRUE(image.Create(3, 2, 24));
    std::vector<BYTE> source(3 * 2 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = BYTE(i);
    // Zero masks with 32 bits: each 4-byte source pixel is read as blue, green, red and a fourth
    // byte. Pixel (2, 1) is pixel 5, which starts at byte 20, so it gets blue 20, green 21 and red
    // 22.
    image.Bitfield2RGB(source.data(), 0, 0, 0, 32);
    const RGBQUAD last = image.GetPixelColor(2, 1);
    EXPECT_EQ(last.rgbBlue, 20);
    EXPECT_EQ(last.rgbGreen, 21);
    EXPECT_EQ(last.rgbRed, 22);
}

TEST(ImagePixels, BitfieldsInPlaceKeepEveryPixel) {
    // Distinct 5-5-5 values over several rows, converted inside the
    // image's own buffer: an early write must not spoil a later read.
    const LONG width = 5, height = 4;
    OpsImage image(0);
    ASSERT_TRUE(image.Create(width, height, 24));
    BYTE* bits = image.GetBits();
    // (5 + 1) / 2 x 4 = 12 bytes, which covers the 10 bytes of five 16-bit pixels.
    const size_t sourceRow = size_t((width + 1) / 2) * 4;
    // Red is x + 1, green is y + 1 and blue is x + y. The largest blue is 7, still within 5 bits,
    // and every pixel gets a different value.
    auto value = [](LONG x, LONG y) { return WORD((x + 1) << 10 | (y + 1) << 5 | (x + y)); };
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            bits[y * sourceRow + 2 * x] = BYTE(value(x, y));
            bits[y * sourceRow + 2 * x + 1] = BYTE(value(x, y) >> 8);
        }
    image.Bitfield2RGB(bits, 0x7C00, 0x03E0, 0x001F, 16);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            const RGBQUAD p = image.GetPixelColor(x, y);
            // Each 5-bit field is widened with << 3: red x + 1 becomes (x + 1) x 8.
            EXPECT_EQ(p.rgbRed, (x + 1) << 3) << x << "," << y;
            EXPECT_EQ(p.rgbGreen, (y + 1) << 3) << x << "," << y;
            EXPECT_EQ(p.rgbBlue, (x + y) << 3) << x << "," << y;
        }
}

TEST(ImagePixels, CompareColorsAndSplineKernel) {
    const RGBQUAD dark{0, 0, 10, 0}, light{0, 0, 200, 0};
    // A colour with less red sorts before one with more.
    EXPECT_LT(OpsImage::CompareColors(&dark, &light), 0);
    EXPECT_EQ(OpsImage::CompareColors(&light, &light), 0);

    OpsImage image(0);
    // Kernel values at 0 and at plus or minus 1 are 4/6 and 1/6. From a distance of 2 on, the
    // kernel is 0.
    EXPECT_NEAR(image.b3spline(0.0f), 4.0f / 6.0f, 1e-6);
    EXPECT_NEAR(image.b3spline(1.0f), 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(image.b3spline(-1.0f), 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(image.b3spline(2.0f), 0.0f, 1e-6);
    EXPECT_NEAR(image.b3spline(-2.5f), 0.0f, 1e-6);
    for (float f : {0.0f, 0.25f, 0.5f, 0.9f}) {
        float sum = 0;
        // Four taps at offsets -1 to 2 from any fraction f must add up to 1, so smoothing with
        // them keeps overall brightness.
        for (int m = -1; m <= 2; ++m) sum += image.b3spline(float(m) - f);
        EXPECT_NEAR(sum, 1.0f, 1e-5) << f;
    }
}

}  // namespace
