/*
 * Tests the command-line image operations. ParseAll hands a list of words to
 * ImageOperations::Parse one option at a time, and Parse reports how many words it consumed. Apply
 * then runs the queued operations on a fresh 6x4 24-bit pattern. The cases check that values are
 * parsed strictly, that operations run in the order given, that 450 degrees matches one exact
 * right turn, and that Apply stops at the first step that fails.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestImages.h"
#include "tools/rximage/ImageOperations.h"

namespace {

// Parses a whole command tail the way rximage does; false on the first
// argument that is wrong or unknown.
bool ParseAll(ImageOperations& operations, std::vector<std::string> words) {
    // The words are taken by value, so these pointers refer to this copy's own buffers, which stay
    // alive until ParseAll returns.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    for (int i = 0; i < int(argv.size());) {
        // Parse sees the whole argument list plus the current index and returns the number of
        // words it used. A result of zero or less is a rejection; this check also keeps the loop
        // from spinning without advancing.
        const int used = operations.Parse(int(argv.size()), argv.data(), i);
        if (used <= 0) return false;
        i += used;
    }
    return true;
}

// Each case gets a fresh ImageOperations, so one rejected case cannot affect the next. A missing
// value, trailing units, a third size field, a wrong count of crop numbers or an unknown option
// such as --quality must all be rejected.
TEST(RximageOperations, ParsesValuesStrictly) {
    struct Case {
        std::vector<std::string> words;
        bool ok;
    } cases[] = {
        {{"--gray", "--flip", "--mirror", "--negative"}, true},
        {{"--rotate", "-12.5"}, true},
        {{"--rotate", "12deg"}, false},
        {{"--rotate", "nan"}, false},
        {{"--rotate"}, false},
        {{"--resample", "30x20"}, true},
        {{"--resample", "30x20:2"}, true},
        {{"--resample", "30x20:4"}, false},
        {{"--resample", "0x20"}, false},
        {{"--resample", "30x"}, false},
        {{"--resample", "30x20x5"}, false},
        {{"--crop", "1,2,3,4"}, true},
        {{"--crop", "1,2,3"}, false},
        {{"--crop", "1,2,3,4,5"}, false},
        {{"--crop", "1,2,3,99999999999"}, false},
        {{"--dither", "1"}, true},
        {{"--dither", "2"}, false},
        {{"--bpp", "24"}, true},
        {{"--bpp", "16"}, false},
        {{"--quality", "50"}, false},  // not an operation
    };
    for (const Case& c : cases) {
        ImageOperations operations;
        EXPECT_EQ(ParseAll(operations, c.words), c.ok) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    }
}

// All sizes start from 6x4. Cropping to 4x2 and then turning gives 2x4. Turning first gives 4x6,
// which is then cropped to 4x2. A later --bpp wins over an earlier one.
TEST(RximageOperations, AppliesInTheOrderGiven) {
    struct Case {
        std::vector<std::string> words;
        LONG width, height;
        WORD bpp;
    } cases[] = {
        {{"--crop", "0,0,4,2", "--rotate", "90"}, 2, 4, 24},
        {{"--rotate", "90", "--crop", "0,0,4,2"}, 4, 2, 24},
        {{"--rotate", "-90"}, 4, 6, 24},
        {{"--rotate", "45"}, 6, 6, 24},
        {{"--resample", "12x8:1", "--gray"}, 12, 8, 8},
        {{"--bpp", "4", "--bpp", "8"}, 6, 4, 8},
        {{"--dither", "0", "--bpp", "24"}, 6, 4, 24},
    };
    for (const Case& c : cases) {
        ImageOperations operations;
        ASSERT_TRUE(ParseAll(operations, c.words)) << c.words[0];
        OpsImage image(0);
        MakePattern(image, 6, 4, 24, false);
        ASSERT_TRUE(operations.Apply(image)) << c.words[0];
        EXPECT_EQ(image.GetWidth(), c.width) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(image.GetHeight(), c.height) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(image.GetBpp(), c.bpp) << c.words[0] << " " << c.words[1];
    }
}

TEST(RximageOperations, QuarterTurnsAreExact) {
    ImageOperations operations;
    // 450 is 360 plus 90, so the result must match a single RotateRight pixel for pixel.
    ASSERT_TRUE(ParseAll(operations, {"--rotate", "450"}));
    OpsImage original(0);
    MakePattern(original, 5, 3, 24, false);
    OpsImage turned(original), reference(original);
    ASSERT_TRUE(operations.Apply(turned));
    ASSERT_TRUE(reference.RotateRight());
    EXPECT_EQ(PixelValues(turned), PixelValues(reference));
}

// A crop from 5,5 to 5,9 on a 6x4 picture fails. Because the depth is still 24 afterwards, --gray
// never ran.
TEST(RximageOperations, StopsAtTheFirstFailure) {
    ImageOperations operations;
    ASSERT_TRUE(ParseAll(operations, {"--crop", "5,5,5,9", "--gray"}));
    OpsImage image(0);
    MakePattern(image, 6, 4, 24, false);
    EXPECT_FALSE(operations.Apply(image));
    EXPECT_EQ(image.GetBpp(), 24);
}

}  // namespace
