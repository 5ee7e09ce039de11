/*
 * Tests the TIFF codec by writing fixture pages with libtiff, decoding them with the codec, and
 * checking depths, frame counts, errors and pixels against a prediction or against libtiff's own
 * RGBA reading. It then encodes images and reads the result back through libtiff and the codec.
 * TiffPage describes one page and writes it into an open libtiff handle. WriteTiff chains pages
 * into a temporary file and returns its bytes, and TiffPage::Colour predicts each stored pixel for
 * ExpectPicture. Codec images keep the bottom row first, so fixture and libtiff comparisons map
 * row y from the top to height - 1 - y.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include "LibraryFixtures.h"
#include "image/RxIOFile.h"
#include "image/RxMemFile.h"
#include "image/codecs/RxImageTIF.h"

namespace {

// Names a scratch file under TMPDIR, or under /tmp when TMPDIR is unset or empty. The process id
// keeps parallel test processes apart: pid 4242 and name fixture.tif give
// /tmp/libcodecs_4242_fixture.tif. Each call with one name returns the same path, so the helpers
// here write, read and remove it within one call.
std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/libcodecs_" + std::to_string(getpid()) + "_" + name;
}

// Reads the whole file one byte at a time. A file that cannot be opened gives empty bytes, which
// callers treat as failure.
Bytes ReadFileBytes(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

// One page written by libtiff itself. Samples are given per pixel through
// `sample` (x, y from the top, channel), at the page's bit depth.
struct TiffPage {
    // Page size in pixels. A width of 9 leaves the last packed byte of each row partly used at 1,
    // 2 and 4 bits (9, 18 and 36 bits).
    uint32_t width = 9, height = 6;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint32_t tile = 0;          // 0: strips
    uint32_t rowsPerStrip = 0;  // 0: two rows, sixteen for JPEG
    bool withAlpha = false;
    // Written as the kind of the one extra sample when withAlpha is set; samples must already
    // count that extra sample.
    uint16_t alphaKind = EXTRASAMPLE_UNASSALPHA;
    // Resolution tags are written only when xResolution is positive, and then the y resolution and
    // the unit go with it.
    float xResolution = 0, yResolution = 0;
    uint16_t resolutionUnit = RESUNIT_INCH;
    uint16_t ycbcrSubsampling[2] = {0, 0};  // 0: libtiff's default
    bool jpegTables = true;                 // JPEG strips share their tables in a tag
    uint16_t predictor = PREDICTOR_NONE;
    // Source of every sample before it is masked to the page depth. The default differs by column,
    // row and channel: (2, 1, 1) gives 40 + 7 + 40 = 87.
    std::function<int(int x, int y, int c)> sample = [](int x, int y, int c) { return x * 20 + y * 7 + c * 40; };

    // Masks the sample to the page depth: 195 at 4 bits keeps 195 & 15 = 3. At 16 bits the mask is
    // 65535, which still fits an int.
    int Value(int x, int y, int c) const { return sample(x, y, c) & ((1 << bits) - 1); }

    // Writes the tags and pixel data of one page, always in the contiguous planar layout, then
    // writes the directory so that the next call starts another page.
    void Write(TIFF* tif) const {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
        if (xResolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, xResolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, resolutionUnit);
        }
        // One extra sample marked as alpha of the chosen kind; it is the last sample of each
        // pixel.
        if (withAlpha) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alphaKind);
        if (photometric == PHOTOMETRIC_PALETTE) {
            // The colour map has 2^bits entries per channel, stored as three runs of n: reds, then
            // greens, then blues. Each 8-bit level is widened by 257, so 255 becomes 65535.
            size_t n = size_t(1) << bits;
            std::vector<uint16_t> map(3 * n);
            for (size_t i = 0; i < n; ++i) {
                RGBQUAD e = Entry(int(i));
                map[i] = uint16_t(e.rgbRed * 257);
                map[n + i] = uint16_t(e.rgbGreen * 257);
                map[2 * n + i] = uint16_t(e.rgbBlue * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
        }
        if (ycbcrSubsampling[0]) TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, ycbcrSubsampling[0], ycbcrSubsampling[1]);
        // For JPEG-compressed YCbCr, libtiff is told the scanlines are RGB and converts them
        // itself. So sample gives R, G and B here, and Colour's three-sample case predicts them.
        if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // Table mode 0 puts the quantisation and Huffman tables into each strip instead of into
        // the shared JPEGTables tag.
        if (compression == COMPRESSION_JPEG && !jpegTables) TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
        if (predictor != PREDICTOR_NONE) TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
        // Packed bytes per row, rounded up: 9 pixels of one 1-bit sample take (9 + 7) / 8 = 2
        // bytes.
        size_t rowBytes = (size_t(width) * samples * bits + 7) / 8;
        // Packs count pixels of row y into row, most significant bits first. Pixels at or past
        // width are zero, which pads tiles that reach past the right edge.
        auto packRow = [&](uint32_t y, uint8_t* row, uint32_t count) {
            // Cleared first because every depth except 16 ORs its bits into bytes it shares with
            // neighbours.
            std::memset(row, 0, (size_t(count) * samples * bits + 7) / 8);
            for (uint32_t x = 0; x < count; ++x)
                for (uint16_t c = 0; c < samples; ++c) {
                    int v = x < width ? Value(int(x), int(y), c) : 0;
                    // Bit offset of this sample in the row: at 4 bits, pixel 3 channel 0 starts at
                    // bit 12.
                    size_t bit = (size_t(x) * samples + c) * bits;
                    // 16-bit samples are copied whole in the machine's byte order, the order in
                    // which libtiff takes sample buffers.
                    if (bits == 16) {
                        uint16_t w = uint16_t(v);
                        std::memcpy(row + bit / 8, &w, 2);
                    } else if (bits == 12) {  // two samples in three bytes, from the top bit
                        // At 12 bits, bit % 8 is 0 or 4. For an even sample, the top eight bits
                        // fill one byte and the low four start the next; for an odd sample, the
                        // top four end a byte and the low eight fill the next. So 0xABC at bit 0
                        // gives 0xAB, 0xC0, and 0xDEF at bit 12 then adds 0x0D and 0xEF.
                        row[bit / 8] |= uint8_t(bit % 8 ? v >> 8 : v >> 4);
                        row[bit / 8 + 1] |= uint8_t(bit % 8 ? v : v << 4);
                    } else {
                        // Depths of 1, 2, 4 and 8 shift the sample into place from the top of its
                        // byte: 1 bit at offset 3 shifts by 4, and 8 bits shift by 0.
                        row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
                    }
                }
        };
        // Tiled pages are cut as square tiles of side tile from full packed rows; edge tiles keep
        // zero padding past the picture.
        if (tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
            // Bytes per tile row. With a tile side of 16 this is a whole number of bytes at every
            // depth here, and so is each tile's left edge.
            size_t tileRow = (size_t(tile) * samples * bits + 7) / 8;
            std::vector<uint8_t> buffer(tileRow * tile);
            for (uint32_t top = 0; top < height; top += tile)
                for (uint32_t left = 0; left < width; left += tile) {
                    // Cleared for each tile so that tile rows below the picture's bottom stay
                    // zero.
                    std::fill(buffer.begin(), buffer.end(), 0);
                    for (uint32_t r = 0; r < tile && top + r < height; ++r) {
                        // A row of width + tile pixels, so that tileRow bytes copied from the last
                        // tile's left edge stay inside it; the pixels past width are zero.
                        std::vector<uint8_t> full((size_t(width + tile) * samples * bits + 7) / 8 + 2);
                        packRow(top + r, full.data(), width + tile);
                        // Byte offset of the tile's left edge: left 16 with 3 samples of 8 bits
                        // starts at byte 48.
                        size_t from = size_t(left) * samples * bits / 8;
                        std::memcpy(&buffer[r * tileRow], &full[from], tileRow);
                    }
                    // Tile at (left, top), plane 0; libtiff writes whole tiles, padding included.
                    TIFFWriteTile(tif, buffer.data(), left, top, 0, 0);
                }
        } else {
            // Strip height is the field if set, else 16 rows for JPEG, else 2. A 6-row page
            // therefore gets three strips by default.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                         rowsPerStrip                      ? rowsPerStrip
                         : compression == COMPRESSION_JPEG ? 16u
                                                           : 2u);
            std::vector<uint8_t> row(rowBytes + 2);
            for (uint32_t y = 0; y < height; ++y) {
                // Rows go one at a time through libtiff's scanline writer, which groups them into
                // strips of the height set above.
                packRow(y, row.data(), width);
                TIFFWriteScanline(tif, row.data(), y, 0);
            }
        }
        // Writes this page's directory and starts a fresh one, so WriteTiff can write pages one
        // after another into the same handle.
        TIFFWriteDirectory(tif);
    }

    // Palette entry i, shared by the fixtures and the encoded palettes. RGBQUAD takes blue first,
    // so entry 3 is blue 27, green 95, red 252.
    static RGBQUAD Entry(int i) { return RGBQUAD{BYTE(i * 9), BYTE(i * 31 + 2), BYTE(255 - i), 0}; }

    // The colour of pixel (x, y from the top) as stored.
    RGBQUAD Colour(int x, int y) const {
        // Scales a sample to 8 bits. Depths of 12 and 16 keep their top eight bits (0xABC gives
        // 0xAB). Lower depths stretch to 0..255: 5 at 4 bits gives 5 * 255 / 15 = 85, and 1 at 1
        // bit gives 255.
        auto level = [&](int c) {
            int v = Value(x, y, c);
            if (bits >= 12) return BYTE(v >> (bits - 8));
            return BYTE(v * 255 / ((1 << bits) - 1));
        };
        switch (photometric) {
            case PHOTOMETRIC_MINISBLACK: {
                BYTE g = level(0);
                return RGBQUAD{g, g, g, 0};
            }
            case PHOTOMETRIC_MINISWHITE: {
                // White-is-zero inverts the scaled level.
                BYTE g = BYTE(255 - level(0));
                return RGBQUAD{g, g, g, 0};
            }
            // Palette pixels predict the map entry of the stored index, not a scaled level.
            case PHOTOMETRIC_PALETTE: return Entry(Value(x, y, 0));
            case PHOTOMETRIC_SEPARATED: {
                // CMYK ink is taken from white and darkened by black: cyan 100 with black 40 gives
                // 155 * 215 / 255 = 130 in red.
                int k = Value(x, y, 3);
                auto ink = [&](int c) { return BYTE((255 - Value(x, y, c)) * (255 - k) / 255); };
                return RGBQUAD{ink(2), ink(1), ink(0), 0};
            }
            // Three-sample kinds, RGB and JPEG YCbCr given as RGB, take channel 0 as red; RGBQUAD
            // lists blue first.
            default: return RGBQUAD{level(2), level(1), level(0), 0};
        }
    }
};

// Writes the pages in order into one file through libtiff and returns its bytes, or empty bytes if
// libtiff cannot create the file. A null warning handler keeps libtiff from printing warnings for
// the odd tag mixes some fixtures use.
Bytes WriteTiff(const std::vector<TiffPage>& pages) {
    std::string path = TempPath("fixture.tif");
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return Bytes();
    for (const TiffPage& page : pages) page.Write(tif);
    TIFFClose(tif);
    Bytes out = ReadFileBytes(path);
    std::remove(path.c_str());
    return out;
}

// Checks the size, then every pixel against Colour within a per-channel tolerance. The first
// mismatch ends the check and reports x and y from the top.
void ExpectPicture(RxImage& image, const TiffPage& page, int tolerance) {
    ASSERT_EQ(image.GetWidth(), LONG(page.width));
    ASSERT_EQ(image.GetHeight(), LONG(page.height));
    for (int y = 0; y < int(page.height); ++y)
        for (int x = 0; x < int(page.width); ++x) {
            // The decoded image keeps the bottom row first, so row y from the top is row height -
            // 1 - y.
            RGBQUAD want = page.Colour(x, y), got = image.GetPixelColor(x, int(page.height) - 1 - y);
            ASSERT_LE(std::abs(got.rgbRed - want.rgbRed), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(got.rgbGreen - want.rgbGreen), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(got.rgbBlue - want.rgbBlue), tolerance) << x << "," << y;
        }
}

// Each case writes one page, in strips or tiles, and checks the decoded depth, type, frame count
// and pixels. The expected depths show how the codec maps layouts: 2-bit grey widens to 4 bits,
// 12- and 16-bit grey narrow to 8, and colour of any depth gives 24.
TEST(TiffDecode, LayoutsDepthsAndCompressions) {
    // Builds a default 9 by 6 page with the given colour kind, depth, sample count, compression
    // and tile side (0 for strips).
    auto page = [](uint16_t photometric, uint16_t bits, uint16_t samples, uint16_t compression, uint32_t tile) {
        TiffPage p;
        p.photometric = photometric;
        p.bits = bits;
        p.samples = samples;
        p.compression = compression;
        p.tile = tile;
        return p;
    };
    struct Case {
        const char* name;
        TiffPage page;
        WORD bpp;
        int tolerance;
    } cases[] = {
        {"black is zero, 1 bit", page(PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE, 0), 1, 0},
        {"white is zero, 1 bit, group 4", page(PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, 0), 1, 0},
        {"grey 2 bits", page(PHOTOMETRIC_MINISBLACK, 2, 1, COMPRESSION_NONE, 0), 4, 0},
        {"grey 4 bits, LZW", page(PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_LZW, 0), 4, 0},
        {"grey 8 bits, PackBits", page(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_PACKBITS, 0), 8, 0},
        {"white is zero, 8 bits", page(PHOTOMETRIC_MINISWHITE, 8, 1, COMPRESSION_NONE, 0), 8, 0},
        {"grey 16 bits keeps the high byte", page(PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_DEFLATE, 0), 8, 0},
        {"grey 12 bits keeps the high eight", page(PHOTOMETRIC_MINISBLACK, 12, 1, COMPRESSION_LZW, 0), 8, 0},
        {"white is zero, 12 bits", page(PHOTOMETRIC_MINISWHITE, 12, 1, COMPRESSION_NONE, 0), 8, 0},
        {"palette 4 bits", page(PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_NONE, 0), 4, 0},
        {"palette 8 bits, tiled", page(PHOTOMETRIC_PALETTE, 8, 1, COMPRESSION_LZW, 16), 8, 0},
        {"grey 1 bit, tiled", page(PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE, 16), 1, 0},
        {"RGB", page(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0), 24, 0},
        {"RGB, tiled", page(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, 16), 24, 0},
        {"RGB 16 bits", page(PHOTOMETRIC_RGB, 16, 3, COMPRESSION_NONE, 0), 24, 1},
        {"CMYK", page(PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_NONE, 0), 24, 1},
        {"JPEG in TIFF", page(PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, 0), 24, 40},
    };
    // Cases are taken by reference because the 12-bit and JPEG cases change their pages before
    // writing.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default samples stay below 196, so their top eight of twelve bits would only span 0
        // to 12. This spreads them over the 12-bit range: (8, 5) gives 3985, whose top eight bits
        // are 249.
        if (c.page.bits == 12) c.page.sample = [](int x, int y, int) { return x * 450 + y * 77; };
        // JPEG gets a 16 by 16 page of two flat halves split at x = 8, on an 8 by 8 block edge.
        // The tolerance of 40 absorbs the remaining loss.
        if (c.page.compression == COMPRESSION_JPEG) {
            c.page.width = 16;
            c.page.height = 16;
            c.page.sample = [](int x, int, int ch) { return (x < 8 ? 60 : 180) + ch * 10; };
        }
        Bytes file = WriteTiff({c.page});
        ASSERT_FALSE(file.empty());
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, file, RXIMAGE_FORMAT_TIF)) << image.GetLastError();
        // The codec reports its own depth, not the stored one; the case table gives it per layout.
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetType(), DWORD(RXIMAGE_FORMAT_TIF));
        EXPECT_EQ(image.GetNumFrames(), 1);
        ExpectPicture(image, c.page, c.tolerance);
    }
}

// Colour strips are decoded where their rows belong and turned there when
// the picture's rows have no padding (a width of 8 here), else through a
// band: strips of one row, of an even and an odd count, a last strip cut
// short and one strip for the whole picture all land upright. CIE L*a*b*
// in strips of one row is still converted, not taken for RGB.
TEST(TiffDecode, ColourStripsOfEveryHeightLandInTheirRows) {
    // On the default 6 rows, a strip height of 4 leaves a last strip of 2 rows, and a height of 6
    // puts every row in one strip.
    for (uint32_t width : {8u, 9u})
        for (uint32_t rows : {1u, 2u, 3u, 4u, 6u})
            for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
                SCOPED_TRACE(testing::Message()
                             << width << " wide, " << rows << " rows a strip, compression " << compression);
                TiffPage page;
                page.width = width;
                page.photometric = PHOTOMETRIC_RGB;
                page.samples = 3;
                page.compression = compression;
                page.rowsPerStrip = rows;
                LibraryProbe image;
                ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
                ExpectPicture(image, page, 0);
            }
    // L* at its top with a and b zero is white, so each channel must come out 255. If the samples
    // were read as RGB, the same samples would give red (255, 0, 0).
    TiffPage lab;
    lab.photometric = PHOTOMETRIC_CIELAB;
    lab.samples = 3;
    lab.width = 8;
    lab.rowsPerStrip = 1;
    lab.sample = [](int, int, int channel) { return channel == 0 ? 255 : 0; };  // white
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, WriteTiff({lab}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
    const RGBQUAD got = image.GetPixelColor(3, 2);
    EXPECT_EQ(got.rgbRed, 255);
    EXPECT_EQ(got.rgbGreen, 255);
    EXPECT_EQ(got.rgbBlue, 255);
}

// Tags that contradict each other (colour with one 2-bit sample, found by
// fuzzing) give an index picture, never rows wider than the picture.
TEST(TiffDecode, ColourOfOneNarrowSampleIsReadAsIndices) {
    TiffPage page;
    page.photometric = PHOTOMETRIC_RGB;
    page.bits = 2;
    page.compression = COMPRESSION_LZW;
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 4);
    // The index at (x, y from the top) must equal the 2-bit stored value: (1, 0) stores 20 & 3 =
    // 0, and (0, 1) stores 7 & 3 = 3.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(image.GetPixelIndex(x, 5 - y), page.Value(x, y, 0));
}

// Four 8-bit samples, the last marked as unassociated alpha. The alpha plane must hold each
// pixel's fourth sample, bottom row first: (2, 1) gives 40 + 7 + 120 = 167.
TEST(TiffDecode, AlphaSampleBecomesThePlane) {
    TiffPage page;
    page.photometric = PHOTOMETRIC_RGB;
    page.samples = 4;
    page.withAlpha = true;
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
    ASSERT_TRUE(image.AlphaIsValid());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(image.AlphaGet(x, 5 - y), page.Value(x, y, 3) & 0xFF);
}

// Colours stored multiplied by their alpha (associated alpha) are divided
// back, so that half-transparent edges do not come out too dark: read as
// stored (RGB with alpha) and through the library's RGBA reader (grey with
// alpha).
TEST(TiffDecode, AssociatedAlphaIsDividedOut) {
    struct Case {
        const char* what;
        uint16_t photometric, samples;
        std::vector<int> stored;  // the one pixel's samples
        RGBQUAD colour;
    } cases[] = {
        {"RGB", PHOTOMETRIC_RGB, 4, {100, 50, 0, 128}, RGBQUAD{0, 100, 199, 0}},
        {"grey", PHOTOMETRIC_MINISBLACK, 2, {64, 128}, RGBQUAD{128, 128, 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffPage page;
        page.width = page.height = 1;
        page.photometric = c.photometric;
        page.samples = c.samples;
        page.withAlpha = true;
        page.alphaKind = EXTRASAMPLE_ASSOCALPHA;
        // Each channel of the single pixel comes from the case's stored list.
        page.sample = [&](int, int, int channel) { return c.stored[size_t(channel)]; };
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
        ASSERT_TRUE(image.AlphaIsValid());
        // Alpha is kept as stored, 128 in both cases.
        EXPECT_EQ(image.AlphaGet(0, 0), 128);
        const RGBQUAD got = image.GetPixelColor(0, 0);
        // Expected colours are the stored values times 255 / 128: red 100 gives 199.2, green 50
        // gives 99.6, grey 64 gives 127.5, hence the tolerance of 1.
        EXPECT_NEAR(got.rgbRed, c.colour.rgbRed, 1);
        EXPECT_NEAR(got.rgbGreen, c.colour.rgbGreen, 1);
        EXPECT_NEAR(got.rgbBlue, c.colour.rgbBlue, 1);
    }
}

// CIE L*a*b* is relative to a D50 white and sRGB to D65: without adapting
// the one to the other, white came out (255, 252, 222). Neutrals must stay
// exactly grey in every encoding; a red lands on red.
TEST(TiffDecode, LabNeutralsStayNeutral) {
    struct Case {
        const char* what;
        uint16_t photometric, bits;
        int lightness, a, b;  // as stored
        int red, green, blue, tolerance;
    } cases[] = {
        {"white", PHOTOMETRIC_CIELAB, 8, 255, 0, 0, 255, 255, 255, 0},
        {"mid grey", PHOTOMETRIC_CIELAB, 8, 128, 0, 0, 119, 119, 119, 3},
        {"black", PHOTOMETRIC_CIELAB, 8, 0, 0, 0, 0, 0, 0, 0},
        {"white, ICC encoding", PHOTOMETRIC_ICCLAB, 8, 255, 128, 128, 255, 255, 255, 0},
        {"white, 16 bits", PHOTOMETRIC_CIELAB, 16, 65535, 0, 0, 255, 255, 255, 0},
        {"grey, 16 bits ICC", PHOTOMETRIC_ICCLAB, 16, 32768, 32768, 32768, 119, 119, 119, 3},
        // L* 54, a* 81, b* 70: the red of sRGB seen under D50.
        {"red", PHOTOMETRIC_CIELAB, 8, 138, 81, 70, 255, 0, 0, 12},
    };
    // Mid grey stores L* 128 of 255, about 50, which sRGB shows near 119. The red stores 138 of
    // 255, about L* 54.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffPage page;
        page.width = 3;
        page.height = 2;
        page.photometric = c.photometric;
        page.bits = c.bits;
        page.samples = 3;
        // Every pixel of the 3 by 2 page holds the same L, a and b, so any pixel may be read.
        page.sample = [&](int, int, int channel) { return channel == 0 ? c.lightness : channel == 1 ? c.a : c.b; };
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
        ASSERT_EQ(image.GetBpp(), 24);
        const RGBQUAD got = image.GetPixelColor(1, 1);
        EXPECT_NEAR(got.rgbRed, c.red, c.tolerance);
        EXPECT_NEAR(got.rgbGreen, c.green, c.tolerance);
        EXPECT_NEAR(got.rgbBlue, c.blue, c.tolerance);
        // Neutral cases are those with a and b both zero, or both at the ICC encoding's midpoint
        // (128 at 8 bits, 32768 at 16). These must come out exactly grey, not merely within
        // tolerance.
        if (c.a == c.b && (c.a == 0 || c.a == (c.bits == 8 ? 128 : 32768))) {
            EXPECT_EQ(got.rgbRed, got.rgbGreen);
            EXPECT_EQ(got.rgbGreen, got.rgbBlue);
        }
    }
}

// Each orientation names where the stored first row and column belong;
// pixel (x, y) of the upright picture (y from the top) is computed from that.
TEST(TiffDecode, EveryOrientationShowsThePictureUpright) {
    // A 4 by 3 picture whose stored samples run 1 to 12, all distinct, so every upright pixel's
    // source can be told apart.
    const int w = 4, h = 3;
    auto stored = [](int x, int y, int) { return y * 4 + x + 1; };
    // sourceOf maps an upright pixel to the stored one it shows. turned marks orientations 5 to 8,
    // which swap width and height.
    struct Case {
        uint16_t orientation;
        std::function<void(int, int, int*, int*)> sourceOf;  // upright (x, y) -> stored (x, y)
        bool turned;
    } cases[] = {
        {1,
         [](int x, int y, int* sx, int* sy) {
             *sx = x;
             *sy = y;
         },
         false},
        {2,
         [](int x, int y, int* sx, int* sy) {
             *sx = w - 1 - x;
             *sy = y;
         },
         false},
        {3,
         [](int x, int y, int* sx, int* sy) {
             *sx = w - 1 - x;
             *sy = h - 1 - y;
         },
         false},
        {4,
         [](int x, int y, int* sx, int* sy) {
             *sx = x;
             *sy = h - 1 - y;
         },
         false},
        {5,
         [](int x, int y, int* sx, int* sy) {
             *sx = y;
             *sy = x;
         },
         true},
        {6,
         [](int x, int y, int* sx, int* sy) {
             *sx = y;
             *sy = h - 1 - x;
         },
         true},
        {7,
         [](int x, int y, int* sx, int* sy) {
             *sx = w - 1 - y;
             *sy = h - 1 - x;
         },
         true},
        {8,
         [](int x, int y, int* sx, int* sy) {
             *sx = w - 1 - y;
             *sy = x;
         },
         true},
    };
    // Each orientation is tried as one-sample grey and as RGB; sample ignores the channel, so the
    // RGB pixels have equal channels.
    for (const Case& c : cases)
        for (bool colour : {false, true}) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (colour ? " colour" : " grey"));
            TiffPage page;
            page.width = w;
            page.height = h;
            page.orientation = c.orientation;
            page.sample = stored;
            if (colour) {
                page.photometric = PHOTOMETRIC_RGB;
                page.samples = 3;
            }
            LibraryProbe image;
            ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF)) << image.GetLastError();
            // Turned orientations show the 4 by 3 stored picture as 3 wide and 4 high.
            int uw = c.turned ? h : w, uh = c.turned ? w : h;
            ASSERT_EQ(image.GetWidth(), uw);
            ASSERT_EQ(image.GetHeight(), uh);
            for (int y = 0; y < uh; ++y)
                for (int x = 0; x < uw; ++x) {
                    int sx = 0, sy = 0;
                    // Orientation 6 maps upright (0, 0) to stored (0, 2), so red must be 2 * 4 + 0
                    // + 1 = 9 there.
                    c.sourceOf(x, y, &sx, &sy);
                    // Only red is compared; in both grey and equal-channel RGB it equals the
                    // stored sample.
                    EXPECT_EQ(image.GetPixelColor(x, uh - 1 - y).rgbRed, stored(sx, sy, 0)) << x << "," << y;
                }
        }
}

TEST(TiffDecode, PagesAreCountedAndChosen) {
    // Three grey pages 5, 6 and 7 wide, flat at 50, 100 and 150, so width and colour both show
    // which page was decoded.
    std::vector<TiffPage> pages(3);
    for (int i = 0; i < 3; ++i) {
        pages[size_t(i)].width = uint32_t(5 + i);
        pages[size_t(i)].sample = [i](int, int, int) { return 50 * (i + 1); };
    }
    Bytes file = WriteTiff(pages);
    for (LONG frame = 0; frame < 3; ++frame) {
        RxImage image;
        // The frame is chosen before decoding, counting from 0.
        image.SetFrame(frame);
        ASSERT_TRUE(DecodeBytes(image, file, RXIMAGE_FORMAT_TIF)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 3);
        EXPECT_EQ(image.GetWidth(), 5 + frame);
        EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 50 * (frame + 1));
    }
    RxImage image;
    // Frame 3 is past the last page. Decoding fails with the message below, yet the page count is
    // still reported.
    image.SetFrame(3);
    EXPECT_FALSE(DecodeBytes(image, file, RXIMAGE_FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(image.GetNumFrames(), 3);
}

TEST(TiffDecode, ResolutionInDotsPerInch) {
    struct Case {
        uint16_t unit;
        float x, y;
        LONG xDpi, yDpi;
    } cases[] = {{RESUNIT_INCH, 300, 150, 300, 150}, {RESUNIT_CENTIMETER, 118.11f, 40, 300, 102}};
    // Centimetre resolutions are converted to inches and rounded to the nearest whole number:
    // 118.11 * 2.54 = 299.9994 gives 300, and 40 * 2.54 = 101.6 gives 102.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        TiffPage page;
        page.resolutionUnit = c.unit;
        page.xResolution = c.x;
        page.yResolution = c.y;
        RxImage image;
        ASSERT_TRUE(DecodeBytes(image, WriteTiff({page}), RXIMAGE_FORMAT_TIF));
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
    }
}

TEST(TiffDecode, DamagedFilesFail) {
    TiffPage page;
    page.width = 64;
    page.height = 64;
    page.compression = COMPRESSION_LZW;
    Bytes good = WriteTiff({page});
    // Keeps only the first third of a 64 by 64 LZW file.
    Bytes truncated(good.begin(), good.begin() + long(good.size() / 3));
    // A little-endian TIFF header ("II", 42) whose first directory offset, 0x0FFFFFFF, lies far
    // past these eight bytes.
    Bytes header = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"truncated", truncated}, {"directory out of reach", header}, {"not a TIFF", {'G', 'I', 'F', '8', '9', 'a'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RxImage image;
        EXPECT_FALSE(DecodeBytes(image, c.data, RXIMAGE_FORMAT_TIF));
        // Each failure leaves an error message, not an empty one.
        EXPECT_STRNE(image.GetLastError(), "");
    }
}

// --- JPEG strips

// The picture as libtiff's own RGBA reader gives it, top row first; empty
// where libtiff refuses it.
std::vector<uint32_t> LibtiffPixels(const Bytes& file, uint32_t* width, uint32_t* height) {
    std::string path = TempPath("reference.tif");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::vector<uint32_t> raster;
    TIFFSetWarningHandler(nullptr);
    // If libtiff cannot open the bytes, the raster stays empty and the sizes are left as the
    // caller set them.
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, height);
        // One packed word per pixel, top row first, unpacked by TIFFGetR, TIFFGetG and TIFFGetB.
        raster.resize(size_t(*width) * *height);
        // Stops at the first error. Any failure empties the raster, which callers take as libtiff
        // refusing the file.
        if (!TIFFReadRGBAImageOriented(tif, *width, *height, raster.data(), ORIENTATION_TOPLEFT, 1)) raster.clear();
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    return raster;
}

// Compares exactly, channel by channel, with libtiff's reading. The assertion on an empty raster
// means a file libtiff refuses cannot pass.
void ExpectAsLibtiffReadsIt(RxImage& image, const Bytes& file) {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> raster = LibtiffPixels(file, &width, &height);
    ASSERT_FALSE(raster.empty());
    ASSERT_EQ(image.GetWidth(), LONG(width));
    ASSERT_EQ(image.GetHeight(), LONG(height));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t want = raster[size_t(y) * width + x];
            // Libtiff's raster is top row first and the image bottom row first, so row y maps to
            // height - 1 - y.
            const RGBQUAD got = image.GetPixelColor(LONG(x), LONG(height - 1 - y));
            ASSERT_EQ(got.rgbRed, TIFFGetR(want)) << x << "," << y;
            ASSERT_EQ(got.rgbGreen, TIFFGetG(want)) << x << "," << y;
            ASSERT_EQ(got.rgbBlue, TIFFGetB(want)) << x << "," << y;
        }
}

// Decodes the bytes as a file on disk, which is read piece by piece.
bool DecodeFromDisk(RxImage& image, const Bytes& file) {
    std::string path = TempPath("disk.tif");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    // Reopened for reading and wrapped for the codec; the file is closed and removed only after
    // Decode returns.
    f = std::fopen(path.c_str(), "rb");
    RxIOFile stream(f);
    const bool decoded = image.Decode(&stream, RXIMAGE_FORMAT_TIF);
    std::fclose(f);
    std::remove(path.c_str());
    return decoded;
}

// Sets a one-value SHORT or LONG tag of the first directory of a
// little-endian TIFF.
void PatchTag(Bytes& file, uint16_t tag, uint32_t value) {
    // Little-endian reads: at16 joins two bytes and at32 two halves, so bytes 08 00 00 00 give 8.
    auto at16 = [&](size_t i) { return uint32_t(file[i] | file[i + 1] << 8); };
    auto at32 = [&](size_t i) { return at16(i) | at16(i + 2) << 16; };
    // Bytes 4 to 7 of the header hold the first directory's offset. The directory starts with a
    // 2-byte entry count, followed by 12-byte entries.
    const size_t directory = at32(4);
    for (size_t entry = directory + 2; entry < directory + 2 + 12 * at16(directory); entry += 12) {
        if (at16(entry) != tag) continue;
        // Each entry holds the tag (2 bytes), type (2), count (4) and value (4) at offset 8. A
        // SHORT takes the first two value bytes and a LONG all four, low byte first, so 11 as
        // SHORT writes 0x0B, 0x00.
        for (int i = 0; i < (at16(entry + 2) == TIFF_SHORT ? 2 : 4); ++i) file[entry + 8 + i] = uint8_t(value >> 8 * i);
        return;
    }
    // A tag missing from the directory fails the calling test and leaves the file unchanged.
    ADD_FAILURE() << "no tag " << tag;
}

// A grey page of one strip holding the given JPEG stream as it is.
Bytes TiffOfJpegStrip(const JpegFixture& jpeg) {
    std::string path = TempPath("strip.tif");
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return Bytes();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(jpeg.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(jpeg.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    // No shared tables tag, so the stream written below must carry its own tables.
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(jpeg.height));
    Bytes stream = jpeg.Build();
    // The stream goes in raw as strip 0, bypassing libtiff's JPEG encoder, so the decoder sees it
    // exactly as Build made it.
    TIFFWriteRawStrip(tif, 0, stream.data(), tmsize_t(stream.size()));
    TIFFClose(tif);
    Bytes out = ReadFileBytes(path);
    std::remove(path.c_str());
    return out;
}

// A page of strips whose samples differ from pixel to pixel, channel to
// channel and row to row, so that a row or channel out of place shows.
TiffPage StripPage(uint16_t compression, uint16_t photometric, uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
    TiffPage page;
    page.photometric = photometric;
    // RGB and YCbCr take three samples; every other kind takes one.
    page.samples = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ? 3 : 1;
    page.compression = compression;
    page.width = width;
    page.height = height;
    page.rowsPerStrip = rowsPerStrip;
    // Value masks this to 8 bits: (2, 3, 1) gives 74 + 69 + 91 + 30 = 264, stored as 8.
    page.sample = [](int x, int y, int c) { return x * 37 + y * 23 + c * 91 + (x * y) % 17 * 5; };
    return page;
}

TiffPage JpegPage(uint16_t photometric, uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
    return StripPage(COMPRESSION_JPEG, photometric, width, height, rowsPerStrip);
}

// Decoded from memory and from a file on disk, the picture has the depth
// and libtiff's own pixels.
void ExpectDecodesAsLibtiff(const Bytes& file, WORD bpp) {
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, file, RXIMAGE_FORMAT_TIF)) << image.GetLastError();
    // The depth is checked on the decode from memory; both decodes are compared with libtiff's
    // pixels.
    EXPECT_EQ(image.GetBpp(), bpp);
    ExpectAsLibtiffReadsIt(image, file);
    LibraryProbe fromDisk;
    ASSERT_TRUE(DecodeFromDisk(fromDisk, file)) << fromDisk.GetLastError();
    ExpectAsLibtiffReadsIt(fromDisk, file);
}

// Pages written and decoded, each compared with libtiff's reading of it.
struct NamedPage {
    const char* name;
    TiffPage page;
};

void ExpectEachDecodesAsLibtiff(std::initializer_list<NamedPage> pages) {
    for (const NamedPage& c : pages) {
        SCOPED_TRACE(c.name);
        // Three-sample pages must give 24 bits per pixel and one-sample pages 8, palette pages
        // included; each page goes into its own file.
        ExpectDecodesAsLibtiff(WriteTiff({c.page}), c.page.samples == 3 ? 24 : 8);
    }
}

// JPEG strips are decoded by the JPEG library into their rows: the pixels
// are libtiff's own, from memory and from a file on disk, for the layouts
// writers make: RGB and YCbCr of each subsampling, grey of both kinds,
// strips with and without shared tables, widths with and without row
// padding, a last strip cut short.
TEST(TiffDecode, JpegStripsGiveLibtiffsPixels) {
    // Copies the page with the given YCbCr subsampling factors.
    auto subsampled = [](TiffPage page, uint16_t h, uint16_t v) {
        page.ycbcrSubsampling[0] = h;
        page.ycbcrSubsampling[1] = v;
        return page;
    };
    // Copies the page with its tables in each strip rather than shared.
    auto withoutTables = [](TiffPage page) {
        page.jpegTables = false;
        return page;
    };
    // 21 rows in 8-row strips give strips of 8, 8 and 5; 301 columns make long rows across many
    // blocks.
    ExpectEachDecodesAsLibtiff({
        {"RGB, last strip short", JpegPage(PHOTOMETRIC_RGB, 13, 21, 8)},
        {"RGB, one strip, rows unpadded", JpegPage(PHOTOMETRIC_RGB, 20, 16, 16)},
        {"RGB, wide", JpegPage(PHOTOMETRIC_RGB, 301, 9, 8)},
        {"RGB without shared tables", withoutTables(JpegPage(PHOTOMETRIC_RGB, 13, 21, 8))},
        {"YCbCr 2 x 2", JpegPage(PHOTOMETRIC_YCBCR, 13, 21, 16)},
        {"YCbCr 2 x 1", subsampled(JpegPage(PHOTOMETRIC_YCBCR, 13, 21, 8), 2, 1)},
        {"YCbCr 1 x 1", subsampled(JpegPage(PHOTOMETRIC_YCBCR, 13, 21, 8), 1, 1)},
        {"YCbCr without shared tables", withoutTables(JpegPage(PHOTOMETRIC_YCBCR, 13, 21, 16))},
        {"grey", JpegPage(PHOTOMETRIC_MINISBLACK, 13, 21, 8)},
        {"grey, white is zero", JpegPage(PHOTOMETRIC_MINISWHITE, 13, 21, 8)},
    });
}

// A strip's frame must match the strip: a frame of more rows (a last strip
// written whole) gives the strip's rows; one of fewer rows, another width or
// other components, and a strip that is no JPEG at all fail.
TEST(TiffDecode, JpegStripsMustMatchTheirFrames) {
    for (uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB, PHOTOMETRIC_YCBCR}) {
        SCOPED_TRACE(photometric);
        // A one-strip 16-row page whose length is then patched to 11. The strip's frame holds more
        // rows than the page, and only the first 11 must appear, as libtiff shows them.
        Bytes taller = WriteTiff({JpegPage(photometric, 16, 16, 16)});
        PatchTag(taller, TIFFTAG_IMAGELENGTH, 11);
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, taller, RXIMAGE_FORMAT_TIF)) << image.GetLastError();
        ExpectAsLibtiffReadsIt(image, taller);
    }

    // Several scans, left to libtiff.
    JpegFixture progressive;
    progressive.width = 16;
    progressive.height = 16;
    progressive.components = 1;
    progressive.progressive = true;
    // Samples i * 7 wrap at 256, so neighbouring pixels differ.
    for (int i = 0; i < 16 * 16; ++i) progressive.samples.push_back(uint8_t(i * 7));
    const Bytes scans = TiffOfJpegStrip(progressive);
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, scans, RXIMAGE_FORMAT_TIF)) << image.GetLastError();
    ExpectAsLibtiffReadsIt(image, scans);

    // One 16 by 16 grey page in a single strip, the base of each failing case.
    const Bytes grey = WriteTiff({JpegPage(PHOTOMETRIC_MINISBLACK, 16, 16, 16)});

    // The page and strip claim 20 rows, but the frame holds only 16.
    Bytes shorter = grey;
    PatchTag(shorter, TIFFTAG_IMAGELENGTH, 20);
    PatchTag(shorter, TIFFTAG_ROWSPERSTRIP, 20);
    // 24 columns against a 16-column frame.
    Bytes wider = grey;
    PatchTag(wider, TIFFTAG_IMAGEWIDTH, 24);
    // Three RGB samples against a one-component frame.
    Bytes colour = grey;
    PatchTag(colour, TIFFTAG_SAMPLESPERPIXEL, 3);
    PatchTag(colour, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    Bytes notJpeg = grey;
    // The strip comes first, right after the header.
    const uint8_t startOfImage[] = {0xFF, 0xD8};
    // The search starts past the 8-byte header and finds the strip's start-of-image marker;
    // zeroing it leaves the strip no JPEG stream.
    const auto start =
        std::search(notJpeg.begin() + 8, notJpeg.end(), std::begin(startOfImage), std::end(startOfImage));
    ASSERT_NE(start, notJpeg.end());
    start[0] = start[1] = 0;
    struct Case {
        const char* name;
        // References to the files above, which outlive the cases.
        const Bytes& file;
    } cases[] = {
        {"fewer rows", shorter}, {"narrower", wider}, {"one component for three", colour}, {"no JPEG", notJpeg}};
    // Each mismatch must fail with the same message from memory and from disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryProbe failed;
        EXPECT_FALSE(DecodeBytes(failed, c.file, RXIMAGE_FORMAT_TIF));
        EXPECT_STREQ(failed.GetLastError(), "Corrupted TIFF file!");
        LibraryProbe fromDisk;
        EXPECT_FALSE(DecodeFromDisk(fromDisk, c.file));
        EXPECT_STREQ(fromDisk.GetLastError(), "Corrupted TIFF file!");
    }
}

// --- LZW strips

TiffPage LzwPage(uint16_t predictor, uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
    // RGB LZW strips with the given predictor.
    TiffPage page = StripPage(COMPRESSION_LZW, PHOTOMETRIC_RGB, width, height, rowsPerStrip);
    page.predictor = predictor;
    return page;
}

// Samples without a pattern: short strings, the code table filled and
// cleared again, codes of every width.
TiffPage Noisy(TiffPage page) {
    page.sample = [](int x, int y, int c) {
        // Multiplies, XORs and shifts right by 20 to give values with no visible pattern; Value
        // then keeps the low 8 bits.
        return int((uint32_t(x * 3 + c) * 2654435761u ^ uint32_t(y) * 2246822519u) >> 20);
    };
    return page;
}

// One colour: strings that grow long, each code the one just made.
TiffPage Flat(TiffPage page) {
    // Channels 90, 91 and 92 at every pixel.
    page.sample = [](int, int, int c) { return 90 + c; };
    return page;
}

// One sample a pixel of the given kind.
TiffPage Grey(TiffPage page, uint16_t photometric) {
    // Only the colour kind and sample count change. The sample function stays, so a palette page
    // indexes its 256-entry map with it.
    page.photometric = photometric;
    page.samples = 1;
    return page;
}

// LZW strips of RGB, grey and palette indices are decoded into their rows
// here: the pixels are libtiff's own, from memory and from disk, with and
// without differencing, for rows narrower and wider than a step of the
// summing, strips of one and of several rows, and strings short and long.
TEST(TiffDecode, LzwStripsGiveLibtiffsPixels) {
    // Strip heights of 1, 2, 3, 7, 8, 30 and 40 cover single-row and several-row strips; noisy and
    // flat samples give short and long strings.
    ExpectEachDecodesAsLibtiff({
        {"differenced, strips of a row", LzwPage(PREDICTOR_HORIZONTAL, 9, 6, 1)},
        {"differenced, padded rows", LzwPage(PREDICTOR_HORIZONTAL, 13, 7, 3)},
        {"differenced, narrower than a step", LzwPage(PREDICTOR_HORIZONTAL, 5, 4, 2)},
        {"differenced, a step and a pixel", LzwPage(PREDICTOR_HORIZONTAL, 6, 4, 2)},
        {"as stored", LzwPage(PREDICTOR_NONE, 9, 6, 2)},
        {"differenced, noisy", Noisy(LzwPage(PREDICTOR_HORIZONTAL, 700, 30, 30))},
        {"as stored, noisy", Noisy(LzwPage(PREDICTOR_NONE, 301, 20, 7))},
        {"as stored, one colour", Flat(LzwPage(PREDICTOR_NONE, 600, 40, 40))},
        {"differenced, one colour", Flat(LzwPage(PREDICTOR_HORIZONTAL, 64, 8, 8))},
        {"grey, differenced", Grey(Noisy(LzwPage(PREDICTOR_HORIZONTAL, 301, 20, 7)), PHOTOMETRIC_MINISBLACK)},
        {"grey as stored, white is zero", Grey(LzwPage(PREDICTOR_NONE, 13, 7, 3), PHOTOMETRIC_MINISWHITE)},
        {"palette, differenced", Grey(LzwPage(PREDICTOR_HORIZONTAL, 13, 7, 2), PHOTOMETRIC_PALETTE)},
    });
}

// Damaged codes are left to libtiff: a strip it reads decodes to its pixels,
// one it refuses fails as corrupted.
TEST(TiffDecode, DamagedLzwStripsFareAsInLibtiff) {
    // One 40 by 10 strip of noisy differenced samples.
    const TiffPage page = Noisy(LzwPage(PREDICTOR_HORIZONTAL, 40, 10, 10));
    const Bytes good = WriteTiff({page});
    // Copies the good file and overwrites bytes from offset 8 + at, that is at bytes into the
    // strip.
    auto damaged = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + long(8 + at));  // the strip follows the header
        return file;
    };
    Bytes cut = good;
    // Claims only 300 bytes for the strip, so its codes end early.
    PatchTag(cut, TIFFTAG_STRIPBYTECOUNTS, 300);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a code past the table", damaged(2, {0xFF, 0xFF, 0xFF})},
        {"codes changed midway", damaged(40, {0x80, 0x40, 0x20, 0x10})},
        {"codes cut short", cut},
        {"codes in the old bit order", damaged(0, {0x00, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t width = 0, height = 0;
        // Libtiff's own result on the same bytes decides what the codec must do.
        const bool libtiffReads = !LibtiffPixels(c.file, &width, &height).empty();
        LibraryProbe image;
        EXPECT_EQ(DecodeBytes(image, c.file, RXIMAGE_FORMAT_TIF), libtiffReads) << image.GetLastError();
        if (libtiffReads)
            ExpectAsLibtiffReadsIt(image, c.file);
        else
            EXPECT_STREQ(image.GetLastError(), "Corrupted TIFF file!");
    }
}

// --- encoding

RxImage Palette(WORD bpp, bool grey) {
    // A 7 by 5 image of the given depth, using the grey palette or Entry(i) for each index.
    RxImage image(7, 5, bpp, 0);
    int entries = 1 << bpp;
    if (grey)
        image.SetGrayPalette();
    else
        for (int i = 0; i < entries; ++i) image.SetPaletteColor(BYTE(i), TiffPage::Entry(i));
    for (LONG y = 0; y < 5; ++y)
        for (LONG x = 0; x < 7; ++x) image.SetPixelIndex(x, y, BYTE((x * 3 + y) % entries));
    return image;
}

RxImage Colour(bool withAlpha) {
    RxImage image(16, 16, 24, 0);
    if (withAlpha) image.AlphaCreate();
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 16; ++x) {
            // Four flat quadrants: red 40 in rows below 8 and 200 from row 8, green 90 left of
            // column 8 and 160 from it, blue 120 everywhere. The edges fall on JPEG's 8 by 8 block
            // boundaries.
            image.SetPixelColor(x, y, RGBQUAD{BYTE(y < 8 ? 40 : 200), BYTE(x < 8 ? 90 : 160), 120, 0});
            // Alpha rises by 16 per column, from 0 to 240.
            if (withAlpha) image.AlphaSet(x, y, BYTE(x * 16));
        }
    return image;
}

// Every pixel of its own colour, so that a pixel taken from its neighbour or
// channels out of order show; narrow widths reach the row ends.
RxImage Distinct(LONG width) {
    RxImage image(width, 3, 24, 0);
    // (1, 2) gets blue 30, green 160, red 241, RGBQUAD taking blue first.
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < width; ++x)
            image.SetPixelColor(x, y, RGBQUAD{BYTE(10 + x * 20), BYTE(100 + y * 30), BYTE(250 - x * 7 - y), 0});
    return image;
}

// Compares two codec images at the same coordinates, so no row flipping is needed.
void ExpectSame(RxImage& a, RxImage& b, int tolerance) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (LONG y = 0; y < a.GetHeight(); ++y)
        for (LONG x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
            ASSERT_LE(std::abs(p.rgbRed - q.rgbRed), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(p.rgbGreen - q.rgbGreen), tolerance) << x << "," << y;
            ASSERT_LE(std::abs(p.rgbBlue - q.rgbBlue), tolerance) << x << "," << y;
        }
}

// Reads one tag of the given page through libtiff; 0 when the file cannot be opened or the tag is
// absent.
uint32_t TagOf(const Bytes& file, ttag_t tag, int page = 0) {
    std::string path = TempPath("tags.tif");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t value = 0;
    if (tif) {
        TIFFSetDirectory(tif, tdir_t(page));
        // The subfile type is a 32-bit field; the others asked for here are 16-bit.
        if (tag == TIFFTAG_SUBFILETYPE) {
            TIFFGetField(tif, tag, &value);
        } else {
            uint16_t shortValue = 0;
            TIFFGetField(tif, tag, &shortValue);
            value = shortValue;
        }
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    return value;
}

// Each image is saved with no compression option. The file's compression and colour kind show the
// defaults: group 4 for 1 bit, none at 4 bits, PackBits at 8, JPEG for colour.
TEST(TiffEncode, EveryDepthRoundTripsWithItsDefaultCompression) {
    struct Case {
        const char* name;
        RxImage image;
        uint16_t compression, photometric;
        int tolerance;
    } cases[] = {
        {"black and white", Palette(1, true), COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0},
        {"white and black", Palette(1, false), COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0},
        {"grey 4 bits", Palette(4, true), COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 0},
        {"palette 4 bits", Palette(4, false), COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 0},
        {"grey 8 bits", Palette(8, true), COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 0},
        {"palette 8 bits", Palette(8, false), COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE, 0},
        {"colour", Colour(false), COMPRESSION_JPEG, PHOTOMETRIC_RGB, 6},
        {"colour with alpha", Colour(true), COMPRESSION_JPEG, PHOTOMETRIC_RGB, 6},
    };
    // A 1-bit image whose entry 0 is the lighter one.
    cases[1].image.SetPaletteColor(0, RGBQUAD{255, 255, 255, 0});
    // Palette(1, false) began with Entry(0) and Entry(1); these overrides make index 0 white, and
    // the file is still written white-is-zero.
    cases[1].image.SetPaletteColor(1, RGBQUAD{0, 0, 0, 0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A resolution of 200 must survive the round trip.
        c.image.SetXDPI(200);
        // A copy from before saving; the saved image must be unchanged afterwards, including the
        // 1-bit images whose file stores white as zero.
        RxImage before(c.image);
        Bytes file = EncodeBytes(c.image, RXIMAGE_FORMAT_TIF);
        ASSERT_FALSE(file.empty()) << c.image.GetLastError();
        EXPECT_EQ(TagOf(file, TIFFTAG_COMPRESSION), c.compression);
        EXPECT_EQ(TagOf(file, TIFFTAG_PHOTOMETRIC), c.photometric);
        ExpectSame(c.image, before, 0);  // saving leaves the image as it was
        RxImage back;
        ASSERT_TRUE(DecodeBytes(back, file, RXIMAGE_FORMAT_TIF)) << back.GetLastError();
        // Depth and alpha presence come back as saved; pixels must match within the case
        // tolerance, 6 for JPEG.
        EXPECT_EQ(back.GetBpp(), c.image.GetBpp());
        EXPECT_EQ(back.GetXDPI(), 200);
        EXPECT_EQ(back.AlphaIsValid(), c.image.AlphaIsValid());
        ExpectSame(c.image, back, c.tolerance);
    }
}

TEST(TiffEncode, ChosenCompressions) {
    struct Case {
        const char* name;
        RxImage image;
        DWORD option;
        bool ok;
    } cases[] = {
        {"LZW colour with predictor", Colour(false), COMPRESSION_LZW, true},
        {"LZW black and white", Palette(1, true), COMPRESSION_LZW, true},
        {"deflate palette", Palette(8, false), COMPRESSION_ADOBE_DEFLATE, true},
        {"none", Colour(true), COMPRESSION_NONE, true},
        {"none, one pixel wide", Distinct(1), COMPRESSION_NONE, true},
        {"none, two pixels wide", Distinct(2), COMPRESSION_NONE, true},
        {"none, odd width", Distinct(11), COMPRESSION_NONE, true},
        {"group 4 cannot hold colour", Colour(false), COMPRESSION_CCITTFAX4, false},
        {"unknown scheme", Palette(8, true), 12345, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The encode option is taken as a TIFF compression code. Every accepted scheme here is
        // lossless, so the pixels must come back exactly.
        c.image.SetEncodeOption(c.option);
        Bytes file = EncodeBytes(c.image, RXIMAGE_FORMAT_TIF);
        // Rejected choices give no bytes and this message: group 4 refuses colour, and 12345 names
        // no scheme.
        if (!c.ok) {
            EXPECT_TRUE(file.empty());
            EXPECT_STREQ(c.image.GetLastError(), "Error saving TIFF file");
            continue;
        }
        ASSERT_FALSE(file.empty()) << c.image.GetLastError();
        EXPECT_EQ(TagOf(file, TIFFTAG_COMPRESSION), c.option);
        RxImage back;
        ASSERT_TRUE(DecodeBytes(back, file, RXIMAGE_FORMAT_TIF)) << back.GetLastError();
        ExpectSame(c.image, back, 0);
    }
}

// Reads the page name of one page through libtiff; empty if the file, the page or the tag is
// missing.
std::string PageName(const Bytes& file, int page) {
    std::string path = TempPath("names.tif");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::string name;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif) {
        char* text = nullptr;
        if (TIFFSetDirectory(tif, tdir_t(page)) && TIFFGetField(tif, TIFFTAG_PAGENAME, &text) && text) name = text;
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    return name;
}

TEST(TiffEncode, ThreeImagesMakeThreeNamedPages) {
    // A 1-bit grey, an 8-bit palette and a JPEG colour page in one file.
    RxImage first = Palette(1, true), second = Palette(8, false), third = Colour(false);
    RxImage* images[] = {&first, &second, &third};
    RxImage holder;
    RxMemFile file;
    ASSERT_TRUE(file.Open());
    // holder only drives the encode; the pages come from images.
    ASSERT_TRUE(holder.Encode(&file, images, 3, RXIMAGE_FORMAT_TIF)) << holder.GetLastError();
    Bytes bytes(file.GetBuffer(), file.GetBuffer() + file.Size());
    // The test frees the memory file's buffer itself after copying the bytes out.
    std::free(file.GetBuffer());
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // Pages are named Page 1 to Page 3 and marked as pages of a multipage file.
        EXPECT_EQ(PageName(bytes, page), "Page " + std::to_string(page + 1));
        EXPECT_EQ(TagOf(bytes, TIFFTAG_SUBFILETYPE, page), FILETYPE_PAGE);
        RxImage back;
        back.SetFrame(page);
        ASSERT_TRUE(DecodeBytes(back, bytes, RXIMAGE_FORMAT_TIF)) << back.GetLastError();
        EXPECT_EQ(back.GetNumFrames(), 3);
        // The tolerance of 6 covers the JPEG colour page; the other pages must fall within it too.
        ExpectSame(*images[page], back, 6);
    }
}

TEST(TiffEncode, MultiPageErrors) {
    RxImage image = Colour(false), empty;
    RxImage* good[] = {&image};
    RxImage* bad[] = {&image, &empty};
    RxImage* none[] = {nullptr};
    RxMemFile file;
    ASSERT_TRUE(file.Open());
    RxImageTIF codec;
    // Zero images.
    EXPECT_FALSE(codec.Encode(&file, good, 0));
    EXPECT_STREQ(codec.GetLastError(), "multipage TIFF, no images!");
    // An empty image among good ones gives the same message as a null pointer.
    EXPECT_FALSE(codec.Encode(&file, bad, 2));
    EXPECT_STREQ(codec.GetLastError(), "Bad image pointer");
    EXPECT_FALSE(codec.Encode(&file, none, 1));
    EXPECT_STREQ(codec.GetLastError(), "Bad image pointer");
    // A null file.
    EXPECT_FALSE(codec.Encode(static_cast<RxFile*>(nullptr), good, 1));
    EXPECT_STREQ(codec.GetLastError(), "invalid file pointer");
    // None of these failures wrote a byte.
    EXPECT_EQ(file.Size(), 0);
}

// The append encoder keeps its handle between calls, also on a stream
// opened for writing only.
TEST(TiffEncode, AppendWritesPageByPage) {
    std::string path = TempPath("append.tif");
    FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    RxImageTIF codec;
    // One codec for all three pages: the flag is true for the first two and false for the third.
    // The file then holds colour, 8-bit grey and colour pages.
    for (int page = 0; page < 3; ++page) {
        RxImage source = page == 1 ? Palette(8, true) : Colour(false);
        // Copy loads the page into the codec itself, which is then encoded.
        codec.Copy(source);
        ASSERT_TRUE(codec.Encode(stream, page < 2)) << codec.GetLastError();
    }
    std::fclose(stream);
    Bytes bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(PageName(bytes, page), "Page " + std::to_string(page + 1));
        RxImage back;
        back.SetFrame(page);
        ASSERT_TRUE(DecodeBytes(back, bytes, RXIMAGE_FORMAT_TIF)) << back.GetLastError();
        EXPECT_EQ(back.GetNumFrames(), 3);
        EXPECT_EQ(back.GetBpp(), page == 1 ? 8 : 24);
    }

    // A failed page closes the file and starts the count again.
    RxMemFile file;
    ASSERT_TRUE(file.Open());
    // Group 4 refuses the colour image still held in the codec, so this page fails.
    codec.SetEncodeOption(COMPRESSION_CCITTFAX4);
    EXPECT_FALSE(codec.Encode(&file, true));
    codec.SetEncodeOption(0);
    // After the failure, a page without the append flag gives a file of one page, not a page added
    // to earlier ones.
    ASSERT_TRUE(codec.Encode(&file, false)) << codec.GetLastError();
    Bytes single(file.GetBuffer(), file.GetBuffer() + file.Size());
    std::free(file.GetBuffer());
    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, single, RXIMAGE_FORMAT_TIF));
    EXPECT_EQ(back.GetNumFrames(), 1);
}

// Pages found in a file written so far, from its start.
int PagesIn(const Bytes& bytes) {
    RxImage image;
    Bytes copy = bytes;
    // Bytes that do not decode count as no pages.
    if (!DecodeBytes(image, copy, RXIMAGE_FORMAT_TIF)) return 0;
    return image.GetNumFrames();
}

Bytes ContentOf(RxMemFile& file) {
    // Saves the position and restores it after reading everything, so the codec's next page goes
    // where it would have gone.
    const int32_t at = file.Tell();
    Bytes bytes(size_t(file.Size()));
    file.Seek(0, SEEK_SET);
    file.Read(bytes.data(), 1, bytes.size());
    file.Seek(at, SEEK_SET);
    return bytes;
}

// Each appended page is in the file when the call returns, so that a caller
// may free its file before the codec, an ordinary order: the codec then
// never touches it (the sanitizer build sees any access to the freed file).
TEST(TiffEncode, AppendedPagesReachTheFileAtOnce) {
    RxImageTIF* codec = new RxImageTIF;
    RxMemFile* memory = new RxMemFile;
    ASSERT_TRUE(memory->Open());
    for (int page = 0; page < 2; ++page) {
        codec->Copy(page == 0 ? Colour(false) : Palette(8, false));
        ASSERT_TRUE(codec->Encode(memory, true)) << codec->GetLastError();
        // After each call, the bytes so far already decode with page + 1 pages.
        EXPECT_EQ(PagesIn(ContentOf(*memory)), page + 1);
    }
    // The file is deleted before the codec, which must not touch it afterwards.
    delete memory;
    delete codec;

    const std::string path = TempPath("released.tif");
    FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    codec = new RxImageTIF;
    // The same on a stdio stream, which is closed before the codec is deleted; both pages must be
    // in the file.
    for (int page = 0; page < 2; ++page) {
        codec->Copy(Colour(page == 1));
        ASSERT_TRUE(codec->Encode(stream, true)) << codec->GetLastError();
    }
    std::fclose(stream);
    delete codec;
    const Bytes bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    EXPECT_EQ(PagesIn(bytes), 2);
}

TEST(TiffEncode, PagesAreFoundByContent) {
    RxImage image = Palette(8, false);
    RxImage back;
    // With the format unknown, decoding must recognise TIFF from the bytes and report it as the
    // type.
    ASSERT_TRUE(DecodeBytes(back, EncodeBytes(image, RXIMAGE_FORMAT_TIF), RXIMAGE_FORMAT_UNKNOWN))
        << back.GetLastError();
    EXPECT_EQ(back.GetType(), DWORD(RXIMAGE_FORMAT_TIF));
}

}  // namespace
