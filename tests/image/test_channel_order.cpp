// Turning red-green-blue rows into blue-green-red ones, copying or in place,
// and red, green and blue planes into blue-green-red rows.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/codecs/ChannelOrder.h"
#include "image/codecs/ColourPlanes.h"

namespace {

constexpr uint8_t kGuard = 0xA5;

TEST(ChannelOrder, SwapsTheFirstAndThirdByteOfEveryPixelAndNothingAfter) {
    // Counts below, at and around the sixteen or sixty-four bytes worked on
    // at a time, whichever the processor offers.
    for (size_t count : {0u, 1u, 4u, 5u, 6u, 10u, 11u, 15u, 16u, 20u, 21u, 22u, 42u, 43u, 2000u, 2001u}) {
        std::vector<uint8_t> source(count * 3 + 16, kGuard);
        for (size_t i = 0; i < count * 3; ++i) source[i] = uint8_t(i * 7 + 3);
        std::vector<uint8_t> copied(source.size(), kGuard);
        ChannelOrder::SwapRedAndBlue(source.data(), copied.data(), count);
        std::vector<uint8_t> inPlace = source;
        ChannelOrder::SwapRedAndBlue(inPlace.data(), inPlace.data(), count);
        for (size_t p = 0; p < count; ++p)
            for (size_t c = 0; c < 3; ++c) {
                ASSERT_EQ(copied[p * 3 + c], source[p * 3 + 2 - c]) << count << " pixel " << p;
                ASSERT_EQ(inPlace[p * 3 + c], source[p * 3 + 2 - c]) << count << " pixel " << p << " in place";
            }
        for (size_t i = count * 3; i < source.size(); ++i) {
            ASSERT_EQ(copied[i], kGuard) << count;
            ASSERT_EQ(inPlace[i], kGuard) << count;
        }
    }
}

TEST(ColourPlanes, InterleavesEveryPixelBlueFirstAndNothingAfter) {
    // Counts below, at and around the sixteen pixels worked on at a time.
    for (size_t count : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 2001u}) {
        std::vector<uint8_t> red(count), green(count), blue(count);
        for (size_t x = 0; x < count; ++x) {
            red[x] = uint8_t(x * 3 + 1);
            green[x] = uint8_t(x * 5 + 2);
            blue[x] = uint8_t(x * 11 + 7);
        }
        std::vector<uint8_t> target(count * 3 + 48, kGuard);
        ColourPlanes::InterleaveBgr(red.data(), green.data(), blue.data(), target.data(), count);
        for (size_t x = 0; x < count; ++x) {
            ASSERT_EQ(target[x * 3], blue[x]) << count << " pixel " << x;
            ASSERT_EQ(target[x * 3 + 1], green[x]) << count << " pixel " << x;
            ASSERT_EQ(target[x * 3 + 2], red[x]) << count << " pixel " << x;
        }
        for (size_t i = count * 3; i < target.size(); ++i) ASSERT_EQ(target[i], kGuard) << count;
    }
}

}  // namespace
