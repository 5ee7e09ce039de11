#include "image/codecs/PngRowFilter.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum Filter : BYTE { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Pixel by pixel, with the left pixel kept in registers: read back from the
// row, each byte would wait for the store of the byte before it.
template <unsigned kPixelBytes>
void UndoSubPixels(BYTE* row, size_t bytes) {
    BYTE left[kPixelBytes];
    for (unsigned k = 0; k < kPixelBytes; ++k) left[k] = row[k];
    for (size_t i = kPixelBytes; i + kPixelBytes <= bytes; i += kPixelBytes)
        for (unsigned k = 0; k < kPixelBytes; ++k) left[k] = row[i + k] = BYTE(row[i + k] + left[k]);
}

// Up has no chain from byte to byte: sixteen bytes at a time.
void UndoUp(BYTE* row, const BYTE* prior, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16) {
        __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
    }
#endif
    for (; i < bytes; ++i) row[i] = BYTE(row[i] + prior[i]);
}

template <unsigned kPixelBytes>
void UndoAveragePixels(BYTE* row, const BYTE* prior, size_t bytes) {
    int left[kPixelBytes];
    // With nothing to the left, the estimate is half the byte above.
    for (unsigned k = 0; k < kPixelBytes; ++k) left[k] = row[k] = BYTE(row[k] + (prior[k] >> 1));
    for (size_t i = kPixelBytes; i + kPixelBytes <= bytes; i += kPixelBytes)
        for (unsigned k = 0; k < kPixelBytes; ++k)
            left[k] = row[i + k] = BYTE(row[i + k] + ((left[k] + prior[i + k]) >> 1));
}

// Without branches: the choice follows the picture, which the processor
// cannot predict on detailed images.
inline int PaethPredictor(int left, int above, int aboveLeft) {
    const int toLeft = std::abs(above - aboveLeft);  // distance of the estimate to `left`
    const int toAbove = std::abs(left - aboveLeft);
    const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
    const int nearer = toAbove <= toAboveLeft ? above : aboveLeft;
    return toLeft <= toAbove && toLeft <= toAboveLeft ? left : nearer;
}

template <unsigned kPixelBytes>
void UndoPaethPixels(BYTE* row, const BYTE* prior, size_t bytes) {
    int left[kPixelBytes];
    // With nothing to the left, the estimate is the byte above.
    for (unsigned k = 0; k < kPixelBytes; ++k) left[k] = row[k] = BYTE(row[k] + prior[k]);
    for (size_t i = kPixelBytes; i + kPixelBytes <= bytes; i += kPixelBytes)
        for (unsigned k = 0; k < kPixelBytes; ++k)
            left[k] = row[i + k] = BYTE(row[i + k] + PaethPredictor(left[k], prior[i + k], prior[i + k - kPixelBytes]));
}

template <unsigned kPixelBytes>
void UnfilterPixels(BYTE filter, BYTE* row, const BYTE* prior, size_t bytes) {
    switch (filter) {
        case kSub: UndoSubPixels<kPixelBytes>(row, bytes); break;
        case kUp: UndoUp(row, prior, bytes); break;
        case kAverage: UndoAveragePixels<kPixelBytes>(row, prior, bytes); break;
        case kPaeth: UndoPaethPixels<kPixelBytes>(row, prior, bytes); break;
        default: break;
    }
}

}  // namespace

namespace PngRowFilter {

void Unfilter(BYTE filter, BYTE* row, const BYTE* prior, size_t bytes, unsigned pixelBytes) {
    if (pixelBytes == 3)
        UnfilterPixels<3>(filter, row, prior, bytes);
    else
        UnfilterPixels<1>(filter, row, prior, bytes);
}

}  // namespace PngRowFilter
