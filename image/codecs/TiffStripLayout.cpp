/*
 * Reads a TIFF page's storage tags into a TiffStripLayout and says whether its strips hold plain
 * contiguous 8-bit samples. A tag that TIFFGetField does not find leaves the struct's initial
 * value in place.
 */
#include "image/codecs/TiffStripLayout.h"

TiffStripLayout TiffStripLayout::Of(TIFF* tif) {
    TiffStripLayout layout;
    uint16_t* extraKinds = nullptr;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &layout.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    // The extra-samples tag comes as a count and a list of kinds; only the count is kept, for
    // PlainByteStrips to require zero.
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &layout.extraSamples, &extraKinds);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &layout.fillOrder);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &layout.predictor);
    layout.tiled = TIFFIsTiled(tif) != 0;
    return layout;
}

bool TiffStripLayout::PlainByteStrips() const {
    return !tiled && planar == PLANARCONFIG_CONTIG && bits == 8 && extraSamples == 0 && fillOrder == FILLORDER_MSB2LSB;
}
