#include "image/codecs/TiffLzwStripDecoder.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "image/codecs/ChannelOrder.h"
#include "image/codecs/ProcessorFeatures.h"
#include "image/codecs/TiffFileClient.h"
#include "image/codecs/TiffStripLayout.h"

namespace {

constexpr unsigned kClear = 256, kEnd = 257, kFirstFree = 258, kTableSize = 4096;
constexpr unsigned kNarrowest = 9, kWidest = 12;
// Runs are copied sixteen bytes at a step, so the strip has that much room
// after its end.
constexpr size_t kCopyStep = 16;

// A run of earlier output copied to `to`, which lies at or after its end; the
// steps may write past the run's end, into output still to come. A short
// run's step reads bytes that the step writes, so each step is loaded whole
// before it is stored.
void CopyRun(uint8_t* to, const uint8_t* from, size_t length) {
    for (size_t i = 0; i < length; i += kCopyStep) {
        uint8_t step[kCopyStep];
        std::memcpy(step, from + i, kCopyStep);
        std::memcpy(to + i, step, kCopyStep);
    }
}

// The codes, most significant bit first, held from the top bit of a 64-bit
// word down.
class CodeReader {
public:
    CodeReader(const uint8_t* bytes, size_t count) : m_bytes(bytes), m_count(count) {}
    // The next code of `width` bits, or -1 where the data ends.
    int Next(unsigned width) {
        if (m_held < width) {
            Refill();
            if (m_held < width) return -1;
        }
        const int code = int(m_bits >> (64 - width));
        m_bits <<= width;
        m_held -= width;
        return code;
    }

private:
    // Whole bytes up to the word's bottom: eight at a time where eight
    // remain.
    void Refill() {
        if (m_count - m_at >= 8) {
            uint64_t word;
            std::memcpy(&word, m_bytes + m_at, sizeof(word));
            m_bits |= __builtin_bswap64(word) >> m_held;
            const unsigned taken = (63 - m_held) / 8;
            m_at += taken;
            m_held += 8 * taken;
            return;
        }
        for (; m_held <= 56 && m_at < m_count; m_held += 8) m_bits |= uint64_t(m_bytes[m_at++]) << (56 - m_held);
    }

    const uint8_t* m_bytes;
    size_t m_count;
    size_t m_at = 0;
    uint64_t m_bits = 0;
    unsigned m_held = 0;
};

// Red-green-blue differences from the pixel before summed into blue-green-
// red pixels, from the sums `red`, `green`, `blue` of the pixel before `x`.
void SumPixels(const uint8_t* source, uint8_t* target, uint32_t x, uint32_t width, uint8_t red, uint8_t green,
               uint8_t blue) {
    for (source += 3 * size_t(x), target += 3 * size_t(x); x < width; ++x, source += 3, target += 3) {
        red = uint8_t(red + source[0]);
        green = uint8_t(green + source[1]);
        blue = uint8_t(blue + source[2]);
        target[0] = blue;
        target[1] = green;
        target[2] = red;
    }
}

#if defined(__x86_64__)
// Five pixels at a step, their sixteen bytes summed within the step by
// shifted additions (each byte gains the ones three, six and twelve before
// it), then the last sums of the step before added to all; the sixteenth
// byte, the next step's first, is written as it comes and again by the next
// step, which never reaches past the row. Returns the pixels done.
__attribute__((target("ssse3"))) uint32_t SumFives(const uint8_t* source, uint8_t* target, uint32_t width) {
    const __m128i lastPixel = _mm_setr_epi8(12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12);
    const __m128i blueFirst = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    __m128i carried = _mm_setzero_si128();
    uint32_t x = 0;
    for (; 3 * size_t(x) + 16 <= 3 * size_t(width); x += 5) {
        __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * size_t(x)));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 3));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 6));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 12));
        sums = _mm_add_epi8(sums, _mm_shuffle_epi8(carried, lastPixel));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * size_t(x)), _mm_shuffle_epi8(sums, blueFirst));
        carried = sums;
    }
    if (x > 0) {
        alignas(16) uint8_t last[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(last), carried);
        SumPixels(source, target, x, width, last[12], last[13], last[14]);
    }
    return x;
}

#endif

// One row of differences from the byte before, the first as it is, summed.
void SumDifferences(const uint8_t* source, uint8_t* target, uint32_t width) {
    uint8_t sum = 0;
    for (uint32_t x = 0; x < width; ++x) target[x] = sum = uint8_t(sum + source[x]);
}

// One row of red-green-blue differences from the pixel before, the first
// pixel as it is, summed into blue-green-red pixels.
void SumDifferencesIntoBgr(const uint8_t* source, uint8_t* target, uint32_t width) {
#if defined(__x86_64__)
    if (ProcessorFeatures::HasSsse3() && SumFives(source, target, width) > 0) return;
#endif
    SumPixels(source, target, 0, width, 0, 0, 0);
}

}  // namespace

bool TiffLzwStripDecoder::Takes(TIFF* tif) {
    const TiffStripLayout layout = TiffStripLayout::Of(tif);
    const bool colour = layout.samples == 3 && layout.photometric == PHOTOMETRIC_RGB;
    const bool oneByte = layout.samples == 1 &&
                         (layout.photometric == PHOTOMETRIC_MINISBLACK ||
                          layout.photometric == PHOTOMETRIC_MINISWHITE || layout.photometric == PHOTOMETRIC_PALETTE);
    return layout.compression == COMPRESSION_LZW && layout.PlainByteStrips() && (colour || oneByte) &&
           (layout.predictor == PREDICTOR_NONE || layout.predictor == PREDICTOR_HORIZONTAL);
}

TiffLzwStripDecoder::TiffLzwStripDecoder(TiffFileClient& client) : m_client(client) {
    const TiffStripLayout layout = TiffStripLayout::Of(client.Handle());
    m_differenced = layout.predictor == PREDICTOR_HORIZONTAL;
    m_samples = layout.samples;
}

bool TiffLzwStripDecoder::Decode(uint32_t strip, uint32_t width, uint32_t rows, uint8_t* topRow, ptrdiff_t rowStep) {
    size_t count = 0;
    const uint8_t* codes = m_client.StoredStrip(strip, m_raw, &count);
    const size_t size = size_t(width) * m_samples * rows;
    // Runs are kept by 32-bit offsets.
    if (!codes || size > UINT32_MAX) return false;
    if (m_strip.size() < size + kCopyStep) m_strip.resize(size + kCopyStep);
    if (!DecodeCodes(codes, count, size)) return false;
    StoreRows(width, rows, topRow, rowStep);
    return true;
}

// Code widths grow one code early, as TIFF writers grow them.
bool TiffLzwStripDecoder::DecodeCodes(const uint8_t* codes, size_t count, size_t size) {
    // The old bit order starts with a clear code of its own.
    if (count >= 2 && codes[0] == 0 && (codes[1] & 1)) return false;
    CodeReader reader(codes, count);
    uint8_t* out = m_strip.data();
    unsigned width = kNarrowest, next = kFirstFree;
    size_t at = 0, previousAt = 0, previousLength = 0;  // no previous string after a clear code
    while (at < size) {
        const int code = reader.Next(width);
        if (code < 0 || unsigned(code) == kEnd) return false;
        if (unsigned(code) == kClear) {
            width = kNarrowest;
            next = kFirstFree;
            previousLength = 0;
            continue;
        }
        size_t length = 1;
        if (code < 256) {
            out[at] = uint8_t(code);
        } else if (unsigned(code) < next && previousLength) {
            length = m_length[code];
            if (length > size - at) return false;
            CopyRun(out + at, out + m_offset[code], length);
        } else if (unsigned(code) == next && previousLength) {
            // The string before and its own first byte.
            length = previousLength + 1;
            if (length > size - at) return false;
            CopyRun(out + at, out + previousAt, previousLength);
            out[at + previousLength] = out[previousAt];
        } else {
            return false;
        }
        if (previousLength) {
            if (next == kTableSize) return false;
            m_offset[next] = uint32_t(previousAt);
            m_length[next] = uint16_t(previousLength + 1);
            if (++next == (1u << width) - 1 && width < kWidest) ++width;
        }
        previousAt = at;
        previousLength = length;
        at += length;
    }
    return true;
}

void TiffLzwStripDecoder::StoreRows(uint32_t width, uint32_t rows, uint8_t* topRow, ptrdiff_t rowStep) const {
    const size_t rowBytes = size_t(width) * m_samples;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* source = m_strip.data() + r * rowBytes;
        uint8_t* target = topRow + ptrdiff_t(r) * rowStep;
        if (m_samples == 1 && m_differenced)
            SumDifferences(source, target, width);
        else if (m_samples == 1)
            std::memcpy(target, source, rowBytes);
        else if (m_differenced)
            SumDifferencesIntoBgr(source, target, width);
        else
            ChannelOrder::SwapRedAndBlue(source, target, width);
    }
}
