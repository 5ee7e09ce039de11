/*
 * Checks how the codecs and RxImage's format dispatch behave together. Each decoder must turn away
 * foreign data after reading only its header, and RxImage must find encoded files by content as
 * well as by their given type. Files whose pixel data is too short must be refused before the
 * picture is made, escape must cancel every decoder, and CodecFrame::Run must turn exceptions into
 * error text. CountingFile wraps a memory file to measure how much a decoder read, and Bmp24,
 * TgaRle and Pcx24 build files that are just long enough or too short for the length checks.
 */
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "NativeCodecSupport.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/RxImageBMP.h"
#include "image/codecs/RxImageGIF.h"
#include "image/codecs/RxImagePCX.h"
#include "image/codecs/RxImageTGA.h"
#include "image/codecs/RxImageWBMP.h"

namespace {

// A memory file that counts the bytes handed out.
class CountingFile : public RxMemFile {
public:
    using RxMemFile::RxMemFile;
    // Counts the items returned times the item size, so a short read counts only what came back.
    uint64_t Read(void* buffer, size_t size, size_t count) override {
        uint64_t items = RxMemFile::Read(buffer, size, count);
        bytesRead += items * size;
        return items;
    }
    // A negative return marks the end of the data and is not counted.
    int32_t GetC() override {
        int32_t c = RxMemFile::GetC();
        if (c >= 0) ++bytesRead;
        return c;
    }
    uint64_t bytesRead = 0;
};

// Runs a codec on a 1000 x 1000 page image and requires failure with the given text after reading
// fewer than a tenth of the bytes, so the rejection must come from the header checks.
template <class C>
void ExpectRejectsPageImageEarly(const char* error) {
    std::vector<uint8_t> page = PageImage(1000, 1000);
    CountingFile file(page.data(), uint32_t(page.size()));
    C codec;
    EXPECT_FALSE(codec.Decode(&file));
    EXPECT_STREQ(codec.GetLastError(), error);
    EXPECT_LT(file.bytesRead, page.size() / 10);
}

TEST(NativeDispatch, EveryDecoderRejectsAPageImageInItsFirstChecks) {
    ExpectRejectsPageImageEarly<RxImageBMP>("Error reading BMP info");
    // The GIF decoder fails with an empty text on data that is not a GIF at all.
    ExpectRejectsPageImageEarly<RxImageGIF>("");
    ExpectRejectsPageImageEarly<RxImageTGA>("bad TGA header");
    ExpectRejectsPageImageEarly<RxImagePCX>("Error: Not a PCX file");
    ExpectRejectsPageImageEarly<RxImageWBMP>("Unsupported WBMP type");
}

TEST(NativeDispatch, PageImageStillLoadsByContent) {
    std::vector<uint8_t> page = PageImage(64, 48);
    RxImage image;
    // With the format unknown, bytes that every codec above rejects are still recognised by
    // content and decode as a 64-pixel-wide 24-bit picture.
    ASSERT_TRUE(image.Decode(page.data(), DWORD(page.size()), RXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetWidth(), 64);
}

// Files written by each encoder are found by content and by their own type,
// through the image object's encode and decode.
TEST(NativeDispatch, EncodedFilesAreFoundByContent) {
    struct Case {
        DWORD type;
        WORD bpp;
    };
    for (Case c : {Case{RXIMAGE_FORMAT_BMP, 4}, Case{RXIMAGE_FORMAT_BMP, 24}, Case{RXIMAGE_FORMAT_GIF, 8},
                   Case{RXIMAGE_FORMAT_TGA, 24}, Case{RXIMAGE_FORMAT_TGA, 8}, Case{RXIMAGE_FORMAT_PCX, 8},
                   Case{RXIMAGE_FORMAT_PCX, 24}, Case{RXIMAGE_FORMAT_WBMP, 1}}) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.bpp));
        RxImage image;
        MakePattern(image, 19, 9, c.bpp);
        // The 1-bit case gets an explicit black and white palette before encoding.
        if (c.bpp == 1) {
            image.SetPaletteColor(0, 0, 0, 0);
            image.SetPaletteColor(1, 255, 255, 255);
        }
        BYTE* buffer = nullptr;
        LONG size = 0;
        // Encode allocates the output buffer and sets size. The buffer is released with std::free
        // at the end of each pass.
        ASSERT_TRUE(image.Encode(buffer, size, c.type)) << image.GetLastError();
        // Decodes twice, once with the type left to content detection and once with it given. Both
        // decodes must report the encoder's type, depth and pixels.
        for (DWORD type : {DWORD(RXIMAGE_FORMAT_UNKNOWN), c.type}) {
            RxImage back;
            ASSERT_TRUE(back.Decode(buffer, DWORD(size), type)) << back.GetLastError();
            EXPECT_EQ(back.GetType(), c.type);
            EXPECT_EQ(back.GetBpp(), c.bpp);
            EXPECT_TRUE(SamePixels(image, back));
        }
        std::free(buffer);
    }
}

TEST(NativeDispatch, GifAnimationThroughTheImageObject) {
    RxImage a, b;
    MakePattern(a, 5, 5, 8);
    MakePattern(b, 5, 5, 4);
    RxImage* frames[] = {&a, &b};
    RxMemFile file;
    file.Open();
    RxImage writer;
    // Writes both frames, 8-bit then 4-bit, as one GIF into the memory file.
    ASSERT_TRUE(writer.Encode(&file, frames, 2, RXIMAGE_FORMAT_GIF)) << writer.GetLastError();
    RxImage back;
    // Selecting frame 1 before decoding asks for the second frame.
    back.SetFrame(1);
    // Rewinds, because writing left the position at the end of the data.
    file.Seek(0, 0);
    ASSERT_TRUE(back.Decode(&file, RXIMAGE_FORMAT_UNKNOWN));
    EXPECT_EQ(back.GetNumFrames(), 2);
    EXPECT_TRUE(SamePixels(b, back));
}

// Files whose pixel data cannot fit what is left of them are refused before
// the picture is made; files just long enough still decode.
std::vector<uint8_t> Bmp24(LONG width, LONG height, size_t dataBytes) {
    ByteBuilder b;
    // The file size is 54 + dataBytes, and pixels start at offset 54, right after the 14-byte file
    // header and the 40-byte info header. The info header has no compression and zero resolution
    // and colour counts.
    b.text("BM").u32(uint32_t(54 + dataBytes)).u32(0).u32(54);
    b.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    // Only the length of the filler data matters.
    return b.fill(dataBytes, 0x40).bytes;
}

// Run-length true colour: full packets of 128 grey pixels, then the rest.
std::vector<uint8_t> TgaRle(int width, int height, size_t packets) {
    ByteBuilder b;
    // 18-byte TGA header: no id, no colour map, image type 10, zero origin, the given size, 24
    // bits per pixel and descriptor 0.
    b.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0).u16(width).u16(height).u8(24).u8(0);
    size_t left = size_t(width) * size_t(height);
    // Stops when packets runs out, so fewer packets than needed leave the pixel data short.
    for (size_t i = 0; i < packets && left; ++i) {
        size_t n = left < 128 ? left : 128;
        // The high bit marks a repeat and the low seven bits hold n - 1, followed by one pixel.
        // 200 pixels give 0xFF for 128, then 0xC7 for 72.
        b.u8(int(0x80 | (n - 1))).u8(1).u8(2).u8(3);
        left -= n;
    }
    return b.bytes;
}

// Three planes of 8 bits coded in runs of 63 bytes.
std::vector<uint8_t> Pcx24(int width, int height, size_t runs) {
    ByteBuilder b;
    // 128-byte PCX header: version 5, run-length encoding, 8 bits per plane, window 0..width-1 by
    // 0..height-1, 72 dpi and an empty 48-byte palette, followed by 3 planes of width bytes per
    // line.
    b.u8(10).u8(5).u8(1).u8(8).u16(0).u16(0).u16(width - 1).u16(height - 1).u16(72).u16(72).fill(48, 0);
    b.u8(0).u8(3).u16(width).u16(1).fill(58, 0);
    // The two top bits of 0xFF mark a run and the low six bits hold 63, so each pair gives 63
    // copies of 0x77.
    for (size_t i = 0; i < runs; ++i) b.u8(0xFF).u8(0x77);
    return b.bytes;
}

// A null error means the decode must succeed; otherwise it must fail with exactly that text. what
// labels the case in the failure output.
template <class C>
void ExpectDecodes(const std::vector<uint8_t>& bytes, const char* error, const char* what) {
    C codec;
    bool ok = DecodeBytes(codec, bytes);
    if (error) {
        EXPECT_FALSE(ok) << what;
        EXPECT_STREQ(codec.GetLastError(), error) << what;
    } else {
        EXPECT_TRUE(ok) << what << ": " << codec.GetLastError();
    }
}

TEST(NativeDispatch, DataTooShortForThePictureIsRefusedBeforeAllocating) {
    // 5 x 3 at 24 bits: rows of 16 bytes.
    ExpectDecodes<RxImageBMP>(Bmp24(5, 3, 48), nullptr, "BMP exact");
    ExpectDecodes<RxImageBMP>(Bmp24(5, 3, 47), "Unexpected end of BMP data", "BMP one byte short");
    // 20000 x 15000 pixels at 3 bytes each need 900,000,000 bytes, but only 64 are present.
    ExpectDecodes<RxImageBMP>(Bmp24(20000, 15000, 64), "Unexpected end of BMP data", "BMP 900 MB claimed");
    // 200 pixels need two packets.
    ExpectDecodes<RxImageTGA>(TgaRle(200, 1, 2), nullptr, "TGA exact");
    ExpectDecodes<RxImageTGA>(TgaRle(200, 1, 1), "corrupted TGA", "TGA one packet short");
    // 60000 x 60000 pixels at 3 bytes each is 10.8 billion bytes, while four packets cover only
    // 512 pixels.
    ExpectDecodes<RxImageTGA>(TgaRle(60000, 60000, 4), "corrupted TGA", "TGA 10 GB claimed");
    // 3 planes of 126 bytes: six runs of 63.
    ExpectDecodes<RxImagePCX>(Pcx24(126, 1, 6), nullptr, "PCX exact");
    ExpectDecodes<RxImagePCX>(Pcx24(126, 1, 5), "corrupted PCX", "PCX one run short");
    ExpectDecodes<RxImagePCX>(Pcx24(60000, 60000, 4), "corrupted PCX", "PCX 10 GB claimed");
}

TEST(NativeDispatch, EscapeStopsEveryDecoder) {
    struct Case {
        DWORD type;
        WORD bpp;
    };
    for (Case c : {Case{RXIMAGE_FORMAT_BMP, 8}, Case{RXIMAGE_FORMAT_GIF, 8}, Case{RXIMAGE_FORMAT_TGA, 24},
                   Case{RXIMAGE_FORMAT_PCX, 24}, Case{RXIMAGE_FORMAT_WBMP, 1}}) {
        RxImage image;
        MakePattern(image, 4, 4, c.bpp);
        BYTE* buffer = nullptr;
        LONG size = 0;
        ASSERT_TRUE(image.Encode(buffer, size, c.type));
        RxImage back;
        // SetEscape(1) before decoding makes each codec stop and report Cancelled.
        back.SetEscape(1);
        EXPECT_FALSE(back.Decode(buffer, DWORD(size), c.type));
        EXPECT_STREQ(back.GetLastError(), "Cancelled");
        std::free(buffer);
    }
}

}  // namespace

// The frame takes as a message only what a codec throws as one: a text thrown
// by anything else (a library, a fault of ours) must not pass for a codec's
// error text, and nothing may escape.
TEST(CodecFrame, OnlyCodecErrorsBecomeTheMessage) {
    // what names the case, body runs inside the frame, and message is the text expected from it.
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"codec text", [] { throw CodecError("bad TGA header"); }, "bad TGA header"},
        {"text made while decoding", [] { throw CodecError(std::string("library says no")); }, "library says no"},
        {"memory", [] { throw std::bad_alloc(); }, "Can't allocate memory"},
        {"bare text", [] { throw "not a codec text"; }, "Unexpected decoder failure"},
        {"standard exception", [] { throw std::runtime_error("inner"); }, "Unexpected decoder failure"},
    };
    // Receives the reported text through the member pointer given to Run. It starts as none, so a
    // run that never reports leaves it visibly unchanged.
    struct Sink {
        std::string text = "none";
        void Take(const char* reported) { text = reported; }
    };
    for (const Case& c : cases) {
        Sink sink;
        // Each throwing body must make Run return false. Codec texts pass through unchanged,
        // bad_alloc becomes the memory text, and anything else becomes the generic failure text.
        EXPECT_FALSE(CodecFrame::Run(&sink, &Sink::Take, c.body)) << c.what;
        EXPECT_EQ(sink.text, c.message) << c.what;
    }
    Sink sink;
    // A body that returns normally makes Run return true without reporting anything.
    EXPECT_TRUE(CodecFrame::Run(&sink, &Sink::Take, [] {}));
    EXPECT_EQ(sink.text, "none");
}
