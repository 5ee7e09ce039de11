/*
 * Builds BMP files byte by byte from a small spec and checks what RxImageBMP makes of them. The
 * checks cover decoded pixels and depth for each header size, bit depth, mask layout and
 * run-length form, the exact error text for malformed input, encoder round trips, resolution
 * limits, cancellation, and a failed decode through RxImage. BmpSpec is filled by Spec and
 * adjusted by With, Rle and Masks, and MakeBmp turns it into bytes. TopDown reads the decoded
 * colours back top row first, so each case compares against a flat list of 0xRRGGBB values. Pixel
 * bytes are given exactly as stored: bottom row first unless the height is negative, with each row
 * padded to four bytes.
 */
#include <gtest/gtest.h>

#include "NativeCodecSupport.h"
#include "image/codecs/RxImageBMP.h"
#include "platform/drawing/formats/LittleEndian.h"

namespace {

// Describes one BMP to build. MakeBmp writes these values without checking them, so a spec can
// also describe invalid files for the error cases, such as bit count 7 or width 0.
struct BmpSpec {
    LONG width = 0, height = 0;
    WORD bits = 0;
    DWORD compression = 0;
    // Picks the info header layout in MakeBmp: 12 gives 16-bit dimensions and three-byte palette
    // entries, 16 gives the short OS/2 form, and any other value gives the 40-byte base followed
    // by zero padding up to this size.
    DWORD headerSize = 40;
    bool fileHeader = true;
    std::vector<RGBQUAD> palette;
    std::vector<uint32_t> masks;  // where the header size puts them
    std::vector<uint8_t> pixels;  // as stored in the file
};

// Windows headers of 52 bytes and more hold the masks; a 40-byte header is
// followed by them.
bool MasksInHeader(DWORD headerSize) { return headerSize >= 52 && headerSize != 64; }

// Writes the optional 14-byte file header, then the info header, then the masks and palette in the
// position MasksInHeader chooses, then the pixel bytes unchanged.
std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    ByteBuilder info;
    if (s.headerSize == 12) {
        // In the core form, width and height are written as 16 bits, so only small sizes can be
        // described here.
        info.u32(12).u16(s.width).u16(s.height).u16(1).u16(s.bits);
    } else if (s.headerSize == 16) {  // the short OS/2 header
        info.u32(16).u32(uint32_t(s.width)).u32(uint32_t(s.height)).u16(1).u16(s.bits);
    } else {
        info.u32(s.headerSize).u32(uint32_t(s.width)).u32(uint32_t(s.height)).u16(1).u16(s.bits);
        // After the bit count come compression, an image size of 0, both resolutions as 3780, the
        // palette length as colours used, and 0 important colours. The resolution fields land at
        // file offsets 38 and 42, which AbsurdResolutionIsKeptInRange overwrites.
        info.u32(s.compression).u32(0).u32(3780).u32(3780).u32(uint32_t(s.palette.size())).u32(0);
        // rest counts the header bytes past the 40-byte base. Masks stored inside the header use
        // part of it and the remainder is zero-filled: 108 with three masks writes 12 mask bytes
        // and 56 zeros, and 44 writes 4 zeros.
        size_t rest = s.headerSize - 40;
        if (MasksInHeader(s.headerSize))
            for (uint32_t m : s.masks) info.u32(m), rest -= 4;
        info.fill(rest, 0);
    }
    // For sizes 12, 16, 40 and 64, any masks follow the header instead.
    if (!MasksInHeader(s.headerSize))
        for (uint32_t m : s.masks) info.u32(m);
    for (const RGBQUAD& c : s.palette) {
        info.u8(c.rgbBlue).u8(c.rgbGreen).u8(c.rgbRed);
        // Only the 12-byte core header stores palette entries without the fourth, reserved byte.
        if (s.headerSize != 12) info.u8(0);
    }
    ByteBuilder file;
    if (s.fileHeader) {
        // The pixel offset is the 14-byte file header plus everything written to info, and the
        // size field adds the pixel bytes. For a 40-byte header with the four-entry palette that
        // is 14 + 40 + 16 = 70.
        size_t offset = 14 + info.bytes.size();
        file.u16(0x4D42).u32(uint32_t(offset + s.pixels.size())).u32(0).u32(uint32_t(offset));
    }
    // Without the file header, as in the BareHeader case, the bytes start directly with the info
    // header.
    return file.raw(info.bytes).raw(s.pixels).bytes;
}

// Entries are RGBQUAD, stored blue, green, red, reserved, so indices 0 to 3 are black, red, green
// and blue: the K, R, G and B of the expected lists.
const std::vector<RGBQUAD> kFour = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};

// Colours of a decoded picture, top row first, as 0xRRGGBB.
std::vector<uint32_t> TopDown(RxImage& image) {
    std::vector<uint32_t> out;
    // Rows are outer and columns inner, so each row appears left to right before the row below it.
    for (LONG y = 0; y < image.GetHeight(); ++y)
        for (LONG x = 0; x < image.GetWidth(); ++x) out.push_back(TopDownRgb(image, x, y));
    return out;
}

struct DecodeCase {
    const char* name;
    BmpSpec spec;
    WORD bpp;                        // of the decoded image
    std::vector<uint32_t> expected;  // top row first
};

class BmpDecode : public ::testing::TestWithParam<DecodeCase> {};

// Decodes the spec's bytes, then checks the reported depth and every pixel. The last error text is
// printed if decoding fails.
TEST_P(BmpDecode, GivesThePixels) {
    const DecodeCase& c = GetParam();
    RxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, MakeBmp(c.spec))) << bmp.GetLastError();
    EXPECT_EQ(bmp.GetBpp(), c.bpp);
    EXPECT_EQ(TopDown(bmp), c.expected);
}

// Expected colours as 0xRRGGBB, matching kFour's entries 1, 2, 3 and 0.
const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0;

// Gives images of 8 bits or fewer the four-entry palette and deeper ones none. Header size 40, a
// file header and no compression are left at their defaults.
BmpSpec Spec(LONG w, LONG h, WORD bits, std::vector<uint8_t> pixels) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.palette = bits <= 8 ? kFour : std::vector<RGBQUAD>();
    s.pixels = std::move(pixels);
    return s;
}

// fileHeader defaults to true, so only a call passing false, such as BareHeader, drops the 14-byte
// file header.
BmpSpec With(BmpSpec s, DWORD headerSize, bool fileHeader = true) {
    s.headerSize = headerSize;
    s.fileHeader = fileHeader;
    return s;
}

// The cases pair 1 with 8-bit pixels and 2 with 4-bit pixels, and use other pairings to reach the
// unsupported-compression errors.
BmpSpec Rle(BmpSpec s, DWORD compression) {
    s.compression = compression;
    return s;
}

// Sets compression 3 together with the masks, listed red, green, blue and, for the 56-byte case,
// alpha. For example, pixel bytes 0x00 0xF8 read as 0xF800, and the five set red bits decode as
// red 0xF8.
BmpSpec Masks(BmpSpec s, std::vector<uint32_t> masks) {
    s.compression = 3;
    s.masks = std::move(masks);
    return s;
}

// Worked example, Bits8: each 2-pixel row takes 4 bytes, so the file's first row 1, 2 is the
// bottom row R, G, and 3, 0 is the top row B, K, giving B, K, R, G top first. Rle8Escapes: a run
// of 2 of index 1 starts the bottom row, 0 0 ends the line, 0 3 copies 3, 2, 1 plus a pad byte, 0
// 0 ends that line, 0 2 2 0 moves two columns right, 1 3 paints one blue pixel, and 0 1 ends.
// Pixels never written read back as K.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpDecode,
    ::testing::Values(
        // Rows are stored bottom-up: the file's first row is the picture's last.
        DecodeCase{"Bits8", Spec(2, 2, 8, {1, 2, 0, 0, 3, 0, 0, 0}), 8, {B, K, R, G}},
        DecodeCase{"NegativeHeightIsTopDown", Spec(2, -2, 8, {1, 2, 0, 0, 3, 0, 0, 0}), 8, {R, G, B, K}},
        DecodeCase{"BareHeader", With(Spec(2, 2, 8, {1, 2, 0, 0, 3, 0, 0, 0}), 40, false), 8, {B, K, R, G}},
        DecodeCase{"CoreHeaderThreeBytePalette", With(Spec(2, 1, 8, {3, 1, 0, 0}), 12), 8, {B, R}},
        DecodeCase{"Header64", With(Spec(2, 1, 8, {3, 1, 0, 0}), 64), 8, {B, R}},
        DecodeCase{"Header124", With(Spec(2, 1, 8, {3, 1, 0, 0}), 124), 8, {B, R}},
        DecodeCase{"ShortOs2Header", With(Spec(2, 1, 8, {3, 1, 0, 0}), 16), 8, {B, R}},
        // Later Windows headers carry the masks themselves (the 56-byte one an
        // alpha mask too, which a 24-bit picture leaves out).
        DecodeCase{"Header52Masks",
                   With(Masks(Spec(2, 1, 16, {0x00, 0xF8, 0xE0, 0x07}), {0xF800, 0x07E0, 0x001F}), 52),
                   24,
                   {0xF80000, 0x00FC00}},
        DecodeCase{"Header56Masks",
                   With(Masks(Spec(1, 1, 32, {0x11, 0x22, 0x33, 0x44}), {0xFF000000, 0xFF0000, 0xFF00, 0xFF}), 56),
                   24,
                   {0x443322}},
        DecodeCase{"Header108Masks",
                   With(Masks(Spec(2, 1, 16, {0x00, 0xF8, 0xE0, 0x07}), {0xF800, 0x07E0, 0x001F}), 108),
                   24,
                   {0xF80000, 0x00FC00}},
        DecodeCase{"Bits1", Spec(3, 1, 1, {0xA0, 0, 0, 0}), 1, {R, K, R}},
        DecodeCase{"Bits4", Spec(3, 1, 4, {0x12, 0x30, 0, 0}), 4, {R, G, B}},
        DecodeCase{"Bits24", Spec(2, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0}), 24, {0x030201, 0x060504}},
        DecodeCase{"Bits32", Spec(2, 1, 32, {1, 2, 3, 99, 4, 5, 6, 99}), 24, {0x030201, 0x060504}},
        // 5-5-5: 0x7FFF is white with the low three bits of every channel clear.
        DecodeCase{"Bits16Default555", Spec(2, 1, 16, {0xFF, 0x7F, 0x1F, 0x00}), 24, {0xF8F8F8, 0x0000F8}},
        DecodeCase{"Bits16Masks565",
                   Masks(Spec(2, 1, 16, {0x00, 0xF8, 0xE0, 0x07}), {0xF800, 0x07E0, 0x001F}),
                   24,
                   {0xF80000, 0x00FC00}},
        DecodeCase{"Bits32MasksReordered",
                   Masks(Spec(1, 1, 32, {0x11, 0x22, 0x33, 0x44}), {0x000000FF, 0x0000FF00, 0x00FF0000}),
                   24,
                   {0x112233}},
        // RLE8: a run, end of line, an odd absolute run (padded), a delta, end of bitmap.
        DecodeCase{"Rle8Escapes",
                   Rle(Spec(4, 3, 8, {2, 1, 0, 0, 0, 3, 3, 2, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1}), 1),
                   8,
                   {K, K, B, K, B, G, R, K, R, R, K, K}},
        // RLE4: a run alternates its two nibbles; an absolute run of three nibbles.
        DecodeCase{"Rle4Escapes",
                   Rle(Spec(4, 2, 4, {4, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1}), 2),
                   4,
                   {B, G, R, K, R, G, R, G}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Holds the bytes to decode and the exact error text expected. The second constructor builds the
// bytes from a spec with MakeBmp.
struct ErrorCase {
    ErrorCase(const char* name, std::vector<uint8_t> bytes, const char* error)
        : name(name),
          bytes(std::move(bytes)),
          error(error) {}
    ErrorCase(const char* name, const BmpSpec& spec, const char* error) : ErrorCase(name, MakeBmp(spec), error) {}
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
};

class BmpErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each malformed input must make decoding fail and leave exactly the listed text in GetLastError.
TEST_P(BmpErrors, FailWithText) {
    RxImageBMP bmp;
    EXPECT_FALSE(DecodeBytes(bmp, GetParam().bytes));
    EXPECT_STREQ(bmp.GetLastError(), GetParam().error);
}

// Drops the last cut bytes of a built file. cut must not exceed the file size, because the
// subtraction is unsigned.
std::vector<uint8_t> Truncated(const BmpSpec& spec, size_t cut) {
    std::vector<uint8_t> bytes = MakeBmp(spec);
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// TruncatedRows builds 4 rows of 12 bytes, 48 in all, and cuts 5, so the last rows are short.
// RleRunPastLastRow ends the only row with 0 0, then asks for a run of 2. RleDeltaPastLastRow
// moves 5 rows up in a 2-row image. HugeDimensions and HugePlainRows claim the same size, but
// plain rows fail on data length while run-length data reaches the memory limit. Compression 1
// gives a different text on 4 bits than on 24 or 32.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BmpErrors,
    ::testing::Values(
        ErrorCase{"TooShort", std::vector<uint8_t>{'B', 'M', 1, 2}, "Not a BMP"},
        ErrorCase{"PageImage", PageImage(40, 30), "Error reading BMP info"},
        ErrorCase{"OddHeaderSize", With(Spec(2, 1, 8, {0, 0, 0, 0}), 44), "Error reading BMP info"},
        ErrorCase{"BitCount7", Spec(2, 1, 7, {0, 0, 0, 0}), "Error reading BMP info"},
        ErrorCase{"ZeroWidth", Spec(0, 1, 8, {}), "Error reading BMP info"},
        // Run-length data has no least length: the decode limit refuses the size.
        ErrorCase{"HugeDimensions", Rle(Spec(0x7FFFFFFF, 0x7FFFFFF, 8, {0, 1}), 1), "Can't allocate memory"},
        ErrorCase{"HugePlainRows", Spec(0x7FFFFFFF, 0x7FFFFFF, 24, {}), "Unexpected end of BMP data"},
        ErrorCase{"Rle8On4Bits", Rle(Spec(2, 1, 4, {0, 1}), 1), "compression type not supported"},
        ErrorCase{"Jpeg8Bits", Rle(Spec(2, 1, 8, {0, 1}), 4), "compression type not supported"},
        ErrorCase{"Rle24", Rle(Spec(1, 1, 24, {0, 0, 0, 0}), 1), "unknown compression"},
        ErrorCase{"Rle32", Rle(Spec(1, 1, 32, {0, 0, 0, 0}), 1), "unknown compression"},
        ErrorCase{"TruncatedRows", Truncated(Spec(4, 4, 24, std::vector<uint8_t>(48, 1)), 5),
                  "Unexpected end of BMP data"},
        ErrorCase{"RleWithoutEnd", Rle(Spec(2, 2, 8, {2, 1}), 1), "Unexpected end of BMP data"},
        ErrorCase{"RleRunPastLastRow", Rle(Spec(2, 1, 8, {0, 0, 2, 1}), 1), "RLE data passes the end of the bitmap"},
        ErrorCase{"RleDeltaPastLastRow", Rle(Spec(2, 2, 8, {0, 2, 0, 5, 1, 1}), 1),
                  "RLE data passes the end of the bitmap"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Encodes a 13 x 7 pattern at each depth, checks the file header fields, and decodes it back
// expecting the same depth, resolution and pixels.
TEST(BmpEncode, RoundTripKeepsEveryDepth) {
    for (WORD bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        RxImage image;
        MakePattern(image, 13, 7, bpp);
        image.SetXDPI(300);
        bool ok = false;
        std::vector<uint8_t> bytes = EncodeBytes<RxImageBMP>(image, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Offset 2 holds the file size, which must equal the number of bytes produced.
        EXPECT_EQ(LittleEndian::U32(bytes.data() + 2), bytes.size());
        // Offset 10 holds the pixel offset, so the encoder must write a 40-byte info header
        // followed directly by the palette.
        EXPECT_EQ(LittleEndian::U32(bytes.data() + 10), 14 + 40 + image.GetPaletteSize());
        RxImageBMP back;
        ASSERT_TRUE(DecodeBytes(back, bytes)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(back.GetXDPI(), 300);
        EXPECT_TRUE(SamePixels(image, back));
    }
}

TEST(BmpDecode, AbsurdResolutionIsKeptInRange) {
    std::vector<uint8_t> bytes = MakeBmp(Spec(2, 1, 8, {1, 2, 0, 0}));
    // Sets both resolution fields to 0x7FFFFFFF, the largest positive 32-bit value, which the
    // decoder limits to 1000000.
    for (int field : {38, 42}) {  // pixels per metre, x and y
        bytes[field] = 0xFF, bytes[field + 1] = 0xFF, bytes[field + 2] = 0xFF, bytes[field + 3] = 0x7F;
    }
    RxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, bytes));
    EXPECT_EQ(bmp.GetXDPI(), 1000000);
    // Turns the x field into 0xFFFFFFFF, which is -1 when read as signed. A negative resolution
    // comes back as 0.
    bytes[41] = 0xFF;  // negative
    RxImageBMP negative;
    ASSERT_TRUE(DecodeBytes(negative, bytes));
    EXPECT_EQ(negative.GetXDPI(), 0);
}

TEST(BmpEncode, EmptyImageFails) {
    RxImageBMP empty;
    RxMemFile file;
    file.Open();
    EXPECT_FALSE(empty.Encode(&file));
    EXPECT_STREQ(empty.GetLastError(), "Cannot encode an empty image");
    // A failed encode writes nothing to the file.
    EXPECT_EQ(file.Size(), 0);
}

TEST(BmpDecode, EscapeCancels) {
    RxImageBMP bmp;
    // An escape set before decoding makes the decode stop with the text Cancelled instead of
    // producing a picture.
    bmp.SetEscape(1);
    EXPECT_FALSE(DecodeBytes(bmp, MakeBmp(Spec(2, 2, 8, {1, 2, 0, 0, 3, 0, 0, 0}))));
    EXPECT_STREQ(bmp.GetLastError(), "Cancelled");
}

TEST(BmpDecode, FailureKeepsThePreviousPicture) {
    RxImage image;
    MakePattern(image, 5, 5, 8);
    std::vector<uint8_t> bad = PageImage(4, 4);
    // PageImage bytes fail as a BMP when the format is given explicitly. The image keeps its 5 x 5
    // picture and carries the codec's error text.
    EXPECT_FALSE(image.Decode(bad.data(), DWORD(bad.size()), RXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_STREQ(image.GetLastError(), "Error reading BMP info");
}

}  // namespace
