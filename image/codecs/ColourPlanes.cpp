#include "image/codecs/ColourPlanes.h"

#include "image/codecs/ProcessorFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// The byte shuffles that spread sixteen bytes of one plane over 48 bytes of
// blue-green-red pixels: masks[block][channel] takes the plane of `channel`
// (blue first) to the output bytes 16 * block .. 16 * block + 15, and zero
// to the bytes of the other channels.
struct SpreadMasks {
    alignas(16) uint8_t masks[3][3][16];
    SpreadMasks() {
        for (int block = 0; block < 3; ++block)
            for (int channel = 0; channel < 3; ++channel)
                for (int i = 0; i < 16; ++i) {
                    const int byte = 16 * block + i;
                    masks[block][channel][i] = byte % 3 == channel ? uint8_t(byte / 3) : 0x80;
                }
    }
};

// Sixteen pixels at a step; returns the pixels done.
__attribute__((target("ssse3"))) size_t InterleaveSixteens(const uint8_t* red, const uint8_t* green,
                                                           const uint8_t* blue, uint8_t* target, size_t count) {
    static const SpreadMasks spread;
    __m128i masks[3][3];
    for (int block = 0; block < 3; ++block)
        for (int channel = 0; channel < 3; ++channel)
            masks[block][channel] = _mm_load_si128(reinterpret_cast<const __m128i*>(spread.masks[block][channel]));
    size_t x = 0;
    for (; x + 16 <= count; x += 16, target += 48) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x));
        for (int block = 0; block < 3; ++block) {
            const __m128i bytes =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, masks[block][0]), _mm_shuffle_epi8(g, masks[block][1])),
                             _mm_shuffle_epi8(r, masks[block][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16 * block), bytes);
        }
    }
    return x;
}

#endif

}  // namespace

namespace ColourPlanes {

void InterleaveBgr(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* target, size_t count) {
    size_t x = 0;
#if defined(__x86_64__)
    if (ProcessorFeatures::HasSsse3()) x = InterleaveSixteens(red, green, blue, target, count);
#endif
    for (target += 3 * x; x < count; ++x, target += 3) {
        target[0] = blue[x];
        target[1] = green[x];
        target[2] = red[x];
    }
}

}  // namespace ColourPlanes
