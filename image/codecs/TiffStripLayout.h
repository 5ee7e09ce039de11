#pragma once

#include <cstdint>

#include <tiffio.h>

// The tags that say how a TIFF page's samples are stored, for the strip
// decoders to tell the pages they take; a missing tag reads as the codec
// reads it.
struct TiffStripLayout {
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t extraSamples = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint16_t predictor = PREDICTOR_NONE;
    bool tiled = false;

    static TiffStripLayout Of(TIFF* tif);
    // Strips (not tiles) of one plane of 8-bit samples, none of them extra,
    // bits in their plain order.
    bool PlainByteStrips() const;
};
