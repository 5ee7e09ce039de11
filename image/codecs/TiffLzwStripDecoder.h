#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <tiffio.h>

class TiffFileClient;

// The LZW-compressed strips of an 8-bit RGB or one-sample TIFF page decoded
// straight into the picture's rows, bottom row first and blue-green-red,
// with the horizontal differences (predictor 2) added back on the same pass,
// where libtiff would decode into top-down red-green-blue rows, add the
// differences in a pass of its own and leave a third pass to turn and swap
// (or to copy, for samples of one byte).
//
// Each entry of the code table is a run of bytes already decoded (the string
// of the code before and the byte after it), so a code is decoded by one copy
// from earlier output. Only strips that decode cleanly to exactly their size
// are taken: a code outside the table, a full table, codes in the old bit
// order, data that ends early or runs past the strip are left to libtiff,
// which reports or mends them as it does.
class TiffLzwStripDecoder {
public:
    // Whether the page's strips are ones decoded here: LZW strips (not tiles)
    // of one plane of 8-bit RGB, grey or palette indices, without or with
    // horizontal differencing, bits in their plain order.
    static bool Takes(TIFF* tif);

    explicit TiffLzwStripDecoder(TiffFileClient& client);

    // Decodes the first `rows` rows of strip `strip`: the first into
    // `topRow`, each next `rowStep` bytes further (negative for a picture
    // stored bottom-up); false, with the rows untouched, where libtiff is to
    // decode the strip.
    bool Decode(uint32_t strip, uint32_t width, uint32_t rows, uint8_t* topRow, ptrdiff_t rowStep);

private:
    // The codes into m_strip's first `size` bytes; false unless they fill
    // them exactly and cleanly.
    bool DecodeCodes(const uint8_t* codes, size_t count, size_t size);
    void StoreRows(uint32_t width, uint32_t rows, uint8_t* topRow, ptrdiff_t rowStep) const;

    TiffFileClient& m_client;
    bool m_differenced = false;
    uint16_t m_samples = 3;        // 3 for RGB, 1 for grey or indices
    std::vector<uint8_t> m_raw;    // a strip of a file that is not in memory
    std::vector<uint8_t> m_strip;  // the decoded strip, with room for whole copy steps
    uint32_t m_offset[4096];       // each code's run in m_strip
    uint16_t m_length[4096];
};
