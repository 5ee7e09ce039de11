#pragma once

// Draws a packed bottom-up picture at another size by averaging: each device
// pixel is the mean of the part of the picture it covers, so a thin line that
// a shrink would step over still darkens the pixels it passes through.
// Built once per drawing call for the painted box; Write fills any part of it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PackedPixels.h"
#include "platform/WinTypes.h"

class AreaScaler {
public:
    // Averaging costs time and memory in proportion to the source pixels one
    // device pixel covers: false when either axis shrinks by more than
    // kMaxShrink, which the caller then draws by nearest neighbour.
    static constexpr int64_t kMaxShrink = 32;
    static bool Handles(int64_t width, int64_t height, int64_t cx, int64_t cy) {
        return width <= cx * kMaxShrink && height <= cy * kMaxShrink;
    }

    // The picture drawn as cx x cy device pixels, of which `box` (counted
    // from the drawn picture's top-left corner) is painted. cx and cy are
    // positive and box lies inside them.
    AreaScaler(const PackedPixels& source, int64_t cx, int64_t cy, const RECT& box);

    // The pixels of `part` (counted from the box's top-left corner) into
    // `pixels`, the device pixel of the part's top-left corner, rows `stride`
    // pixels apart.
    void Write(const RECT& part, uint32_t* pixels, int stride);

private:
    // Eight 16-bit lanes: two pixels side by side as blue, green, red and a
    // lane left empty, worked on together.
    using Lanes = uint16_t __attribute__((vector_size(16)));

    // Per device column (or row) of the box: the first source pixel it
    // covers and the weights of it and the following ones, `taps` per device
    // pixel (zeros after its last one), adding up to kUnit.
    struct Axis {
        int taps = 0;
        std::vector<int> first;
        std::vector<uint16_t> weights;
    };
    static constexpr unsigned kUnit = 256;
    // Up to this many rows per device row are summed in one pass.
    static constexpr size_t kFewRows = 4;
    static Axis Cover(int64_t sourceLength, int64_t deviceLength, int64_t from, int64_t to);

    // The source pixels [from, to) of top-down row `row` as blue, green, red
    // bytes; indexed pictures are expanded into buffer `slot`.
    const uint8_t* ColourRow(int row, int from, int to, size_t slot);
    // The rows of device row `j`, averaged over the source columns [from, to)
    // into m_averaged: blue, green, red per pixel, 0 to 255 each.
    void AverageRows(int j, int from, int to);
    // The box columns [left, right) of m_averaged, whose first pixel is
    // source column `from`, as device pixels; Taps is the columns' taps, or
    // 0 for any number.
    template <size_t Taps>
    void WriteRow(int from, size_t left, size_t right, uint32_t* out) const;

    PackedPixels m_source;
    // The columns end with one spare column of no weight, so that columns
    // can be taken in pairs.
    Axis m_columns, m_rows;
    // Per column i and tap: the weights of columns i and i + 1 as lanes,
    // each three times and a zero.
    std::vector<Lanes> m_pairWeights;
    std::vector<uint8_t> m_expanded;  // indexed rows as colours
    // Spare pixels at the end: the taps after a column's last one read them.
    std::vector<uint16_t> m_averaged;
};
