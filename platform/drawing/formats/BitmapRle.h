#pragma once

#include <algorithm>
#include <cstdint>

// Walks the run-length codes of RLE8 and RLE4 bitmaps: a count byte and a
// value repeat the value (RLE4: its two nibbles in turn); a zero count
// followed by 0 ends a line, by 1 ends the bitmap, by 2 moves right and down
// by the next two bytes, and by 3 or more gives that many pixels as they are,
// padded to an even number of bytes. Rows count from the first one stored
// (the bottom row of an upright bitmap).
class BitmapRle {
public:
    enum class End {
        kComplete,     // an end-of-bitmap code, or the data ended after the last row
        kDataEnded,    // the data ended inside the picture
        kPastLastRow,  // a move or more pixels after the last row
    };

    // `next()` gives the next byte of the codes, or -1 at their end.
    // `put(x, row, index)` receives each pixel that lies inside the bitmap:
    // pixels past the right edge are dropped, and a position never moves
    // past that edge, so that no run or move can overflow it.
    // `newRow(row)` is called at each end of line.
    template <class Next, class Put, class NewRow>
    static End Walk(bool fourBits, int32_t width, int32_t height, Next&& next, Put&& put, NewRow&& newRow) {
        int32_t x = 0, row = 0;
        auto emit = [&](uint8_t byte, int i) {
            if (x >= width) return;
            put(x, row, fourBits ? uint8_t((i & 1) ? byte & 0x0F : byte >> 4) : byte);
            ++x;
        };
        for (;;) {
            const int count = next();
            if (row >= height) {
                // Nothing more can be drawn: only an end of bitmap may follow.
                if (count < 0) return End::kComplete;
                return count == 0 && next() == 1 ? End::kComplete : End::kPastLastRow;
            }
            const int value = next();
            if (count < 0 || value < 0) return End::kDataEnded;
            if (count > 0) {
                for (int i = 0; i < count; ++i) emit(uint8_t(value), i);
                continue;
            }
            switch (value) {
                case 0:
                    x = 0;
                    newRow(++row);
                    break;
                case 1: return End::kComplete;
                case 2: {
                    const int right = next(), down = next();
                    if (right < 0 || down < 0) return End::kDataEnded;
                    x = std::min(x + right, width);
                    row += down;
                    if (row > height || (row == height && x > 0)) return End::kPastLastRow;
                    break;
                }
                default: {
                    const int bytes = fourBits ? (value + 1) / 2 : value;
                    int byte = 0;
                    for (int i = 0; i < value; ++i) {
                        if (!fourBits || !(i & 1)) byte = next();
                        if (byte < 0) return End::kDataEnded;
                        emit(uint8_t(byte), i);
                    }
                    if ((bytes & 1) && next() < 0) return End::kDataEnded;
                }
            }
        }
    }
};
