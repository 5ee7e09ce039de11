#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "image/codecs/JpegErrorTrap.h"

class TiffFileClient;

// The JPEG-compressed strips of a TIFF page decoded by the JPEG library
// straight into the picture's rows, bottom row first and blue-green-red (or
// grey), where libtiff's JPEG codec would deliver the rows top first and
// red-green-blue, for a pass to turn and swap them afterwards. The page's
// JPEGTables are loaded once; each strip is then an abbreviated JPEG image.
// RGB strips come from the library as planes, which are interleaved here
// faster than the library's own pixel-by-pixel pass would.
//
// Each strip's frame must match the strip: its width, its components, 8-bit
// samples and at least the strip's rows. Strips whose decoding would differ
// from libtiff's or need more memory than one row of blocks (component
// sampling other than the tags say, several scans) are left to libtiff, as
// are strips it must read itself (a short or misplaced strip, which it then
// reports).
class TiffJpegStripDecoder {
public:
    enum class Colour { kGrey, kRgb, kYCbCr };
    enum class Outcome { kDecoded, kLeftToLibtiff, kDamaged };

    // The page's colour when its strips are ones decoded here: strips (not
    // tiles) of one plane, 8-bit grey or RGB or YCbCr of three samples, bits
    // in their plain order; false for other pages.
    static bool Takes(TIFF* tif, Colour* colour);

    TiffJpegStripDecoder(TiffFileClient& client, Colour colour, uint32_t width);
    ~TiffJpegStripDecoder();
    TiffJpegStripDecoder(const TiffJpegStripDecoder&) = delete;
    TiffJpegStripDecoder& operator=(const TiffJpegStripDecoder&) = delete;

    // Sets the JPEG library up with the page's tables; false when it cannot,
    // and libtiff is to decode every strip.
    bool Start();
    // Decodes the first `rows` rows of strip `strip`: the first into
    // `topRow`, each next `rowStep` bytes further (negative for a picture
    // stored bottom-up).
    Outcome Decode(uint32_t strip, uint32_t rows, uint8_t* topRow, ptrdiff_t rowStep);

private:
    bool LoadTables(const uint8_t* bytes, size_t size);
    // Frames this path decodes as libtiff would; a damaged frame is
    // kDamaged, one for libtiff's codec kLeftToLibtiff.
    Outcome CheckFrame(uint32_t rows);
    bool SamplingAsTagged() const;
    Outcome DecodeFrame(const uint8_t* bytes, size_t size, uint32_t rows);
    void ChooseOutput();
    void AllocatePlanes();
    // The frame's first `rows` rows into m_rows, through the library's
    // colour pass or as planes; false where the library gives no more.
    bool ReadRows(uint32_t rows);
    bool ReadPlanes(uint32_t rows);

    TiffFileClient& m_client;
    Colour m_colour;
    uint32_t m_width;
    uint16_t m_hSampling = 1, m_vSampling = 1;
    jpeg_decompress_struct m_cinfo;
    JpegErrorTrap m_trap;
    bool m_created = false;
    std::vector<JSAMPROW> m_rows;
    std::vector<uint8_t> m_planes;          // a row of blocks of each colour plane
    JSAMPROW m_planeRows[3][DCTSIZE] = {};  // red, green, blue
    std::vector<uint8_t> m_raw;             // a strip of a file that is not in memory
};
