#pragma once

// Blue-green-red rows to the luma and half-size chroma planes the JPEG
// encoder codes with its default 2 x 2 chroma sampling, in one pass over the
// pixels. The JPEG library would convert every pixel to three full-size
// planes and then average the chroma planes in a second pass; this pass does
// both while the pixels are in registers, with the library's own fixed-point
// formulas and rounding, so the file comes out byte for byte the same.

#include <cstddef>
#include <cstdint>
#include <vector>

class BgrToYCbCr420 {
public:
    // Picture rows per step: one row of 16 x 16 luma blocks, 8 x 8 chroma.
    static constexpr int kRows = 16;

    // Whether the processor runs the vector pass; without it the library's
    // own conversion is as fast as a scalar one of ours.
    static bool Available();

    explicit BgrToYCbCr420(size_t width);

    // Converts `count` (1 to kRows) picture rows of `width` pixels, top first,
    // into the planes; the rows past the picture's bottom and the samples past
    // its right edge repeat the last ones, as the library pads a picture.
    void Convert(const uint8_t* const* rows, int count);

    // The rows of plane 0 (luma, kRows of them), 1 (blue chroma) and 2 (red
    // chroma, kRows / 2 each), in the form the library takes raw data.
    uint8_t** PlaneRows(int plane) { return m_planeRows[plane]; }

private:
    void ConvertPair(const uint8_t* top, const uint8_t* bottom, int pair);
    void RepeatRow(int pair);

    size_t m_width;
    size_t m_chromaWidth;  // chroma samples per row, to whole 8 x 8 blocks
    size_t m_lumaWidth;    // luma samples per row, twice the chroma's
    std::vector<uint8_t> m_samples;
    uint8_t* m_lumaRows[kRows];
    uint8_t* m_blueRows[kRows / 2];
    uint8_t* m_redRows[kRows / 2];
    uint8_t** m_planeRows[3];
};
