/*
 * Decodes GIF LZW data into pixel indices, reading the data sub-blocks through the byte reader.
 * Decode takes codes from get_next_code, which pulls bytes from get_byte across sub-block
 * boundaries, and out_line writes each code's string from back to front by following prefix links.
 * The table, bit buffer and sub-block count persist between Decode calls, so one picture can be
 * decoded over several calls. A clear code restarts the table through init_exp; the end code, the
 * end of the data or a code out of range stops decoding.
 */
#include "image/codecs/GifLzwDecoder.h"

#include "image/codecs/RxByteReader.h"

GifLzwDecoder::GifLzwDecoder(RxByteReader& in, int minCodeSize)
    : m_in(in),
      m_minCodeSize(minCodeSize),
      m_clearCode(1 << m_minCodeSize),
      m_endCode(m_clearCode + 1) {
    // Codes below the clear code are single-byte roots that stand for themselves, each of length
    // 1.
    for (int i = 0; i < m_clearCode; ++i) {
        m_prefix[i] = 0;
        m_suffix[i] = uint8_t(i);
        m_firstByte[i] = uint8_t(i);
        m_length[i] = 1;
    }
    init_exp();
}

// Back to the start of a table: after the clear code.
void GifLzwDecoder::init_exp() {
    m_codeSize = m_minCodeSize + 1;
    m_nextCode = m_clearCode + 2;
    m_previous = -1;
}

// Next data byte from the sub-blocks, -1 when the data ended.
int GifLzwDecoder::get_byte() {
    if (m_dataEnded) return -1;
    if (m_blockLeft == 0) {
        int size = m_in.GetByte();
        // A size of zero is the terminator block and a negative one a failed read; either ends the
        // data for good.
        if (size <= 0) {
            m_dataEnded = true;
            return -1;
        }
        m_blockLeft = size;
    }
    int c = m_in.GetByte();
    if (c < 0) {
        m_dataEnded = true;
        return -1;
    }
    --m_blockLeft;
    return c;
}

int GifLzwDecoder::get_next_code() {
    while (m_bitCount < m_codeSize) {
        int c = get_byte();
        if (c < 0) return -1;
        // Bits are packed least significant first: with a 3-bit code and the byte 0xAC, the first
        // code is 4 and five bits stay buffered.
        m_bitBuffer |= uint32_t(c) << m_bitCount;
        m_bitCount += 8;
    }
    int code = int(m_bitBuffer & ((1u << m_codeSize) - 1));
    m_bitBuffer >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

// Writes the string of code at out[produced]; a string that would pass the
// end of the picture is cut. Returns the string's full m_length.
size_t GifLzwDecoder::out_line(int code, uint8_t* out, size_t produced, size_t count) {
    size_t n = m_length[code];
    size_t last = produced + n - 1;
    // Positions at or past count are skipped but still counted, so produced can pass count; Decode
    // clamps its result.
    while (code >= m_clearCode) {
        if (last < count) out[last] = m_suffix[code];
        --last;
        code = m_prefix[code];
    }
    if (last < count) out[last] = uint8_t(code);
    return n;
}

size_t GifLzwDecoder::Decode(uint8_t* out, size_t count) {
    size_t produced = 0;
    while (produced < count) {
        int code = get_next_code();
        if (code < 0) break;
        if (code == m_clearCode) {
            init_exp();
            continue;
        }
        if (code == m_endCode) {
            // Nothing may follow the end code but the terminator.
            SkipRest();
            break;
        }
        // The first code after a clear has no predecessor and adds no entry; a non-root code here
        // is taken as 0.
        if (m_previous < 0) {
            if (code >= m_clearCode) code = 0;
            out[produced++] = uint8_t(code);
            m_previous = code;
            continue;
        }
        uint8_t first;
        if (code < m_nextCode) {
            first = m_firstByte[code];
            produced += out_line(code, out, produced, count);
        } else if (code == m_nextCode && m_nextCode < kMaxCodes) {
            first = m_firstByte[m_previous];
            produced += out_line(m_previous, out, produced, count);
            if (produced < count) out[produced] = first;
            ++produced;
        } else {
            m_codeOutOfRange = true;
            break;
        }
        if (m_nextCode < kMaxCodes) {
            m_prefix[m_nextCode] = uint16_t(m_previous);
            m_suffix[m_nextCode] = first;
            m_firstByte[m_nextCode] = m_firstByte[m_previous];
            m_length[m_nextCode] = uint16_t(m_length[m_previous] + 1);
            ++m_nextCode;
            // Codes widen when the next one needs another bit: with a minimum size of 2, codes
            // start at 3 bits with next code 6, and reaching 8 makes them 4 bits.
            if (m_nextCode == (1 << m_codeSize) && m_codeSize < 12) ++m_codeSize;
        }
        m_previous = code;
    }
    return produced < count ? produced : count;
}

void GifLzwDecoder::SkipRest() {
    if (m_dataEnded) return;
    // Skips the rest of the current block, then each following block up to the terminator.
    if (m_blockLeft && !m_in.Skip(uint64_t(m_blockLeft))) {
        m_dataEnded = true;
        return;
    }
    m_blockLeft = 0;
    for (;;) {
        int size = m_in.GetByte();
        if (size <= 0 || !m_in.Skip(uint64_t(size))) break;
    }
    m_dataEnded = true;
}
