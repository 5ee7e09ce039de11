/*
 * Checks the PCX and WBMP codecs by building files byte by byte, decoding them and comparing every
 * pixel top row first, and by encoding pattern images and decoding them back. MakePcx writes the
 * 128-byte header before the scan-line data: four one-byte fields, six 16-bit words, a 48-byte
 * palette, a reserved byte, planes, line length, palette type and 58 bytes of fill. Each PcxSpec
 * therefore reads like the header it yields. Parameterised suites cover pixel layouts and exact
 * error texts, and plain tests cover WBMP size coding, encoder limits and how palette order is
 * written.
 */
#include <gtest/gtest.h>

#include "NativeCodecSupport.h"
#include "image/codecs/RxImagePCX.h"
#include "image/codecs/RxImageWBMP.h"

namespace {

// Fields are in positional order, so brace initialisers read as bits, planes, width, height, bytes
// per line, data; an empty palette16 leaves the header palette all zero.
struct PcxSpec {
    int bitsPerPixel, planes, width, height, bytesPerLine;
    std::vector<uint8_t> data;
    std::vector<uint8_t> palette16 = {};
    int manufacturer = 10, encoding = 1;
    int version = 5;
};

// The window runs 0..width-1 by 0..height-1 and the DPI is fixed at 72 by 150, which the decode
// test checks; the palette is zero-padded or cut to 48 bytes, and data follows unchanged,
// including any trailing 256-colour palette.
std::vector<uint8_t> MakePcx(const PcxSpec& s) {
    ByteBuilder b;
    b.u8(s.manufacturer).u8(s.version).u8(s.encoding).u8(s.bitsPerPixel);
    b.u16(0).u16(0).u16(s.width - 1).u16(s.height - 1).u16(72).u16(150);
    std::vector<uint8_t> palette = s.palette16;
    palette.resize(48);
    b.raw(palette).u8(0).u8(s.planes).u16(s.bytesPerLine).u16(1).fill(58, 0);
    return b.raw(s.data).bytes;
}

// The leading 12 is the signature the decoder needs before a 256-colour palette; entry i is (i,
// 255-i, i/2), so index 5 decodes to 0x05FA02 and index 7 to 0x07F803.
std::vector<uint8_t> Palette256() {
    std::vector<uint8_t> p = {12};
    for (int i = 0; i < 256; ++i) {
        p.push_back(uint8_t(i));
        p.push_back(uint8_t(255 - i));
        p.push_back(uint8_t(i / 2));
    }
    return p;
}

// Takes a by value and appends b, used to put the 256-colour palette after the scan lines.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// bpp is the depth the decoder must report, which may differ from the file's bits per pixel, e.g.
// 24 for three 8-bit planes.
struct DecodeCase {
    const char* name;
    PcxSpec spec;
    WORD bpp;
    std::vector<uint32_t> expected;  // top row first
};

class PcxDecode : public ::testing::TestWithParam<DecodeCase> {};

// TopDownRgb indexes rows from the top, so expected lists read in file order for a PCX.
TEST_P(PcxDecode, GivesThePixels) {
    const DecodeCase& c = GetParam();
    RxImagePCX pcx;
    ASSERT_TRUE(DecodeBytes(pcx, MakePcx(c.spec))) << pcx.GetLastError();
    EXPECT_EQ(pcx.GetBpp(), c.bpp);
    EXPECT_EQ(pcx.GetXDPI(), 72);
    EXPECT_EQ(pcx.GetYDPI(), 150);
    std::vector<uint32_t> pixels;
    for (LONG y = 0; y < pcx.GetHeight(); ++y)
        for (LONG x = 0; x < pcx.GetWidth(); ++x) pixels.push_back(TopDownRgb(pcx, x, y));
    EXPECT_EQ(pixels, c.expected);
}

// Eleven RGB entries that MakePcx zero-fills to sixteen: 1 red, 2 green, 3 blue, 5 (1,2,3) and 10
// (7,8,9), so a stray index shows up as black.
const std::vector<uint8_t> kSixteen = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 1, 2,
                                       3, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 7, 8, 9};

// Planes3 stores each line as red, green and blue planes in turn, so 10, 30, 50 make 0x0A1E32; in
// Planes4 the fourth plane's 99 shows in no colour. In Planes4Bits1 pixel 0 has bits 0 and 2
// (index 5), pixel 1 bits 1 and 3 (index 10). Bits2 reads 0x1B as indices 0, 1, 2, 3. With the EGA
// palette 0x6E gives 6 and 14, and 0x20 gives 2 as 0x00AA00 rather than kSixteen's 0x00FF00.
INSTANTIATE_TEST_SUITE_P(
    Variants, PcxDecode,
    ::testing::Values(
        // First scan line is the top row; 0xC3 repeats the next byte three times.
        DecodeCase{"Bits8Palette",
                   {8, 1, 3, 2, 4, Concat({0xC3, 5, 0, 1, 2, 3, 0}, Palette256())},
                   8,
                   {0x05FA02, 0x05FA02, 0x05FA02, 0x01FE00, 0x02FD01, 0x03FC01}},
        // A run reaching across the end of a scan line continues on the next.
        DecodeCase{"RunAcrossLines",
                   {8, 1, 2, 2, 2, Concat({0xC4, 7}, Palette256())},
                   8,
                   {0x07F803, 0x07F803, 0x07F803, 0x07F803}},
        DecodeCase{"Planes3", {8, 3, 2, 1, 2, {10, 20, 30, 40, 50, 60}}, 24, {0x0A1E32, 0x14283C}},
        DecodeCase{"Planes4", {8, 4, 1, 1, 2, {10, 0, 20, 0, 30, 0, 99, 0}}, 24, {0x0A141E}},
        DecodeCase{"Bits1", {1, 1, 9, 1, 2, {0xA0, 0x80}}, 1, {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}},
        // Four planes of one bit: plane p gives bit p of the index.
        DecodeCase{
            "Planes4Bits1", {1, 4, 2, 1, 2, {0x80, 0, 0x40, 0, 0x80, 0, 0x40, 0}, kSixteen}, 4, {0x010203, 0x070809}},
        DecodeCase{"Bits2", {2, 1, 4, 1, 2, {0x1B, 0}, kSixteen}, 4, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
        // Version 3 files hold no palette (the header's is all zero): the
        // standard 16 EGA colours, here 5 magenta, 10 light green, 1 blue, 15
        // white. So does a header palette of nothing but black.
        DecodeCase{"Version3Planes4",
                   {1, 4, 2, 1, 2, {0x80, 0, 0x40, 0, 0x80, 0, 0x40, 0}, {}, 10, 1, 3},
                   4,
                   {0xAA00AA, 0x55FF55}},
        DecodeCase{"Version3Bits4", {4, 1, 2, 1, 2, {0x1F, 0}, {}, 10, 1, 3}, 4, {0x0000AA, 0xFFFFFF}},
        DecodeCase{"AllBlackPalette", {4, 1, 2, 1, 2, {0x6E, 0}, {}}, 4, {0xAA5500, 0xFFFF55}},
        // Version 3 says the header holds no palette: whatever its bytes say
        // is not read.
        DecodeCase{"Version3IgnoresHeaderPalette", {4, 1, 1, 1, 2, {0x20, 0}, kSixteen, 10, 1, 3}, 4, {0x00AA00}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// error is the exact text GetLastError must return.
struct ErrorCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
};

class PcxErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PcxErrors, FailWithText) {
    RxImagePCX pcx;
    EXPECT_FALSE(DecodeBytes(pcx, GetParam().bytes));
    EXPECT_STREQ(pcx.GetLastError(), GetParam().error);
}

// Aggregate initialisation cannot name manufacturer and encoding without first giving palette16,
// so this copies a spec and overrides just those two.
PcxSpec Bad(PcxSpec s, int manufacturer, int encoding) {
    s.manufacturer = manufacturer;
    s.encoding = encoding;
    return s;
}

// RunPastImage's 0xC5 asks for five bytes where two lines of two hold four. Truncated gives 3 of
// 16 bytes. NoPaletteSignature puts 11 after the 8-bit lines where 12 is needed. LineTooShort
// declares 4 bytes per line for 9 one-byte pixels.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PcxErrors,
    ::testing::Values(
        ErrorCase{"Short", {10, 5, 1}, "Can't read PCX image"},
        ErrorCase{"PageImage", PageImage(40, 40), "Error: Not a PCX file"},
        ErrorCase{"Encoding2", MakePcx(Bad({8, 1, 1, 1, 2, {0, 0}}, 10, 2)), "PCX file has unknown encoding scheme"},
        ErrorCase{"Planes5", MakePcx({1, 5, 1, 1, 2, {}}), "Can't handle image with more than 4 planes"},
        ErrorCase{"RunPastImage", MakePcx({8, 1, 2, 2, 2, {0xC5, 1}}), "repeat count spans end of image"},
        ErrorCase{"Truncated", MakePcx({8, 1, 4, 4, 4, {1, 2, 3}}), "corrupted PCX"},
        ErrorCase{"NoPaletteSignature", MakePcx({8, 1, 1, 1, 2, {1, 2, 11}}), "bad color map signature"},
        ErrorCase{"PackedPlanes", MakePcx({8, 2, 1, 1, 2, {}}), "Can't handle packed pixels with more than 1 plane."},
        ErrorCase{"Bits16", MakePcx({16, 1, 1, 1, 2, {}}), "Can't handle more than 1 bit per pixel"},
        ErrorCase{"LineTooShort", MakePcx({8, 1, 9, 1, 4, {}}), "corrupted PCX"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Widths 1, 8 and 67 cover a single pixel, an even line and an odd one, each at both depths the
// encoder accepts.
TEST(PcxEncode, RoundTripKeepsEveryDepth) {
    for (WORD bpp : {8, 24}) {
        for (LONG width : {1, 8, 67}) {
            SCOPED_TRACE(std::to_string(bpp) + " bits, width " + std::to_string(width));
            RxImage image;
            MakePattern(image, width, 5, bpp);
            // Bytes of 0xC0 and above must be coded as runs to survive.
            if (bpp == 8) image.SetPixelIndex(0, 0, 0xC7);
            bool ok = false;
            std::vector<uint8_t> bytes = EncodeBytes<RxImagePCX>(image, &ok);
            ASSERT_TRUE(ok);
            RxImagePCX back;
            ASSERT_TRUE(DecodeBytes(back, bytes)) << back.GetLastError();
            EXPECT_EQ(back.GetBpp(), bpp);
            EXPECT_TRUE(SamePixels(image, back));
        }
    }
}

// ok starts true, so a false can only come from the encoder refusing 1 and 4 bits.
TEST(PcxEncode, OtherDepthsRefused) {
    for (WORD bpp : {1, 4}) {
        RxImage image;
        MakePattern(image, 3, 3, bpp);
        bool ok = true;
        std::string error;
        EncodeBytes<RxImagePCX>(image, &ok, &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Bit depth must be 8 or 24");
    }
}

TEST(Wbmp, DecodesRowsFromTheTop) {
    RxImageWBMP wbmp;
    // Type 0 and fixed header 0, then width 10 and height 2 in one byte each; rows take 2 bytes
    // and a set bit is white, so 0xFF, 0xC0 whitens the first row's 10 pixels and 0x80, 0x00 only
    // the second row's first.
    ASSERT_TRUE(DecodeBytes(wbmp, {0, 0, 10, 2, 0xFF, 0xC0, 0x80, 0x00})) << wbmp.GetLastError();
    EXPECT_EQ(wbmp.GetBpp(), 1);
    EXPECT_EQ(wbmp.GetWidth(), 10);
    EXPECT_EQ(TopDownRgb(wbmp, 9, 0), 0xFFFFFFu);
    EXPECT_EQ(TopDownRgb(wbmp, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(TopDownRgb(wbmp, 1, 1), 0u);
}

TEST(Wbmp, MultiByteSizes) {
    // 200 = 0x81 0x48 as a multi-byte integer.
    std::vector<uint8_t> bytes = {0, 0, 0x81, 0x48, 1};
    // One row of 200 one-bit pixels needs 200 / 8 = 25 bytes.
    bytes.resize(bytes.size() + 25, 0xFF);
    RxImageWBMP wbmp;
    ASSERT_TRUE(DecodeBytes(wbmp, bytes)) << wbmp.GetLastError();
    EXPECT_EQ(wbmp.GetWidth(), 200);
    EXPECT_EQ(wbmp.GetHeight(), 1);
}

// Some writers put each side in one plain byte; a side of 128 to 255 then has
// its top bit set, which the standard reading takes as "more bytes follow".
// That reading is taken when only it gives the file's length.
TEST(Wbmp, OneByteSizesOfOtherWriters) {
    struct Case {
        int width, height;
    };
    // Every case has a side from 128 to 255 stored in one byte; 9 x 200 tests the height alone and
    // 128 the smallest such side.
    for (const Case& c : {Case{200, 3}, Case{255, 255}, Case{128, 1}, Case{9, 200}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> bytes = {0, 0, uint8_t(c.width), uint8_t(c.height)};
        // Rows round up to whole bytes, e.g. 25 for 200 and 2 for 9.
        const size_t rowBytes = size_t(c.width + 7) / 8;
        for (int row = 0; row < c.height; ++row) {
            bytes.push_back(row % 2 ? 0x00 : 0x80);  // the first pixel white in every other row
            bytes.insert(bytes.end(), rowBytes - 1, 0);
        }
        RxImageWBMP wbmp;
        ASSERT_TRUE(DecodeBytes(wbmp, bytes)) << wbmp.GetLastError();
        EXPECT_EQ(wbmp.GetWidth(), c.width);
        EXPECT_EQ(wbmp.GetHeight(), c.height);
        EXPECT_EQ(TopDownRgb(wbmp, 0, 0), 0xFFFFFFu);
        // The last row has index height-1, white only when even: 3 rows end white, 200 rows end
        // black.
        EXPECT_EQ(TopDownRgb(wbmp, 0, c.height - 1), c.height % 2 ? 0xFFFFFFu : 0u);
    }
}

TEST(Wbmp, Errors) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // {0, 0, 5} lacks a height, the next two give a zero width or height, 9 wide by 2 rows needs 4
    // data bytes but has 3, and the last gives each side four 7-bit groups of 127, 2^28 - 1, for
    // which Create fails.
    for (const Case& c : {Case{{}, "Not a WBMP"}, Case{{0, 0, 5}, "Not a WBMP"},
                          Case{PageImage(3, 3), "Unsupported WBMP type"}, Case{{0, 0, 0, 4}, "Corrupted WBMP"},
                          Case{{0, 0, 4, 0}, "Corrupted WBMP"}, Case{{0, 0, 9, 2, 0xFF, 0xFF, 0xFF}, "Corrupted WBMP"},
                          Case{{0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}, "WBMP Create failed"}}) {
        RxImageWBMP wbmp;
        EXPECT_FALSE(DecodeBytes(wbmp, c.bytes));
        EXPECT_STREQ(wbmp.GetLastError(), c.error);
    }
}

// Widths up to 255 round-trip; the second loop shows 256 on either side, or 8 bits, is refused.
TEST(Wbmp, EncodeRoundTripAndLimits) {
    for (LONG width : {1, 13, 200, 255}) {
        SCOPED_TRACE(width);
        RxImage image;
        MakePattern(image, width, 3, 1);
        // Index 0 black and 1 white, matching WBMP's set bit as white, so SamePixels can compare
        // indices directly.
        image.SetPaletteColor(0, 0, 0, 0);
        image.SetPaletteColor(1, 255, 255, 255);
        bool ok = false;
        std::vector<uint8_t> bytes = EncodeBytes<RxImageWBMP>(image, &ok);
        ASSERT_TRUE(ok);
        RxImageWBMP back;
        ASSERT_TRUE(DecodeBytes(back, bytes)) << back.GetLastError();
        EXPECT_TRUE(SamePixels(image, back));
    }
    struct Case {
        LONG width, height;
        WORD bpp;
    };
    for (Case c : {Case{256, 1, 1}, Case{1, 256, 1}, Case{4, 4, 8}}) {
        RxImage image;
        MakePattern(image, c.width, c.height, c.bpp);
        bool ok = true;
        std::string error;
        EncodeBytes<RxImageWBMP>(image, &ok, &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Can't save this image as WBMP");
    }
}

TEST(Wbmp, WhiteFirstPaletteIsWrittenSoItLooksTheSame) {
    RxImage image;
    image.Create(8, 1, 1, 0);
    image.SetPaletteColor(0, 255, 255, 255);
    image.SetPaletteColor(1, 0, 0, 0);
    // Indices 0 to 3 are 0 and 4 to 7 are 1, so the left half takes entry 0, white here.
    image.Clear(0x0F);  // left half white, right half black
    std::vector<uint8_t> bytes = EncodeBytes<RxImageWBMP>(image);
    ASSERT_EQ(bytes.size(), 5u);
    // Five bytes are type, header, width, height and one row byte; 0xF0 sets the bits of the white
    // half, so the written file looks like the source.
    EXPECT_EQ(bytes[4], 0xF0);
}

}  // namespace
