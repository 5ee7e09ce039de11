/*
 * Tests the JPEG codec, RxImageJPG, both directly and through LibraryProbe. JpegFixture builds
 * files with chosen components, density and progressive coding, and ExifFixture with WithApp1 adds
 * an Exif section. Decoding is checked for grey, colour and four-component pictures, resolution
 * from the JFIF density or from Exif, the Exif reader's error texts, palette quantisation,
 * truncation and cancellation. Encoding is checked by round trips, by size against quality, by
 * byte equality with the library's own colour conversion, and by refusals. Pixels are compared
 * within small tolerances because the coding is lossy.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "image/RxMemFile.h"
#include "image/codecs/RxImageJPG.h"

namespace {

// Builds a quality-100 picture from four flat quarters; each component is its quarter's level
// minus 15 per component index. With three components the top-left pixel is 40, 25, 10 and the
// bottom-right 230, 215, 200; a fourth component at level 40 wraps to 251 as a byte.
JpegFixture Picture(int components, int width = 16, int height = 8) {
    JpegFixture jpeg;
    jpeg.width = width;
    jpeg.height = height;
    jpeg.components = components;
    jpeg.quality = 100;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                // Flat quarters keep the compression error small.
                jpeg.samples.push_back(uint8_t((x < width / 2 ? 40 : 200) + (y < height / 2 ? 0 : 30) - c * 15));
    return jpeg;
}

// Gives the absolute difference between a decoded byte and an expected level.
int Distance(BYTE a, int b) { return std::abs(int(a) - b); }

TEST(JpegDecode, GreyColourAndCmykPictures) {
    for (int components : {1, 3, 4}) {
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(testing::Message() << components << " components" << (progressive ? ", progressive" : ""));
            JpegFixture jpeg = Picture(components);
            jpeg.progressive = progressive;
            LibraryProbe image;
            ASSERT_TRUE(DecodeBytes(image, jpeg.Build(), RXIMAGE_FORMAT_JPG)) << image.GetLastError();
            // One component must decode as 8-bit grey; three or four components must decode as
            // 24-bit colour.
            EXPECT_EQ(image.GetBpp(), components == 1 ? 8 : 24);
            EXPECT_EQ(image.IsGrayScale(), components == 1);
            EXPECT_EQ(image.GetType(), DWORD(RXIMAGE_FORMAT_JPG));
            // Every third pixel across and down is checked, which still reaches all four quarters.
            for (int y = 0; y < jpeg.height; y += 3)
                for (int x = 0; x < jpeg.width; x += 3) {
                    // s points at the pixel's samples in file order, with the top row first.
                    const uint8_t* s = &jpeg.samples[size_t((y * jpeg.width + x) * components)];
                    // Four components are scaled by the fourth, in file order.
                    int red = components == 4 ? s[0] * s[3] / 255 : s[0];
                    // For the top-left pixel of the four-component picture, samples 40, 25, 10,
                    // 251 give red 40*251/255 = 39 and green 25*251/255 = 24. A single component
                    // repeats its sample in all three channels.
                    int green = components == 1 ? s[0] : components == 4 ? s[1] * s[3] / 255 : s[1];
                    int blue = components == 1 ? s[0] : components == 4 ? s[2] * s[3] / 255 : s[2];
                    // Image rows are bottom up, so file row y is image row height - 1 - y.
                    RGBQUAD got = image.GetPixelColor(x, jpeg.height - 1 - y);
                    EXPECT_LE(Distance(got.rgbRed, red), 4) << x << "," << y;
                    EXPECT_LE(Distance(got.rgbGreen, green), 4) << x << "," << y;
                    EXPECT_LE(Distance(got.rgbBlue, blue), 4) << x << "," << y;
                }
        }
    }
}

// Without a density in dots (no JFIF section, an aspect ratio only, a zero
// density) a picture has the image classes' own 96 dots per inch: taking 1
// would make a scanned drawing 96 times too large.
TEST(JpegDecode, ResolutionFromTheDensity) {
    // Each case gives what is written (the JFIF section or none, the components, the density unit
    // and values) and the dots per inch expected. For example, 118 per centimetre becomes 300 per
    // inch, since 118 x 2.54 = 299.72 is rounded.
    struct Case {
        const char* what;
        bool jfif;
        int components, unit, x, y;
        LONG xDpi, yDpi;
    } cases[] = {
        {"dots per centimetre", true, 3, 2, 118, 118, 300, 300},
        {"dots per inch", true, 3, 1, 72, 144, 72, 144},
        {"aspect ratio only", true, 3, 0, 1, 2, 96, 96},
        {"zero density", true, 3, 1, 0, 0, 96, 96},
        {"no JFIF section", false, 3, 0, 1, 1, 96, 96},
        {"grey without JFIF section", false, 1, 0, 1, 1, 96, 96},
        {"CMYK (never JFIF)", true, 4, 0, 1, 1, 96, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegFixture jpeg = Picture(c.components);
        jpeg.jfif = c.jfif;
        jpeg.densityUnit = c.unit;
        jpeg.xDensity = c.x;
        jpeg.yDensity = c.y;
        LibraryProbe image;
        ASSERT_TRUE(DecodeBytes(image, jpeg.Build(), RXIMAGE_FORMAT_JPG)) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
    }
}

TEST(JpegExif, RecordFieldsAndResolution) {
    ExifFixture exif;
    exif.orientation = 6;
    exif.xResolution = 72;
    exif.yResolution = 118;
    exif.resolutionUnit = 3;  // centimetres
    exif.make = "Acme";
    exif.model = "Pinhole 2";
    exif.dateTime = "2024:05:06 07:08:09";
    JpegFixture plain = Picture(3);
    // This JFIF density of 50 dots per inch is what the Exif resolution must override.
    plain.densityUnit = 1;
    plain.xDensity = plain.yDensity = 50;
    Bytes file = WithApp1(plain.Build(), exif.Build());

    RxImageJPG codec;
    RxMemFile memory(file.data(), uint32_t(file.size()));
    // DecodeExif reads only the metadata and leaves the file position at the start, so the same
    // RxMemFile can be decoded afterwards without seeking.
    ASSERT_TRUE(codec.DecodeExif(&memory));
    EXPECT_EQ(memory.Tell(), 0);  // the position is kept
    const RxExifInfo& record = codec.GetExifInfo();
    EXPECT_TRUE(record.isExif);
    EXPECT_EQ(record.orientation, 6);
    EXPECT_STREQ(record.cameraMake, "Acme");
    EXPECT_STREQ(record.cameraModel, "Pinhole 2");
    EXPECT_STREQ(record.dateTime, "2024:05:06 07:08:09");
    // Width, height and components match the 16 x 8 three-component frame that Picture built.
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.height, 8);
    EXPECT_EQ(record.components, 3);
    EXPECT_FALSE(codec.IsValid());  // nothing decoded

    // The Exif resolution wins over the JFIF density.
    ASSERT_TRUE(codec.Decode(&memory)) << codec.GetLastError();
    // Here the conversion truncates: 72 and 118 per centimetre are 182.88 and 299.72 per inch and
    // come back as 182 and 299, while the JFIF case above rounded 118 to 300.
    EXPECT_EQ(codec.GetXDPI(), 182);  // 72 per centimetre
    EXPECT_EQ(codec.GetYDPI(), 299);
}

// Values no device writes fall back to the JFIF density; an empty comment
// section leaves the comment empty.
TEST(JpegExif, ImplausibleValuesAreNotTaken) {
    ExifFixture exif;
    // Four thousand million dots per inch is refused, so the JFIF density of 72 is kept; the
    // orientation 0xFFFF is still stored as read.
    exif.xResolution = 4000000000u;
    exif.yResolution = 4000000000u;
    exif.resolutionUnit = 2;
    exif.orientation = 0xFFFF;
    JpegFixture plain = Picture(3);
    plain.densityUnit = 1;
    plain.xDensity = plain.yDensity = 72;
    Bytes file = WithApp1(plain.Build(), exif.Build());
    // A comment marker whose length field is 2 carries no text; it is inserted right after the two
    // start-of-image bytes.
    Bytes comment = {0xFF, 0xFE, 0x00, 0x02};
    file.insert(file.begin() + 2, comment.begin(), comment.end());
    RxImageJPG codec;
    RxMemFile memory(file.data(), uint32_t(file.size()));
    ASSERT_TRUE(codec.Decode(&memory)) << codec.GetLastError();
    EXPECT_EQ(codec.GetXDPI(), 72);
    EXPECT_EQ(codec.GetYDPI(), 72);
    EXPECT_EQ(codec.GetExifInfo().orientation, 0xFFFF);
    EXPECT_STREQ(codec.GetExifInfo().comment, "");
}

TEST(JpegExif, DamagedSectionsStopTheReaderSafely) {
    Bytes good = Picture(1).Build();
    Bytes padded = good;
    // Seven 0xFF fill bytes in a row are more than the reader accepts, which gives the padding
    // error.
    padded.insert(padded.begin() + 2, 7, 0xFF);  // seven fill bytes before a marker
    // A section length of 1 is less than the two bytes the length field itself takes.
    Bytes shortLength = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01};
    // The section declares 0x1000 bytes, but only two bytes follow.
    Bytes endsEarly = {0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00, 'E', 'x'};
    // The start-of-image marker is followed directly by the end-of-image marker, with no frame
    // between.
    Bytes noImage = {0xFF, 0xD8, 0xFF, 0xD9};
    Bytes manySections = {0xFF, 0xD8};
    // 21 empty APP2 sections, more than the reader's limit on sections.
    for (int i = 0; i < 21; ++i) manySections.insert(manySections.end(), {0xFF, 0xE2, 0x00, 0x02});
    // A little-endian TIFF header whose first directory offset lies far outside the section; the
    // reader must stop without setting any error text.
    Bytes wildExif = WithApp1(good, Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x7F});
    struct Case {
        const char* name;
        Bytes data;
        const char* error;
    } cases[] = {
        {"padding", padded, "too many padding bytes\n"},
        {"length below two", shortLength, "invalid marker"},
        {"ends inside a section", endsEarly, "Premature end of file?"},
        {"no image", noImage, "No image in jpeg!\n"},
        {"too many sections", manySections, "Too many sections in jpg file"},
        {"directory outside the block", wildExif, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RxImageJPG codec;
        RxMemFile memory(c.data.data(), uint32_t(c.data.size()));
        // Standard output is captured and dropped around DecodeExif, so anything the reader prints
        // stays out of the test log.
        testing::internal::CaptureStdout();
        codec.DecodeExif(&memory);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(codec.GetExifInfo().lastError, c.error);
        // In every case orientation stays 0, and the failure is recorded in the Exif record, not
        // in the image's error.
        EXPECT_EQ(codec.GetExifInfo().orientation, 0);
        EXPECT_STREQ(codec.GetLastError(), "");  // the image's own error is untouched
    }
}

TEST(JpegDecode, QuantisedToAPalette) {
    RxImageJPG codec;
    // Asking for 16 colours makes the decoder quantise to an 8-bit palette; the tolerance of 40
    // allows for the palette's coarse steps.
    codec.SetDecodeColors(16);
    Bytes file = Picture(3).Build();
    RxMemFile memory(file.data(), uint32_t(file.size()));
    ASSERT_TRUE(codec.Decode(&memory)) << codec.GetLastError();
    EXPECT_EQ(codec.GetBpp(), 8);
    EXPECT_TRUE(codec.IsIndexed());
    RGBQUAD corner = codec.GetPixelColor(0, codec.GetHeight() - 1);  // top left: (40, 25, 10)
    EXPECT_LE(Distance(corner.rgbRed, 40), 40);
    EXPECT_LE(Distance(corner.rgbBlue, 10), 40);
}

TEST(JpegDecode, TruncatedFileKeepsItsRowsAndEmptyInputFails) {
    JpegFixture jpeg = Picture(3, 64, 64);
    Bytes file = jpeg.Build();
    size_t scan = 0;
    // Finds the first start-of-scan marker after the two start bytes; the cut keeps half of what
    // follows it, so only the first part of the coded data survives.
    for (size_t i = 2; i + 1 < file.size() && !scan; ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    Bytes truncated(file.begin(), file.begin() + long(scan + (file.size() - scan) / 2));
    LibraryProbe image;
    // The cut file must still decode, and the top-left pixel (image row 63) must keep red near 40.
    ASSERT_TRUE(DecodeBytes(image, truncated, RXIMAGE_FORMAT_JPG)) << image.GetLastError();
    RGBQUAD top = image.GetPixelColor(0, 63);
    EXPECT_LE(Distance(top.rgbRed, 40), 4);

    struct Case {
        const char* name;
        Bytes data;
    } failures[] = {
        {"empty", {}},
        {"not a JPEG", {'P', '6', '\n', '1', ' ', '1', '\n'}},
        {"header only", Bytes(file.begin(), file.begin() + 20)},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        LibraryProbe failed;
        // Each failure must set an error text and leave no valid image.
        EXPECT_FALSE(DecodeBytes(failed, c.data, RXIMAGE_FORMAT_JPG));
        EXPECT_STRNE(failed.GetLastError(), "");
        EXPECT_FALSE(failed.IsValid());
    }
}

TEST(JpegDecode, EscapeCancels) {
    RxImageJPG codec;
    // A nonzero escape value set before Decode stops decoding with the text "Cancelled".
    codec.SetEscape(1);
    Bytes file = Picture(3).Build();
    RxMemFile memory(file.data(), uint32_t(file.size()));
    EXPECT_FALSE(codec.Decode(&memory));
    EXPECT_STREQ(codec.GetLastError(), "Cancelled");
}

// --- encoding

TEST(JpegEncode, ColourAndGreyRoundTripTopRowFirst) {
    RxImage colour(16, 8, 24, 0);
    RxImage grey(16, 8, 8, 0);
    grey.SetGrayPalette();
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 16; ++x) {
            BYTE v = BYTE(y < 4 ? 30 : 220);  // dark bottom half, light top half
            // Each pixel mixes v/2, v and 255 - v across its channels, so the two halves differ in
            // every channel.
            colour.SetPixelColor(x, y, RGBQUAD{BYTE(v / 2), v, BYTE(255 - v), 0});
            grey.SetPixelIndex(x, y, v);
        }
    for (RxImage* image : {&colour, &grey}) {
        image->SetJpegQuality(100);
        image->SetXDPI(200);
        image->SetYDPI(150);
        Bytes file = EncodeBytes(*image, RXIMAGE_FORMAT_JPG);
        ASSERT_FALSE(file.empty()) << image->GetLastError();
        ASSERT_GT(file.size(), 20u);
        // Offset 13 is the JFIF density unit when the file opens with the start marker and a JFIF
        // section; 1 means dots per inch.
        EXPECT_EQ(file[13], 1);  // density in dots per inch
        LibraryProbe back;
        ASSERT_TRUE(DecodeBytes(back, file, RXIMAGE_FORMAT_JPG)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), image->GetBpp());
        EXPECT_EQ(back.GetXDPI(), 200);
        EXPECT_EQ(back.GetYDPI(), 150);
        // Only the four corners are compared, each channel within 3 levels.
        for (LONG y : {0, 7})
            for (LONG x : {0, 15}) {
                RGBQUAD want = image->GetPixelColor(x, y), got = back.GetPixelColor(x, y);
                EXPECT_LE(Distance(got.rgbRed, want.rgbRed), 3) << x << "," << y;
                EXPECT_LE(Distance(got.rgbGreen, want.rgbGreen), 3) << x << "," << y;
                EXPECT_LE(Distance(got.rgbBlue, want.rgbBlue), 3) << x << "," << y;
            }
    }
}

TEST(JpegEncode, QualityChangesTheSize) {
    RxImage image(64, 64, 24, 0);
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x) image.SetPixelColor(x, y, RGBQUAD{BYTE(x * 4), BYTE(y * 4), BYTE(x * y), 0});
    image.SetJpegQuality(10);
    // For the same gradient picture, quality 10 must give a smaller file than quality 95.
    size_t low = EncodeBytes(image, RXIMAGE_FORMAT_JPG).size();
    image.SetJpegQuality(95);
    size_t high = EncodeBytes(image, RXIMAGE_FORMAT_JPG).size();
    EXPECT_GT(low, 0u);
    EXPECT_LT(low, high);
}

// Colour pictures are converted to luma and half-size chroma by our own
// pass; the file must be the one the library writes converting the same
// pixels itself, byte for byte. At quality 100 a chroma sample one off
// changes the coded data. The sizes cross the 16-pixel steps of the pass,
// the 16-row groups and the odd edges the library pads.
TEST(JpegEncode, ColourFileEqualsTheLibrarysOwnConversion) {
    struct Pattern {
        const char* name;
        RGBQUAD (*colour)(int x, int y);
    } patterns[] = {
        {"flat",
         [](int, int) {
             return RGBQUAD{200, 140, 77, 0};
         }},
        {"gradients",
         [](int x, int y) {
             return RGBQUAD{BYTE(x * 7), BYTE(y * 13), BYTE(x * 3 + y * 5), 0};
         }},
        {"noise",
         [](int x, int y) {
             // A hash of x and y gives pixels with no pattern; the low three bytes of h become the
             // three channels.
             uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u + 0x9E3779B9u);
             h ^= h >> 13;
             h *= 0x85EBCA6Bu;
             return RGBQUAD{BYTE(h), BYTE(h >> 8), BYTE(h >> 16), 0};
         }},
        {"extremes",
         [](int x, int y) {
             // Every mix of 0 and 255, the corners of the colour cube.
             int corner = (x + 3 * y) % 8;
             return RGBQUAD{BYTE(corner & 1 ? 255 : 0), BYTE(corner & 2 ? 255 : 0), BYTE(corner & 4 ? 255 : 0), 0};
         }},
    };
    // The widths and heights sit below, at and just past the 16-pixel steps, plus one
    // 2000-pixel-wide case, and each size is tried with every pattern.
    for (int width : {1, 2, 3, 15, 16, 17, 31, 33, 2000})
        for (int height : {1, 2, 3, 17})
            for (const Pattern& pattern : patterns) {
                SCOPED_TRACE(testing::Message() << pattern.name << " " << width << " x " << height);
                RxImage image(width, height, 24, 0);
                JpegFixture reference;
                reference.width = width;
                reference.height = height;
                reference.quality = 100;
                reference.densityUnit = 1;
                reference.xDensity = reference.yDensity = 96;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        RGBQUAD c = pattern.colour(x, y);
                        // The image is filled bottom up, so pattern row y lands in file row y,
                        // matching the reference samples, which are stored top row first.
                        image.SetPixelColor(x, height - 1 - y, c);
                        reference.samples.insert(reference.samples.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
                    }
                image.SetJpegQuality(100);
                image.SetXDPI(96);
                image.SetYDPI(96);
                Bytes file = EncodeBytes(image, RXIMAGE_FORMAT_JPG);
                ASSERT_FALSE(file.empty()) << image.GetLastError();
                // The reference is the same pixels encoded by JpegFixture at quality 100 with a 96
                // dpi density, so the two files must be equal byte for byte.
                EXPECT_TRUE(file == reference.Build());
            }
}

TEST(JpegEncode, RefusesColourPalettesAndReportsWriteErrors) {
    RxImage palette(4, 4, 8, 0);
    palette.SetPaletteColor(1, RGBQUAD{0, 0, 255, 0});
    // Setting entry 1 to pure blue makes the palette a colour palette, so saving must fail with
    // the message below.
    EXPECT_TRUE(EncodeBytes(palette, RXIMAGE_FORMAT_JPG).empty());
    EXPECT_STREQ(palette.GetLastError(), "JPEG can save only RGB or GreyScale images");

    RxImage image(4, 4, 24, 0);
    image.Clear(0x80);
    uint8_t none = 0;
    // FullFile wraps a zero-length block and reports 0 bytes for every write, so the encoder's
    // first write fails and must leave an error.
    class FullFile : public RxMemFile {
    public:
        explicit FullFile(uint8_t* block) : RxMemFile(block, 0) {}
        uint64_t Write(const void*, size_t, size_t) override { return 0; }
    } full(&none);
    EXPECT_FALSE(image.Encode(&full, RXIMAGE_FORMAT_JPG));
    EXPECT_STRNE(image.GetLastError(), "");
}

}  // namespace
