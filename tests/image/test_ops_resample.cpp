/*
 * Tests Resample in its three modes. Mode 1 is checked as nearest-pixel picking, and mode 3 as
 * area averaging when both sides shrink. The tests cover same-size copies, refused sizes that must
 * leave the picture untouched, flat colours staying flat, exact averages, smooth gradients, kept
 * palettes, writing into a separate destination, and the escape flag.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestImages.h"

namespace {

// Every test that loops over modes runs all three.
const int kModes[] = {1, 2, 3};

TEST(ImageResample, SameSizeCopiesIntoTheDestination) {
    OpsImage image(0);
    MakePattern(image, 6, 4, 8);
    OpsImage copy(0);
    // At the same size, the destination gets an exact copy: pixels, palette and alpha.
    ASSERT_TRUE(image.Resample(6, 4, 2, &copy));
    EXPECT_EQ(PixelValues(copy), PixelValues(image));
    EXPECT_TRUE(SamePalette(copy, image));
    EXPECT_EQ(copy.AlphaGet(5, 3), AlphaAt(5, 3));
    // Without a destination, a same-size call succeeds and the size stays.
    ASSERT_TRUE(image.Resample(6, 4, 1));
    EXPECT_EQ(image.GetWidth(), 6);
}

TEST(ImageResample, RefusesEmptyAndUnallocatableSizes) {
    OpsImage image(0);
    MakePattern(image, 6, 4, 24);
    const std::vector<DWORD> before = PixelValues(image);
    struct Case {
        LONG width, height;
    } cases[] = {{0, 4}, {6, 0}, {-3, 4}, {6, -1}, {100000, 100000}, {2147483647, 2}};
    for (const Case& c : cases) {
        for (int mode : kModes) {
            EXPECT_FALSE(image.Resample(c.width, c.height, mode)) << c.width << "x" << c.height;
            ASSERT_EQ(image.GetWidth(), 6);
            ASSERT_EQ(image.GetHeight(), 4);
            ASSERT_EQ(PixelValues(image), before);
            // A refused call leaves size, pixels and the alpha plane as they were.
            ASSERT_TRUE(image.AlphaIsValid());
        }
    }
}

TEST(ImageResample, NearestHalvingPicksEveryOtherPixelFromTheFirst) {
    for (WORD bpp : {1, 4, 8, 24}) {
        OpsImage original(0);
        MakePattern(original, 12, 8, bpp);
        OpsImage image(original);
        ASSERT_TRUE(image.Resample(6, 4, 1)) << bpp;
        ASSERT_EQ(image.GetBpp(), bpp);
        EXPECT_TRUE(SamePalette(image, original));
        EXPECT_EQ(image.GetTransIndex(), original.GetTransIndex());
        // The resampled picture has no selection plane.
        EXPECT_FALSE(image.SelectionIsValid());
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 6; ++x) {
                // Halving picks even columns and rows: new (x, y) comes from (2x, 2y).
                ASSERT_EQ(PixelValue(image, x, y), PixelValue(original, 2 * x, 2 * y)) << bpp;
                ASSERT_EQ(image.AlphaGet(x, y), AlphaAt(2 * x, 2 * y)) << bpp;
            }
    }
}

TEST(ImageResample, NearestEnlargingRepeatsPixels) {
    OpsImage original(0);
    MakePattern(original, 3, 2, 24);
    OpsImage image(original);
    ASSERT_TRUE(image.Resample(9, 4, 1));
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 9; ++x) ASSERT_EQ(PixelValue(image, x, y), PixelValue(original, x / 3, y / 2));
}

TEST(ImageResample, FlatPicturesStayFlatInEveryMode) {
    struct Case {
        LONG width, height;
    } sizes[] = {{3, 3}, {7, 5}, {25, 19}, {40, 40}, {11, 30}};
    for (BYTE level : {0, 1, 77, 128, 254, 255}) {
        for (int mode : kModes) {
            for (const Case& s : sizes) {
                OpsImage image(0);
                ASSERT_TRUE(image.Create(20, 20, 24));
                image.Clear(level);
                ASSERT_TRUE(image.Resample(s.width, s.height, mode));
                for (LONG y = 0; y < s.height; ++y)
                    for (LONG x = 0; x < s.width; ++x)
                        ASSERT_EQ(PixelValue(image, x, y), DWORD(level) * 0x010101u)
                            << "mode " << mode << " level " << int(level) << " to " << s.width << "x" << s.height
                            << " at " << x << "," << y;
            }
        }
    }
}

TEST(ImageResample, AreaAveragingMeansTheCoveredPixels) {
    // Shrinking a 24-bit picture by two averages each 2 x 2 block.
    OpsImage image(0);
    ASSERT_TRUE(image.Create(4, 2, 24));
    const BYTE levels[2][4] = {{10, 20, 100, 200}, {30, 40, 0, 100}};
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 4; ++x) image.SetPixelColor(x, y, RGB(levels[y][x], 0, 255 - levels[y][x]));
    ASSERT_TRUE(image.Resample(2, 1, 3));
    // Red of the first 2 x 2 block: (10 + 20 + 30 + 40) / 4 = 25. The second block: (100 + 200 + 0
    // + 100) / 4 = 100.
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 25);
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 100);
    // Blue is 255 - red, so (155 + 55 + 255 + 155) / 4 = 155.
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbBlue, 155);

    // A third of a pixel counts a third: 3 -> 2 columns.
    OpsImage thirds(0);
    ASSERT_TRUE(thirds.Create(3, 1, 24));
    thirds.SetPixelColor(0, 0, RGB(0, 0, 0));
    thirds.SetPixelColor(1, 0, RGB(90, 0, 0));
    thirds.SetPixelColor(2, 0, RGB(180, 0, 0));
    ASSERT_TRUE(thirds.Resample(2, 1, 3));
    // Only one dimension shrinks: bilinear at x 0 and 1.5.
    EXPECT_EQ(thirds.GetPixelColor(0, 0).rgbRed, 0);
    // New column 1 maps to old x 1.5, halfway between 90 and 180.
    EXPECT_NEAR(thirds.GetPixelColor(1, 0).rgbRed, 135, 1);

    OpsImage both(0);
    ASSERT_TRUE(both.Create(3, 3, 24));
    for (LONG y = 0; y < 3; ++y) {
        both.SetPixelColor(0, y, RGB(0, 0, 0));
        both.SetPixelColor(1, y, RGB(90, 0, 0));
        both.SetPixelColor(2, y, RGB(180, 0, 0));
    }
    ASSERT_TRUE(both.Resample(2, 2, 3));
    // Column 0 covers 1 + 1/2 old columns: (0 + 45) / 1.5 = 30.
    EXPECT_NEAR(both.GetPixelColor(0, 0).rgbRed, 30, 1);
    // Column 1 covers half of old column 1 and all of column 2: (45 + 180) / 1.5 = 150.
    EXPECT_NEAR(both.GetPixelColor(1, 0).rgbRed, 150, 1);
}

TEST(ImageResample, SmoothModesFollowAGradient) {
    OpsImage original(0);
    ASSERT_TRUE(original.Create(16, 4, 24));
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 16; ++x) original.SetPixelColor(x, y, RGB(BYTE(x * 16), 50, 0));
    for (int mode : {2, 3}) {
        OpsImage image(original);
        ASSERT_TRUE(image.Resample(32, 8, mode));
        int previous = -1;
        // Stops at column 30 so the last columns near the right edge are not checked.
        for (LONG x = 0; x < 30; ++x) {
            const int red = image.GetPixelColor(x, 3).rgbRed;
            EXPECT_GE(red, previous) << "mode " << mode << " at " << x;
            // Red rises 16 per old column; doubled, that is about 8 per new column.
            EXPECT_NEAR(red, x * 8, 16) << "mode " << mode << " at " << x;
            previous = red;
        }
    }
}

TEST(ImageResample, PaletteImagesKeepTheirPalette) {
    for (WORD bpp : {1, 4, 8}) {
        for (int mode : kModes) {
            OpsImage original(0);
            MakePattern(original, 9, 7, bpp);
            OpsImage image(original);
            ASSERT_TRUE(image.Resample(5, 11, mode)) << bpp << " mode " << mode;
            EXPECT_EQ(image.GetBpp(), bpp);
            EXPECT_TRUE(SamePalette(image, original));
            EXPECT_EQ(image.GetTransIndex(), 1);
            // The picture goes from 9 x 7 to 5 x 11, and alpha at (4, 10) comes from (4 x 9 / 5,
            // 10 x 7 / 11) = (7, 6) in every mode.
            EXPECT_EQ(image.AlphaGet(4, 10), AlphaAt(4 * 9 / 5, 10 * 7 / 11)) << bpp << " mode " << mode;
        }
    }
}

TEST(ImageResample, IntoADestinationLeavesTheSource) {
    OpsImage image(0);
    MakePattern(image, 8, 8, 24);
    const std::vector<DWORD> before = PixelValues(image);
    OpsImage target(0);
    ASSERT_TRUE(image.Resample(3, 5, 2, &target));
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(target.GetHeight(), 5);
    // The source keeps its pixels when the result goes into a destination.
    EXPECT_EQ(PixelValues(image), before);
}

TEST(ImageResample, EscapeStopsButStillReplaces) {
    OpsImage image(0);
    MakePattern(image, 8, 8, 24);
    image.SetEscape(1);
    // Escape stops the work early, but the call still succeeds and the picture takes the new size.
    ASSERT_TRUE(image.Resample(16, 16, 1));
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetPixelColor(15, 15).rgbRed, 0);  // never reached
    image.SetEscape(0);
    ASSERT_TRUE(image.Resample(32, 32, 1));
    // Progress is reported per row: for the last of 32 rows that is 100 x 31 / 32 = 96.
    EXPECT_EQ(image.GetProgress(), 100 * 31 / 32);
}

}  // namespace
