#include "image/codecs/ChannelOrder.h"

#include "image/codecs/ProcessorFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// Five pixels at a time with one byte shuffle, out of sixteen bytes whose
// last, the next pixel's first, is written back as it was read and done
// again by the next step; so the pixels can be swapped in place. Each step
// reads its bytes before the previous step writes, as reading bytes that an
// overlapping store has just written stalls. Returns the bytes done.
__attribute__((target("ssse3"))) size_t SwapFives(const uint8_t* source, uint8_t* target, size_t bytes) {
    if (bytes < 16) return 0;
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    size_t at = 0;
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    for (; at + 15 + 16 <= bytes; at += 15) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at + 15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at), _mm_shuffle_epi8(pixels, order));
        pixels = next;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at), _mm_shuffle_epi8(pixels, order));
    return at + 15;
}

// Twenty-one pixels at a time with one byte permutation across 64 bytes, in
// the same overlapping steps: about four times the bytes of a step above.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t SwapTwentyOnes(const uint8_t* source, uint8_t* target,
                                                                             size_t bytes) {
    if (bytes < 64) return 0;
    alignas(64) uint8_t order[64];
    for (int i = 0; i < 63; i += 3) {
        order[i] = uint8_t(i + 2);
        order[i + 1] = uint8_t(i + 1);
        order[i + 2] = uint8_t(i);
    }
    order[63] = 63;
    const __m512i permutation = _mm512_load_si512(order);
    size_t at = 0;
    __m512i pixels = _mm512_loadu_si512(source);
    for (; at + 63 + 64 <= bytes; at += 63) {
        const __m512i next = _mm512_loadu_si512(source + at + 63);
        _mm512_storeu_si512(target + at, _mm512_permutexvar_epi8(permutation, pixels));
        pixels = next;
    }
    _mm512_storeu_si512(target + at, _mm512_permutexvar_epi8(permutation, pixels));
    return at + 63;
}

#endif

}  // namespace

namespace ChannelOrder {

void SwapRedAndBlue(const uint8_t* source, uint8_t* target, size_t count) {
    const size_t bytes = count * 3;
    size_t at = 0;
#if defined(__x86_64__)
    if (ProcessorFeatures::HasAvx512Vbmi())
        at = SwapTwentyOnes(source, target, bytes);
    else if (ProcessorFeatures::HasSsse3())
        at = SwapFives(source, target, bytes);
#endif
    for (; at < bytes; at += 3) {
        const uint8_t blue = source[at];
        target[at] = source[at + 2];
        target[at + 1] = source[at + 1];
        target[at + 2] = blue;
    }
}

}  // namespace ChannelOrder
