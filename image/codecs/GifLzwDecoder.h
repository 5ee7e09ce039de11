#pragma once

#include <cstddef>
#include <cstdint>

class RxByteReader;

// The variable-m_length LZW decoder of GIF image data. Reads the data
// sub-blocks that follow the minimum code size byte; codes start one bit wider
// than the minimum size and widen up to 12 bits. A code that is neither in the
// table nor the next one to be added stops the decoding (CodeOutOfRange).
class GifLzwDecoder {
public:
    // m_minCodeSize must lie between 2 and 9.
    GifLzwDecoder(RxByteReader& in, int minCodeSize);

    // Decodes up to count pixels into out; returns how many were produced
    // before the end code, the end of the data or a code out of range.
    size_t Decode(uint8_t* out, size_t count);
    bool CodeOutOfRange() const { return m_codeOutOfRange; }
    // Skips what is left of the data, up to and including the terminator.
    void SkipRest();

private:
    static constexpr int kMaxCodes = 4096;

    void init_exp();
    int get_byte();
    int get_next_code();
    size_t out_line(int code, uint8_t* out, size_t produced, size_t count);

    RxByteReader& m_in;
    int m_minCodeSize;
    int m_clearCode, m_endCode;
    int m_codeSize = 0;
    int m_nextCode = 0;
    int m_previous = -1;
    uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
    int m_blockLeft = 0;
    bool m_dataEnded = false;
    bool m_codeOutOfRange = false;

    uint16_t m_prefix[kMaxCodes];
    uint8_t m_suffix[kMaxCodes];
    uint8_t m_firstByte[kMaxCodes];
    uint16_t m_length[kMaxCodes];
};
