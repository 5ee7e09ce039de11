#pragma once

// A packed bottom-up picture as the drawing code reads it: rows of 1, 4, 8 or
// 24 bits per pixel, the indexed depths through a palette of device pixels
// (0xAARRGGBB, opaque).

#include <cstddef>
#include <cstdint>

struct PackedPixels {
    const uint8_t* bits;  // the bottom row first
    size_t rowBytes;
    int width, height;
    int bitCount;
    const uint32_t* palette;  // 256 entries

    // Row `row` counted from the top.
    const uint8_t* TopDownRow(int row) const { return bits + size_t(height - 1 - row) * rowBytes; }

    // The device pixel at column x of a row.
    uint32_t DevicePixel(const uint8_t* row, size_t x) const {
        switch (bitCount) {
            case 24: {
                const uint8_t* p = row + x * 3;
                return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            case 8: return palette[row[x]];
            case 4: return palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            default: return palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
    }
};
