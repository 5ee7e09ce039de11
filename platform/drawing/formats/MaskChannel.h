#pragma once

#include <cstdint>

// One colour channel of a 16- or 32-bit bit-field pixel: where its bits sit
// in the pixel and how many there are, and the two ways to make a byte of it.
class MaskChannel {
public:
    explicit MaskChannel(uint32_t mask) : m_mask(mask) {
        if (!mask) return;
        while (!((mask >> m_shift) & 1)) ++m_shift;
        while (m_width < 32 - m_shift && ((mask >> (m_shift + m_width)) & 1)) ++m_width;
        m_max = mask >> m_shift;
    }

    // The channel's bits at the top of a byte, the low bits zero: the 5 bits
    // of 31 give 248.
    uint8_t TopAligned(uint32_t pixel) const {
        if (!m_width) return 0;
        const uint32_t v = (pixel & m_mask) >> m_shift;
        return uint8_t(m_width >= 8 ? v >> (m_width - 8) : v << (8 - m_width));
    }
    // The channel spread over the whole range 0..255: the 5 bits of 31 give
    // 255.
    uint8_t Scaled(uint32_t pixel) const {
        if (!m_max) return 0;
        const uint32_t v = (pixel & m_mask) >> m_shift;
        return uint8_t((uint64_t(v) * 255 + m_max / 2) / m_max);
    }

private:
    uint32_t m_mask;
    unsigned m_shift = 0;
    unsigned m_width = 0;  // the run of set bits from the lowest one
    uint32_t m_max = 0;    // the largest value the mask lets through
};
