#include "image/codecs/BgrToYCbCr420.h"

#include <algorithm>
#include <cstring>

#include "image/codecs/ProcessorFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The library's conversion in 16-bit fixed point: each weight is the
// colour's factor times 65536, rounded. Luma rounds to nearest; chroma adds
// a half less one so that the largest value stays 255.
constexpr int32_t kHalf = 1 << 15;
constexpr int32_t kChromaOffset = (128 << 16) + kHalf - 1;

int Luma(const uint8_t* bgr) { return (19595 * bgr[2] + 38470 * bgr[1] + 7471 * bgr[0] + kHalf) >> 16; }

int BlueChroma(const uint8_t* bgr) { return (-11059 * bgr[2] - 21709 * bgr[1] + 32768 * bgr[0] + kChromaOffset) >> 16; }

int RedChroma(const uint8_t* bgr) { return (32768 * bgr[2] - 27439 * bgr[1] - 5329 * bgr[0] + kChromaOffset) >> 16; }

// The library averages a 2 x 2 block rounding up and down in turn along the
// row, so that the halves do not drift one way.
int ChromaBias(size_t sample) { return (sample & 1) ? 2 : 1; }

#if defined(__x86_64__)
#define PAIR_PASS_TARGET __attribute__((target("avx2")))

// Two 16-bit weights side by side, for the multiply-add of a word pair.
PAIR_PASS_TARGET __m256i WeightPair(int first, int second) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16));
}

// Blue-green and red-green word pairs of four pixels per 128-bit half, the
// pixels starting `offset` bytes into each half.
PAIR_PASS_TARGET __m256i PairMask(int offset, int first) {
    alignas(32) int8_t mask[32];
    for (int half = 0; half < 2; ++half)
        for (int pixel = 0; pixel < 4; ++pixel) {
            int8_t* word = mask + half * 16 + pixel * 4;
            word[0] = int8_t(offset + pixel * 3 + first);
            word[1] = -1;
            word[2] = int8_t(offset + pixel * 3 + 1);
            word[3] = -1;
        }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
}

struct PairPassConstants {
    __m256i blueGreenAt0, redGreenAt0, blueGreenAt4, redGreenAt4;
    __m256i lumaBlueGreen, lumaRedGreen, half;
    // Chroma is computed as offset - (weights . pixel), so that the weight
    // of one half (32768) fits a signed word as -32768.
    __m256i blueBlueGreen, blueRedGreen, redBlueGreen, redRedGreen, chromaOffset;
};

PAIR_PASS_TARGET PairPassConstants MakeConstants() {
    PairPassConstants c;
    c.blueGreenAt0 = PairMask(0, 0);
    c.redGreenAt0 = PairMask(0, 2);
    c.blueGreenAt4 = PairMask(4, 0);
    c.redGreenAt4 = PairMask(4, 2);
    // Green's 38470 does not fit a signed word: split over both pairs.
    c.lumaBlueGreen = WeightPair(7471, 16384);
    c.lumaRedGreen = WeightPair(19595, 38470 - 16384);
    c.half = _mm256_set1_epi32(kHalf);
    c.blueBlueGreen = WeightPair(-32768, 21709);
    c.blueRedGreen = WeightPair(11059, 0);
    c.redBlueGreen = WeightPair(5329, 0);
    c.redRedGreen = WeightPair(-32768, 27439);
    c.chromaOffset = _mm256_set1_epi32(kChromaOffset);
    return c;
}

struct RowWords {
    __m256i luma, blue, red;  // 16 pixels in order, one word each
};

PAIR_PASS_TARGET __m256i Weigh(__m256i blueGreen, __m256i redGreen, __m256i onBlueGreen, __m256i onRedGreen) {
    return _mm256_add_epi32(_mm256_madd_epi16(blueGreen, onBlueGreen), _mm256_madd_epi16(redGreen, onRedGreen));
}

// Luma and chroma of eight pixels whose pairs are given, in 32-bit lanes.
PAIR_PASS_TARGET void ConvertEight(__m256i blueGreen, __m256i redGreen, const PairPassConstants& c, __m256i* luma,
                                   __m256i* blue, __m256i* red) {
    *luma =
        _mm256_srli_epi32(_mm256_add_epi32(Weigh(blueGreen, redGreen, c.lumaBlueGreen, c.lumaRedGreen), c.half), 16);
    *blue = _mm256_srli_epi32(
        _mm256_sub_epi32(c.chromaOffset, Weigh(blueGreen, redGreen, c.blueBlueGreen, c.blueRedGreen)), 16);
    *red = _mm256_srli_epi32(
        _mm256_sub_epi32(c.chromaOffset, Weigh(blueGreen, redGreen, c.redBlueGreen, c.redRedGreen)), 16);
}

// Sixteen pixels of one row (48 bytes). The byte shuffle works within
// 128-bit halves, so each half is loaded with four whole pixels: pixels 0-3
// and 8-11 in one register, 4-7 and 12-15 in the other (from 4 bytes before
// them, which keeps every load inside the 48 bytes); the packs then put the
// sixteen results back in order.
PAIR_PASS_TARGET RowWords ConvertSixteen(const uint8_t* bgr, const PairPassConstants& c) {
    const __m256i low =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 24)), 1);
    const __m256i high =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 8))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 32)), 1);
    __m256i lumaLow, blueLow, redLow, lumaHigh, blueHigh, redHigh;
    ConvertEight(_mm256_shuffle_epi8(low, c.blueGreenAt0), _mm256_shuffle_epi8(low, c.redGreenAt0), c, &lumaLow,
                 &blueLow, &redLow);
    ConvertEight(_mm256_shuffle_epi8(high, c.blueGreenAt4), _mm256_shuffle_epi8(high, c.redGreenAt4), c, &lumaHigh,
                 &blueHigh, &redHigh);
    return {_mm256_packus_epi32(lumaLow, lumaHigh), _mm256_packus_epi32(blueLow, blueHigh),
            _mm256_packus_epi32(redLow, redHigh)};
}

// Each chroma sample from the four per-pixel values of its block, as the
// library's averaging does: words of both rows added with the bias, then
// neighbours summed by the multiply-add; eight samples in 32-bit lanes.
PAIR_PASS_TARGET __m256i AverageBlocks(__m256i top, __m256i bottom) {
    const __m256i bias = _mm256_setr_epi16(1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0);
    const __m256i sum = _mm256_madd_epi16(_mm256_add_epi16(_mm256_add_epi16(top, bottom), bias), _mm256_set1_epi16(1));
    return _mm256_srli_epi32(sum, 2);
}

// Two rows of `width` pixels, sixteen at a step; returns the pixels done.
PAIR_PASS_TARGET size_t ConvertPairVector(const uint8_t* top, const uint8_t* bottom, size_t width, uint8_t* lumaTop,
                                          uint8_t* lumaBottom, uint8_t* blue, uint8_t* red) {
    const PairPassConstants c = MakeConstants();
    const __m256i chromaInOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const RowWords upper = ConvertSixteen(top + 3 * x, c);
        const RowWords lower = ConvertSixteen(bottom + 3 * x, c);
        // Bytes: upper 0-7, lower 0-7 | upper 8-15, lower 8-15; then in order.
        const __m256i luma = _mm256_permute4x64_epi64(_mm256_packus_epi16(upper.luma, lower.luma), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaTop + x), _mm256_castsi256_si128(luma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaBottom + x), _mm256_extracti128_si256(luma, 1));
        // Words: blue 0-3, red 0-3 | blue 4-7, red 4-7; bytes gathered by
        // 4-byte groups into blue 0-7, red 0-7.
        const __m256i words =
            _mm256_packus_epi32(AverageBlocks(upper.blue, lower.blue), AverageBlocks(upper.red, lower.red));
        const __m128i chroma =
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), chromaInOrder));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(blue + x / 2), chroma);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(red + x / 2), _mm_srli_si128(chroma, 8));
    }
    return x;
}

#endif

}  // namespace

bool BgrToYCbCr420::Available() {
#if defined(__x86_64__)
    return ProcessorFeatures::HasAvx2();
#else
    return false;
#endif
}

BgrToYCbCr420::BgrToYCbCr420(size_t width)
    : m_width(width),
      m_chromaWidth((width + 15) / 16 * 8),
      m_lumaWidth(2 * m_chromaWidth) {
    m_samples.resize(kRows * m_lumaWidth + kRows * m_chromaWidth);
    uint8_t* next = m_samples.data();
    for (uint8_t*& row : m_lumaRows) row = next, next += m_lumaWidth;
    for (uint8_t*& row : m_blueRows) row = next, next += m_chromaWidth;
    for (uint8_t*& row : m_redRows) row = next, next += m_chromaWidth;
    m_planeRows[0] = m_lumaRows;
    m_planeRows[1] = m_blueRows;
    m_planeRows[2] = m_redRows;
}

void BgrToYCbCr420::Convert(const uint8_t* const* rows, int count) {
    // A missing last row of a pair repeats the row above it.
    const int pairs = (count + 1) / 2;
    for (int pair = 0; pair < pairs; ++pair)
        ConvertPair(rows[2 * pair], 2 * pair + 1 < count ? rows[2 * pair + 1] : rows[2 * pair], pair);
    for (int pair = pairs; pair < kRows / 2; ++pair) RepeatRow(pair);
}

void BgrToYCbCr420::ConvertPair(const uint8_t* top, const uint8_t* bottom, int pair) {
    uint8_t* lumaTop = m_lumaRows[2 * pair];
    uint8_t* lumaBottom = m_lumaRows[2 * pair + 1];
    uint8_t* blue = m_blueRows[pair];
    uint8_t* red = m_redRows[pair];
    size_t x = 0;
#if defined(__x86_64__)
    if (ProcessorFeatures::HasAvx2()) x = ConvertPairVector(top, bottom, m_width, lumaTop, lumaBottom, blue, red);
#endif
    // The rest one block at a time; past the right edge the last pixel
    // stands in for the missing ones.
    const size_t last = m_width - 1;
    for (; x < m_lumaWidth; x += 2) {
        const uint8_t* pixels[4] = {top + 3 * std::min(x, last), top + 3 * std::min(x + 1, last),
                                    bottom + 3 * std::min(x, last), bottom + 3 * std::min(x + 1, last)};
        lumaTop[x] = uint8_t(Luma(pixels[0]));
        lumaTop[x + 1] = uint8_t(Luma(pixels[1]));
        lumaBottom[x] = uint8_t(Luma(pixels[2]));
        lumaBottom[x + 1] = uint8_t(Luma(pixels[3]));
        int blueSum = ChromaBias(x / 2), redSum = ChromaBias(x / 2);
        for (const uint8_t* pixel : pixels) {
            blueSum += BlueChroma(pixel);
            redSum += RedChroma(pixel);
        }
        blue[x / 2] = uint8_t(blueSum >> 2);
        red[x / 2] = uint8_t(redSum >> 2);
    }
}

// Below the picture the library repeats the last converted row of each plane.
void BgrToYCbCr420::RepeatRow(int pair) {
    std::memcpy(m_lumaRows[2 * pair], m_lumaRows[2 * pair - 1], m_lumaWidth);
    std::memcpy(m_lumaRows[2 * pair + 1], m_lumaRows[2 * pair - 1], m_lumaWidth);
    std::memcpy(m_blueRows[pair], m_blueRows[pair - 1], m_chromaWidth);
    std::memcpy(m_redRows[pair], m_redRows[pair - 1], m_chromaWidth);
}
