/*
 * Tests the PNG codec, RxImagePNG, directly and through LibraryProbe, using files built by
 * PngFixture or assembled by hand with zlib. Sample, PaletteEntry, Level and ExpectedAt predict
 * each decoded pixel for every colour type and bit depth. RowsByLibpng and RowsOfImage give the
 * two sides of a byte-for-byte row comparison for plain 8-bit files. Other tests cover
 * transparency, background, resolution, damaged and truncated data, reading from memory, a
 * seekable stream and a pipe, cancellation, and the encoder's round trips, alpha, palette
 * transparency and write failures.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include "LibraryFixtures.h"
#include "image/RxMemFile.h"
#include "image/codecs/RxImagePNG.h"

namespace {

const int kWidth = 11, kHeight = 7;  // odd sizes exercise every interlace pass and row padding

// Gives the sample of component c at (x, y), kept below 2^depth; for example, (1, 0, 0, 8) gives
// 37, and at depth 1 only the lowest bit survives.
int Sample(int x, int y, int c, int depth) { return (x * 37 + y * 91 + c * 53 + x * y * 5) % (1 << depth); }

// Returns the samples per pixel for a colour type; palette and any other type count as one index.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// Palette colour for index i; bytes wrap past 255, so i = 9 gives red 9*29+3 = 264, stored as 8.
RGBQUAD PaletteEntry(int i) { return RGBQUAD{BYTE(i * 29 + 3), BYTE(i * 13 + 1), BYTE(i * 7), 0}; }

PngFixture Picture(int colorType, int depth, bool interlaced) {
    PngFixture png;
    png.width = kWidth;
    png.height = kHeight;
    png.colorType = colorType;
    png.bitDepth = depth;
    png.interlaced = interlaced;
    int channels = Channels(colorType);
    for (int y = 0; y < kHeight; ++y) {
        // A row holds width x channels samples of depth bits, rounded up to whole bytes: 11
        // one-bit samples take 2 bytes, and 11 RGB 16-bit pixels take 66.
        Bytes row((size_t(kWidth * channels * depth) + 7) / 8, 0);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = Sample(x, y, c, depth);
                // bit is the position of the sample's first bit within the row.
                size_t bit = size_t(x * channels + c) * size_t(depth);
                if (depth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else {
                    // Samples below 8 bits are packed from the most significant bit; a 2-bit
                    // sample starting at bit 2 is shifted left by 8 - 2 - 2 = 4.
                    row[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
                }
            }
        png.rows.push_back(row);
    }
    // A palette gets one red, green, blue entry per possible index, 2^depth entries in all.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        for (int i = 0; i < (1 << depth); ++i) {
            RGBQUAD e = PaletteEntry(i);
            png.palette.insert(png.palette.end(), {e.rgbRed, e.rgbGreen, e.rgbBlue});
        }
    return png;
}

// A sample as the image holds it: 16-bit samples keep their high byte,
// grey levels below 8 bits are spread over 0..255.
BYTE Level(int v, int depth) {
    if (depth == 16) return BYTE(v >> 8);
    if (depth == 8) return BYTE(v);
    // For example, a 2-bit level 2 becomes 2*255/3 = 170, and a 4-bit 15 becomes 255.
    return BYTE(v * 255 / ((1 << depth) - 1));
}

struct Expected {
    RGBQUAD colour;
    int alpha;  // -1 without alpha
};

// Predicts the decoded pixel from Sample. RGBQUAD's first field is blue, so the braces list
// channel 2 first and red, channel 0, third. Alpha is the channel after the colour channels, or -1
// when the type has none.
Expected ExpectedAt(int colorType, int depth, int x, int y) {
    auto s = [&](int c) { return Sample(x, y, c, depth); };
    switch (colorType) {
        case PNG_COLOR_TYPE_PALETTE: return {PaletteEntry(s(0)), -1};
        case PNG_COLOR_TYPE_GRAY: {
            BYTE g = Level(s(0), depth);
            return {RGBQUAD{g, g, g, 0}, -1};
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            BYTE g = Level(s(0), depth);
            return {RGBQUAD{g, g, g, 0}, Level(s(1), depth)};
        }
        case PNG_COLOR_TYPE_RGB: return {RGBQUAD{Level(s(2), depth), Level(s(1), depth), Level(s(0), depth), 0}, -1};
        default: return {RGBQUAD{Level(s(2), depth), Level(s(1), depth), Level(s(0), depth), 0}, Level(s(3), depth)};
    }
}

// Every colour type except grey and palette decodes to 24 bpp. 16-bit grey is reduced to 8 bpp and
// 2-bit samples widen to 4, while 1, 4 and 8 bits are kept.
WORD ExpectedBpp(int colorType, int depth) {
    if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_PALETTE) return 24;
    return depth == 16 ? 8 : depth == 2 ? 4 : WORD(depth);
}

// Every colour type with every bit depth it allows, plain and interlaced.
TEST(PngDecode, EveryColourTypeAndDepth) {
    // Lists each colour type with the bit depths PNG allows for it.
    struct Kind {
        int colorType;
        std::vector<int> depths;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},    {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const Kind& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true}) {
                SCOPED_TRACE(testing::Message() << "colour type " << kind.colorType << ", depth " << depth
                                                << (interlaced ? ", interlaced" : ""));
                Bytes file = Picture(kind.colorType, depth, interlaced).Build();
                ASSERT_FALSE(file.empty());
                LibraryProbe image;
                ASSERT_TRUE(DecodeBytes(image, file, RXIMAGE_FORMAT_PNG)) << image.GetLastError();
                EXPECT_EQ(image.GetBpp(), ExpectedBpp(kind.colorType, depth));
                EXPECT_EQ(image.GetWidth(), kWidth);
                EXPECT_EQ(image.GetHeight(), kHeight);
                EXPECT_EQ(image.GetType(), DWORD(RXIMAGE_FORMAT_PNG));
                // The alpha types are exactly those with the alpha mask bit, and only they must
                // produce an alpha plane.
                bool withAlpha = (kind.colorType & PNG_COLOR_MASK_ALPHA) != 0;
                EXPECT_EQ(image.AlphaIsValid(), withAlpha);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        Expected e = ExpectedAt(kind.colorType, depth, x, y);
                        // Image rows are bottom up, so file row y is image row kHeight - 1 - y.
                        RGBQUAD got = image.GetPixelColor(x, kHeight - 1 - y);
                        ASSERT_EQ(got.rgbRed, e.colour.rgbRed) << x << "," << y;
                        ASSERT_EQ(got.rgbGreen, e.colour.rgbGreen) << x << "," << y;
                        ASSERT_EQ(got.rgbBlue, e.colour.rgbBlue) << x << "," << y;
                        if (withAlpha) {
                            ASSERT_EQ(image.AlphaGet(x, kHeight - 1 - y), e.alpha) << x << "," << y;
                        }
                    }
            }
}

// A two-pixel palette image using indices 0 and 1 of a two-entry palette; trans holds the
// transparency bytes, which may cover fewer entries than the palette has.
PngFixture TinyPalette(std::vector<uint8_t> trans) {
    PngFixture png;
    png.width = 2;
    png.height = 1;
    png.colorType = PNG_COLOR_TYPE_PALETTE;
    png.bitDepth = 8;
    png.rows = {Bytes{0, 1}};
    png.palette = {10, 20, 30, 40, 50, 60};
    png.trans = trans;
    return png;
}

// One fully transparent entry becomes a transparent index rather than palette alpha, so entry 1
// keeps reserved 0.
TEST(PngDecode, SingleTransparentEntryBecomesTheTransparentIndex) {
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, TinyPalette({0}).Build(), RXIMAGE_FORMAT_PNG)) << image.GetLastError();
    EXPECT_EQ(image.GetTransIndex(), 0);
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
    EXPECT_EQ(image.GetPaletteColor(1).rgbReserved, 0);
}

// A partly transparent entry needs palette alpha: entry 0 gets 128, and no single transparent
// index is set.
TEST(PngDecode, PartialTransparencyBecomesPaletteAlpha) {
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, TinyPalette({128}).Build(), RXIMAGE_FORMAT_PNG)) << image.GetLastError();
    EXPECT_EQ(image.GetTransIndex(), -1);
    EXPECT_TRUE(image.AlphaPaletteIsEnabled());
    EXPECT_EQ(image.GetPaletteColor(0).rgbReserved, 128);
    EXPECT_EQ(image.GetPaletteColor(1).rgbReserved, 255);  // entries past the chunk are opaque
}

// A transparent grey level or colour is flattened onto the file's
// background, or onto light grey without one.
TEST(PngDecode, ColourKeyIsFlattenedOntoTheBackground) {
    // key holds the transparent sample as two big-endian bytes per channel, so {0, 100} names grey
    // level 100. keyed is the colour expected where a pixel equals the key, and other is the
    // colour expected for the pixel at 50.
    struct Case {
        const char* name;
        int colorType;
        std::vector<uint8_t> key;
        std::vector<uint16_t> background;
        RGBQUAD keyed, other;
    } cases[] = {
        {"grey without background", PNG_COLOR_TYPE_GRAY, {0, 100}, {}, {192, 192, 192, 0}, {50, 50, 50, 0}},
        {"grey on its background", PNG_COLOR_TYPE_GRAY, {0, 100}, {7}, {7, 7, 7, 0}, {50, 50, 50, 0}},
        {"colour on its background",
         PNG_COLOR_TYPE_RGB,
         {0, 100, 0, 100, 0, 100},
         {1, 2, 3},
         {3, 2, 1, 0},
         {50, 50, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngFixture png;
        png.width = 2;
        png.height = 1;
        png.colorType = c.colorType;
        // Pixel 0 equals the key (100 in every channel) and pixel 1 does not (50).
        png.rows = {c.colorType == PNG_COLOR_TYPE_GRAY ? Bytes{100, 50} : Bytes{100, 100, 100, 50, 50, 50}};
        png.trans = c.key;
        png.background = c.background;
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, png.Build(), RXIMAGE_FORMAT_PNG)) << image.GetLastError();
        RGBQUAD keyed = image.GetPixelColor(0, 0), other = image.GetPixelColor(1, 0);
        EXPECT_EQ(keyed.rgbRed, c.keyed.rgbRed);
        EXPECT_EQ(keyed.rgbGreen, c.keyed.rgbGreen);
        EXPECT_EQ(keyed.rgbBlue, c.keyed.rgbBlue);
        EXPECT_EQ(other.rgbRed, c.other.rgbRed);
        EXPECT_FALSE(image.AlphaIsValid());
    }
}

// With an alpha channel nothing is flattened; the file's background colour is kept as the image's
// transparent colour instead.
TEST(PngDecode, BackgroundOfAnAlphaImageBecomesTheTransparentColour) {
    PngFixture png = Picture(PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
    png.background = {10, 20, 30};
    LibraryProbe image;
    ASSERT_TRUE(DecodeBytes(image, png.Build(), RXIMAGE_FORMAT_PNG)) << image.GetLastError();
    EXPECT_EQ(image.GetInfo().transColor.rgbRed, 10);
    EXPECT_EQ(image.GetInfo().transColor.rgbGreen, 20);
    EXPECT_EQ(image.GetInfo().transColor.rgbBlue, 30);
}

// 11811 pixels per metre is 300 dpi (11811 x 0.0254 = 299.9994), and 3780 is 96 (96.012). With an
// unknown unit the two numbers are taken as they stand, and with unit -1 the 96 dpi default is
// expected.
TEST(PngDecode, ResolutionFromPhysicalSize) {
    struct Case {
        int unit;
        uint32_t x, y;
        LONG xDpi, yDpi;
    } cases[] = {
        {PNG_RESOLUTION_METER, 11811, 3780, 300, 96},
        {PNG_RESOLUTION_UNKNOWN, 3, 2, 3, 2},
        {-1, 0, 0, 96, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        PngFixture png = Picture(PNG_COLOR_TYPE_GRAY, 8, false);
        png.physUnit = c.unit;
        png.physX = c.x;
        png.physY = c.y;
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, png.Build(), RXIMAGE_FORMAT_PNG));
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
    }
}

TEST(PngDecode, DamagedFilesFailWithTheLibrarysMessage) {
    Bytes good = Picture(PNG_COLOR_TYPE_RGB, 8, false).Build();
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF;  // inside the header chunk's CRC
    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    Bytes notPng = {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0};
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {{"bad CRC", badCrc}, {"truncated", truncated}, {"not a PNG", notPng}, {"empty", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryProbe image;
        EXPECT_FALSE(DecodeBytes(image, c.data, RXIMAGE_FORMAT_PNG));
        EXPECT_STRNE(image.GetLastError(), "");
        EXPECT_FALSE(image.IsValid());
    }
}

// Where the image data of a file written in one piece begins and ends (after its CRC).
std::pair<size_t, size_t> ImageDataSpan(const Bytes& file) {
    const uint8_t kType[] = {'I', 'D', 'A', 'T'};
    auto type = std::search(file.begin(), file.end(), std::begin(kType), std::end(kType));
    const size_t begin = size_t(type - file.begin()) + 4;
    // The four bytes before the type are the chunk's big-endian length; the end adds 4 bytes for
    // the CRC after the data.
    const size_t length = size_t(type[-4]) << 24 | size_t(type[-3]) << 16 | size_t(type[-2]) << 8 | size_t(type[-1]);
    return {begin, begin + length + 4};
}

// A file that ends anywhere in its image data fails, however many rows were
// stored before the end, read from memory or from a stream alike.
TEST(PngDecode, FileEndingInItsImageDataFails) {
    struct Kind {
        const char* name;
        int colorType, depth;
    } kinds[] = {{"colour", PNG_COLOR_TYPE_RGB, 8},
                 {"colour with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8},
                 {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2},
                 {"palette", PNG_COLOR_TYPE_PALETTE, 8}};
    for (const Kind& kind : kinds)
        for (bool interlaced : {false, true}) {
            Bytes file = Picture(kind.colorType, kind.depth, interlaced).Build();
            const std::pair<size_t, size_t> data = ImageDataSpan(file);
            // The cuts fall 2 bytes into the data, halfway, 6 bytes before the chunk's end (2
            // bytes before the CRC, inside the compressed data's own checksum), and on the CRC's
            // last byte.
            const struct {
                const char* where;
                size_t cut;
            } cuts[] = {{"in the first row", data.first + 2},
                        {"half way", (data.first + data.second) / 2},
                        {"in the checksum of the compressed data", data.second - 6},
                        {"in the CRC", data.second - 1}};
            for (const auto& c : cuts) {
                SCOPED_TRACE(testing::Message() << kind.name << (interlaced ? ", interlaced, " : ", ") << c.where);
                Bytes truncated(file.begin(), file.begin() + long(c.cut));
                LibraryProbe fromMemory;
                EXPECT_FALSE(DecodeBytes(fromMemory, truncated, RXIMAGE_FORMAT_PNG));
                EXPECT_STREQ(fromMemory.GetLastError(), "Read Error");
                EXPECT_FALSE(fromMemory.IsValid());

                // The same bytes go to a rewound temporary stream, so reading through FILE must
                // fail with the same "Read Error" as reading from memory.
                FILE* stream = std::tmpfile();
                ASSERT_NE(stream, nullptr);
                std::fwrite(truncated.data(), 1, truncated.size(), stream);
                std::rewind(stream);
                RxImagePNG fromStream;
                EXPECT_FALSE(fromStream.Decode(stream));
                EXPECT_STREQ(fromStream.GetLastError(), "Read Error");
                std::fclose(stream);
            }
        }
}

TEST(PngDecode, EscapeCancels) {
    RxImagePNG codec;
    codec.SetEscape(1);
    Bytes file = Picture(PNG_COLOR_TYPE_RGB, 8, false).Build();
    RxMemFile memory(file.data(), uint32_t(file.size()));
    EXPECT_FALSE(codec.Decode(&memory));
    EXPECT_STREQ(codec.GetLastError(), "Cancelled");
}

// --- plain 8-bit files, whose image data the decoder reads without libpng

// The rows plain libpng gives for `file`, top row first, with no transformation.
std::vector<Bytes> RowsByLibpng(const Bytes& file) {
    // A read cursor over the bytes, used by libpng's read callback.
    struct Source {
        const Bytes* file;
        size_t at;
    } source{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                             [](png_structp, png_const_charp) {});  // warnings stay quiet
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows;
    // libpng reports errors by jumping back here, so any error, including the callback's short
    // read, gives an empty row list.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        Source* from = static_cast<Source*>(png_get_io_ptr(p));
        // Reading past the end raises a libpng error, which lands in the setjmp branch above.
        if (from->at + length > from->file->size()) png_error(p, "short");
        std::memcpy(data, from->file->data() + from->at, length);
        from->at += length;
    });
    png_read_info(png, info);
    // Allocates one buffer per image row, sized by libpng's row bytes; with no transformations
    // requested, the samples stay as stored.
    rows.assign(png_get_image_height(png, info), Bytes(png_get_rowbytes(png, info)));
    for (Bytes& row : rows) png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return rows;
}

// The image's rows as the file holds them: top row first, red, green, blue.
std::vector<Bytes> RowsOfImage(const RxImage& image, int channels) {
    std::vector<Bytes> rows;
    const size_t bytes = size_t(image.GetWidth()) * size_t(channels);
    // Walks from the last stored line (the top row) down to the first, taking width x channels
    // bytes at the GetEffWidth stride. For colour, bytes 0 and 2 of each pixel are swapped to give
    // red first.
    for (LONG y = image.GetHeight() - 1; y >= 0; --y) {
        const BYTE* line = image.GetBits() + size_t(y) * image.GetEffWidth();
        Bytes row(line, line + bytes);
        if (channels == 3)
            for (size_t x = 0; x < bytes; x += 3) std::swap(row[x], row[x + 2]);
        rows.push_back(row);
    }
    return rows;
}

// Samples that make every filter's arithmetic wrap and every Paeth choice
// occur (noise), or that make the filters' estimates exact (gradient).
PngFixture PlainPicture(int colorType, int width, int height, bool noise) {
    PngFixture png;
    png.width = width;
    png.height = height;
    png.colorType = colorType;
    const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // The seed depends on size and colour type, so each shape gets its own noise. state steps as a
    // linear congruential generator, and noise takes its bits 23 to 30; a gradient byte is i*3 +
    // y*5, wrapped to a byte.
    uint32_t state = uint32_t(width * 7919 + height * 31 + colorType);
    for (int y = 0; y < height; ++y) {
        Bytes row(size_t(width * channels));
        for (size_t i = 0; i < row.size(); ++i) {
            state = state * 1103515245u + 12345u;
            row[i] = noise ? uint8_t(state >> 23) : uint8_t(i * 3 + size_t(y) * 5);
        }
        png.rows.push_back(row);
    }
    // All 256 entries are filled, so every byte the noise produces is a valid index.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        for (int i = 0; i < 256; ++i)
            png.palette.insert(png.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return png;
}

TEST(PngDecode, PlainRowsMatchLibpngForEveryFilterAndShape) {
    const struct {
        const char* name;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                   {"average", PNG_FILTER_AVG}, {"paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS}};
    const struct {
        const char* name;
        int colorType, channels;
    } kinds[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 1}, {"palette", PNG_COLOR_TYPE_PALETTE, 1}, {"colour", PNG_COLOR_TYPE_RGB, 3}};
    const int widths[] = {1, 2, 3, 15, 16, 17, 31, 33, 257, 2000};
    const int heights[] = {1, 2, 17};
    for (const auto& filter : filters)
        for (const auto& kind : kinds)
            for (int width : widths)
                for (int height : heights)
                    for (bool noise : {true, false})
                        for (size_t chunkBytes : {size_t(0), size_t(16)}) {
                            SCOPED_TRACE(testing::Message() << filter.name << ", " << kind.name << ", " << width
                                                            << " x " << height << (noise ? ", noise" : ", gradient")
                                                            << (chunkBytes ? ", many chunks" : ", one chunk"));
                            PngFixture png = PlainPicture(kind.colorType, width, height, noise);
                            png.filters = filter.filters;
                            // chunkBytes 0 leaves the fixture's default compression buffer, while
                            // 16 spreads the data over many small IDAT chunks.
                            png.compressionBuffer = chunkBytes;
                            const Bytes file = png.Build();
                            LibraryProbe image;
                            ASSERT_TRUE(DecodeBytes(image, file, RXIMAGE_FORMAT_PNG)) << image.GetLastError();
                            // The decoded rows must equal libpng's byte for byte, including row
                            // order and channel order.
                            ASSERT_EQ(RowsOfImage(image, kind.channels), RowsByLibpng(file));
                        }
}

// A plain file's chunks put together by hand around image data compressed
// by the test, split into chunks of `chunkBytes`.
Bytes PlainFileWithImageData(int width, int height, const Bytes& compressed, size_t chunkBytes) {
    // Writes the PNG signature; each chunk is then a big-endian length, the type, the data and a
    // CRC computed over the type and data.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&file](const char* type, const Bytes& data) {
        const uint32_t length = uint32_t(data.size());
        file.insert(file.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
        const size_t typeAt = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        const uLong crc = crc32(0, file.data() + typeAt, uInt(4 + data.size()));
        file.insert(file.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    };
    // Width and height go in the low byte only, so both must be below 256; the remaining fields
    // are depth 8, grey, and zero compression, filter and interlace.
    chunk("IHDR", {0, 0, 0, uint8_t(width), 0, 0, 0, uint8_t(height), 8, PNG_COLOR_TYPE_GRAY, 0, 0, 0});
    // Splits the stream into chunks of chunkBytes, with the last chunk taking the remainder; for
    // example, 10 bytes at 3 give chunks of 3, 3, 3 and 1.
    for (size_t at = 0; at < compressed.size(); at += chunkBytes)
        chunk("IDAT", Bytes(compressed.begin() + long(at),
                            compressed.begin() + long(std::min(compressed.size(), at + chunkBytes))));
    chunk("IEND", {});
    return file;
}

// Compresses raw into a buffer sized by compressBound, then trims it to the length compress
// reports.
Bytes Compressed(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// Image data that is not exactly clean is left to libpng, from the file's
// start, so that it is accepted or refused as libpng decides, with libpng's
// message; rows stored before the fault are all stored again.
TEST(PngDecode, ImageDataNotExactlyCleanIsLeftToLibpng) {
    const int width = 5, height = 4;
    Bytes raw;  // a filter byte, then the row
    for (int y = 0; y < height; ++y) {
        // Row y uses filter type y % 5, so the four rows use types 0 to 3.
        raw.push_back(uint8_t(y % 5));
        for (int x = 0; x < width; ++x) raw.push_back(uint8_t(x * 40 + y * 7));
    }
    Bytes clean = Compressed(raw);
    Bytes badFilter = raw;
    // Offset 2*(width+1) = 12 is row 2's filter byte, set to 5, one past the highest filter type.
    badFilter[size_t(2 * (width + 1))] = 5;
    // This stream is one byte short of a full image.
    Bytes tooShort(raw.begin(), raw.end() - 1);
    Bytes tooLong = raw;
    tooLong.push_back(0);
    Bytes trailing = clean;  // bytes after the compressed stream's end
    trailing.insert(trailing.end(), {1, 2, 3});
    Bytes badChecksum = clean;
    badChecksum.back() ^= 1;
    Bytes badCrc = PlainFileWithImageData(width, height, clean, 7);
    // The IHDR chunk ends at 33. The first IDAT chunk takes 8 + 7 + 4 bytes, and the second one's
    // data starts 8 bytes later at 60, so offset 62 is its third byte.
    badCrc[33 + 8 + 7 + 12 + 2] ^= 1;  // in the second chunk's data, its CRC left as it was

    const struct {
        const char* name;
        Bytes file;
        const char* error;  // nullptr: decodes as libpng does
    } cases[] = {
        {"clean, many chunks", PlainFileWithImageData(width, height, clean, 3), nullptr},
        {"bytes after the stream", PlainFileWithImageData(width, height, trailing, 100), nullptr},
        {"a row too many", PlainFileWithImageData(width, height, Compressed(tooLong), 100), nullptr},
        {"a byte too few", PlainFileWithImageData(width, height, Compressed(tooShort), 100), "Not enough image data"},
        {"bad filter type", PlainFileWithImageData(width, height, Compressed(badFilter), 100),
         "bad adaptive filter value"},
        {"bad checksum", PlainFileWithImageData(width, height, badChecksum, 100), "IDAT: incorrect data check"},
        {"bad CRC in a later chunk", badCrc, "IDAT: CRC error"},
    };
    // Failures must carry libpng's exact message and leave no image. Successes must match libpng's
    // rows, even with bytes after the stream or a surplus byte of data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryProbe image;
        const bool decoded = DecodeBytes(image, c.file, RXIMAGE_FORMAT_PNG);
        if (c.error) {
            EXPECT_FALSE(decoded);
            EXPECT_STREQ(image.GetLastError(), c.error);
            EXPECT_FALSE(image.IsValid());
        } else {
            ASSERT_TRUE(decoded) << image.GetLastError();
            EXPECT_EQ(RowsOfImage(image, 1), RowsByLibpng(c.file));
        }
    }
}

// libpng's second look starts where the file began, not at the stream's start.
TEST(PngDecode, DamagedPlainFileInsideALargerStreamIsReadAgainFromItsStart) {
    // Three bytes in front of the PNG make the file start at offset 3 of the stream.
    Bytes stream = {'X', 'Y', 'Z'};
    // Two 2-pixel rows; the second names filter type 9.
    const Bytes file = PlainFileWithImageData(2, 2, Compressed({0, 1, 2, 9, 3, 4}), 100);
    stream.insert(stream.end(), file.begin(), file.end());
    FILE* handle = std::tmpfile();
    ASSERT_NE(handle, nullptr);
    std::fwrite(stream.data(), 1, stream.size(), handle);
    // The seek leaves the handle at the file's start. A second read that began at offset 0 would
    // show libpng the three leading bytes in place of the signature, and the error text checked
    // below would differ.
    std::fseek(handle, 3, SEEK_SET);
    RxImagePNG image;
    EXPECT_FALSE(image.Decode(handle));
    EXPECT_STREQ(image.GetLastError(), "bad adaptive filter value");
    std::fclose(handle);
}

// A stream that cannot go back is decoded by libpng alone, as before.
TEST(PngDecode, PlainFileFromAPipe) {
    // A pipe cannot seek back, so this file must decode in a single forward pass.
    const Bytes file = PlainPicture(PNG_COLOR_TYPE_RGB, 17, 17, true).Build();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The whole file is written and the write end closed before reading, so the reader reaches end
    // of file; the file is small enough that the write does not block with no reader yet.
    ASSERT_EQ(write(ends[1], file.data(), file.size()), ssize_t(file.size()));
    close(ends[1]);
    FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    RxImagePNG image;
    EXPECT_TRUE(image.Decode(stream)) << image.GetLastError();
    std::fclose(stream);
    EXPECT_EQ(RowsOfImage(image, 3), RowsByLibpng(file));
}

// --- encoding

RxImage PaletteImage(WORD bpp) {
    // A 5 x 3 palette image with all 2^bpp entries set; pixel (x, y) takes index (x + 5y) mod
    // entries, so a 1-bit image alternates 0 and 1 across its 15 pixels.
    RxImage image(5, 3, bpp, 0);
    int entries = 1 << bpp;
    for (int i = 0; i < entries; ++i) image.SetPaletteColor(BYTE(i), PaletteEntry(i));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.SetPixelIndex(x, y, BYTE((x + y * 5) % entries));
    return image;
}

// A colour image whose alpha, when requested, rises with x: 0, 60, 120, 180, 240.
RxImage ColourImage(bool withAlpha) {
    RxImage image(5, 3, 24, 0);
    if (withAlpha) image.AlphaCreate();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            image.SetPixelColor(x, y, RGBQUAD{BYTE(x * 50), BYTE(y * 80), BYTE(x * y * 10), 0});
            if (withAlpha) image.AlphaSet(x, y, BYTE(x * 60));
        }
    return image;
}

// The sizes must match first; then every pixel's colour is compared after RGBQUADtoRGB.
void ExpectSamePixels(RxImage& a, RxImage& b) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (LONG y = 0; y < a.GetHeight(); ++y)
        for (LONG x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
            ASSERT_EQ(RxImage::RGBQUADtoRGB(p), RxImage::RGBQUADtoRGB(q)) << x << "," << y;
        }
}

TEST(PngEncode, RoundTripsEveryDepth) {
    for (WORD bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        RxImage image = PaletteImage(bpp);
        // Only the X resolution is set, and it must come back as 300.
        image.SetXDPI(300);
        Bytes file = EncodeBytes(image, RXIMAGE_FORMAT_PNG);
        ASSERT_FALSE(file.empty()) << image.GetLastError();
        RxImage back;
        ASSERT_TRUE(DecodeBytes(back, file, RXIMAGE_FORMAT_PNG)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(back.GetXDPI(), 300);
        ExpectSamePixels(image, back);
    }
    RxImage colour = ColourImage(false);
    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, EncodeBytes(colour, RXIMAGE_FORMAT_PNG), RXIMAGE_FORMAT_PNG));
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_FALSE(back.AlphaIsValid());
    ExpectSamePixels(colour, back);
}

TEST(PngEncode, AlphaPlaneIsScaledByTheOverallOpacity) {
    RxImage image = ColourImage(true);
    image.AlphaSetMax(128);
    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, EncodeBytes(image, RXIMAGE_FORMAT_PNG), RXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(back.AlphaIsValid());
    ExpectSamePixels(image, back);
    // The written alpha is the plane scaled by AlphaSetMax; for x = 4, 240*128/255 = 120.
    for (LONG x = 0; x < 5; ++x) EXPECT_EQ(back.AlphaGet(x, 1), x * 60 * 128 / 255);
}

// The transparent entry is written first so that a one-entry chunk covers
// it; the image being saved keeps its own palette and indices.
TEST(PngEncode, TransparentIndexMovesToEntryZeroInTheFileOnly) {
    RxImage image = PaletteImage(4);
    // Index 3 is transparent. After saving, the image's own index, palette entry and transparent
    // index must be unchanged, while the file's transparent entry is 0.
    image.SetTransIndex(3);
    RGBQUAD before = image.GetPixelColor(3, 0);
    BYTE indexBefore = image.GetPixelIndex(3, 0);
    Bytes file = EncodeBytes(image, RXIMAGE_FORMAT_PNG);
    ASSERT_FALSE(file.empty()) << image.GetLastError();
    EXPECT_EQ(image.GetPixelIndex(3, 0), indexBefore);
    EXPECT_EQ(RxImage::RGBQUADtoRGB(image.GetPaletteColor(3)), RxImage::RGBQUADtoRGB(before));
    EXPECT_EQ(image.GetTransIndex(), 3);

    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, file, RXIMAGE_FORMAT_PNG)) << back.GetLastError();
    EXPECT_EQ(back.GetTransIndex(), 0);
    EXPECT_FALSE(back.AlphaPaletteIsEnabled());
    EXPECT_EQ(RxImage::RGBQUADtoRGB(back.GetPaletteColor(0)), RxImage::RGBQUADtoRGB(before));
    ExpectSamePixels(image, back);
}

TEST(PngEncode, PaletteAlphaIsWrittenForEveryEntry) {
    RxImage image = PaletteImage(4);
    for (int i = 0; i < 16; ++i) {
        RGBQUAD e = PaletteEntry(i);
        // Entry i gets alpha 16i, from 0 to 240.
        e.rgbReserved = BYTE(i * 16);
        image.SetPaletteColor(BYTE(i), e);
    }
    image.AlphaPaletteEnable(true);
    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, EncodeBytes(image, RXIMAGE_FORMAT_PNG), RXIMAGE_FORMAT_PNG));
    EXPECT_TRUE(back.AlphaPaletteIsEnabled());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.GetPaletteColor(BYTE(i)).rgbReserved, i * 16) << i;
}

TEST(PngEncode, TransparentColourOfAColourImageBecomesAlpha) {
    RxImage image = ColourImage(false);
    RGBQUAD key = image.GetPixelColor(2, 1);
    // The colour of pixel (2, 1) becomes the transparent colour; every pixel of that colour must
    // come back with alpha 0, and all others with 255.
    image.SetTransColor(key);
    image.SetTransIndex(0);
    RxImage back;
    ASSERT_TRUE(DecodeBytes(back, EncodeBytes(image, RXIMAGE_FORMAT_PNG), RXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(back.AlphaIsValid());
    EXPECT_FALSE(image.AlphaIsValid());  // the passing plane is not left behind
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x) {
            bool isKey = RxImage::RGBQUADtoRGB(image.GetPixelColor(x, y)) == RxImage::RGBQUADtoRGB(key);
            EXPECT_EQ(back.AlphaGet(x, y), isKey ? 0 : 255) << x << "," << y;
        }
}

TEST(PngEncode, FailuresAreReported) {
    RxImage empty;
    // An image with no pixels cannot be saved and must leave an error.
    EXPECT_TRUE(EncodeBytes(empty, RXIMAGE_FORMAT_PNG).empty());
    EXPECT_STRNE(empty.GetLastError(), "");

    // A file that refuses every byte.
    RxImage image = ColourImage(false);
    uint8_t none = 0;
    class FullFile : public RxMemFile {
    public:
        explicit FullFile(uint8_t* block) : RxMemFile(block, 0) {}
        // Reporting 0 bytes written makes the encoder's first write fail, which must produce the
        // exact message below.
        uint64_t Write(const void*, size_t, size_t) override { return 0; }
    } full(&none);
    EXPECT_FALSE(image.Encode(&full, RXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "Error saving PNG file");
}

}  // namespace
