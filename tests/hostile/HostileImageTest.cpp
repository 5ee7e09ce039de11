// Hostile image files for every decoder: each must end with its own error
// text, inside a small memory bound, without a leak, a crash or a hang. The
// pictures they claim would need gigabytes; decoders must refuse them from
// the header, before they allocate.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ChildRun.h"
#include "HostileFiles.h"
#include "image/RxImage.h"
#include "image/RxMemFile.h"
#include "image/codecs/RxImageJAS.h"

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;
// Far below any picture the hostile headers claim, far above what the small
// files need.
constexpr uint64_t kMemoryBound = 48 * MiB;
// Extra address space the child may map in builds without the sanitizer, where the limit makes big
// allocations fail.
constexpr uint64_t kAddressBound = 512 * MiB;
// Seconds before the child's alarm ends a hang.
constexpr unsigned kSeconds = 30;

// What a decode of a case must give: success (kDecodes) or this error text.
const char* const kDecodes = nullptr;

// One file for the decoder: format goes to RxImage::Decode, build makes the bytes, and error is
// kDecodes or the text expected after "failed: ", where an empty text still means failure.
struct HostileCase {
    const char* name;
    DWORD format;
    std::function<Bytes()> build;
    const char* error;
    uint64_t decodeLimit = 0;  // 0: the default limit
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.name; }

// The component codec's text is the same for every refusal; the reason it
// gives besides (its detail) is reported after it in brackets.
std::string DecodeReport(const Bytes& bytes, DWORD format, uint64_t decodeLimit) {
    // The decode limit is process-wide, so each case sets it; since every decode runs in its own
    // child, a lowered limit does not reach the next case.
    RxImage::SetDecodeLimit(decodeLimit ? decodeLimit : RxImage::kDefaultDecodeLimit);
    // Decode takes a writable pointer, so a copy is passed; an empty file is given as a null
    // pointer with size 0.
    Bytes copy = bytes;
    RxImage image(0);
    if (image.Decode(copy.empty() ? nullptr : copy.data(), DWORD(copy.size()), format)) return "decoded";
    std::string report = std::string("failed: ") + image.GetLastError();
    // Only files decoded as RXIMAGE_FORMAT_PNM are decoded a second time with the component codec
    // itself, to read the detail that RxImage's error text leaves out.
    if (format != RXIMAGE_FORMAT_PNM || copy.empty()) return report;
    RxImageJAS codec;
    // This second decode runs under the same limit as the first.
    RxMemFile file(copy.data(), uint32_t(copy.size()));
    if (!codec.Decode(&file) && !codec.GetDetail().empty()) report += " (" + codec.GetDetail() + ")";
    return report;
}

// Shared by the 100000 square case and the case over the lowered limit, which both stop at the
// header.
const char kPnmTooLarge[] = "error: cannot load image data (PNM: image too large)";

// A TIFF byte-order mark and version, then nothing that makes sense.
const char kTiffGarbage[] = "II*\0garbage where the directory should be";

// Flips one byte of the built file.
std::function<Bytes()> Patched(std::function<Bytes()> build, size_t at, uint8_t value) {
    // The builder is captured by value so the returned function outlives the argument; at() throws
    // if the byte lies past the built file.
    return [build, at, value] {
        Bytes bytes = build();
        bytes.at(at) = value;
        return bytes;
    };
}

// Each entry holds the test name, the format number handed to Decode, the builder, the expected
// outcome and an optional decode limit. The lowered-limit cases claim 3000 x 3000, or 2000 x 2000
// for PNM, which at 3 bytes a pixel is 27,000,000 or 12,000,000 bytes, over the 8 MiB limit of
// 8,388,608, while their files stay small. Text takes a std::string, so the TIFF text is built
// with its length to keep its embedded zero byte.
const HostileCase kCases[] = {
    {"bmp_valid", 1, [] { return MakeBmp(4, 4, 24); }, kDecodes},
    {"bmp_empty", 1, [] { return Bytes(); }, "Not a BMP"},
    {"bmp_cut_in_file_header", 1, [] { return Truncated(MakeBmp(4, 4, 24), 10); }, "Not a BMP"},
    {"bmp_garbage", 1, [] { return Text("this is some text and not a picture at all"); }, "Error reading BMP info"},
    // Plain rows too short for the picture are refused before anything is
    // allocated; run-length data can't tell, so the limit decides.
    {"bmp_65535_square", 1, [] { return MakeBmp(65535, 65535, 24, false); }, "Unexpected end of BMP data"},
    {"bmp_65535_square_run_length", 1, [] { return MakeRunLengthBmp(65535, 65535); }, "Can't allocate memory"},
    {"bmp_over_lowered_limit", 1, [] { return MakeRunLengthBmp(3000, 3000); }, "Can't allocate memory", 8 * MiB},
    {"bmp_without_pixels", 1, [] { return MakeBmp(64, 64, 24, false); }, "Unexpected end of BMP data"},

    {"gif_valid", 2, [] { return MakeGif(1, 1, 1, 1); }, kDecodes},
    {"gif_empty", 2, [] { return Bytes(); }, ""},
    {"gif_wrong_magic", 2, [] { return Text("GIF7xa and then nothing useful"); }, ""},
    {"gif_65535_screen", 2, [] { return MakeGif(65535, 65535, 1, 1); }, kDecodes},
    {"gif_65535_frame", 2, [] { return MakeGif(65535, 65535, 65535, 65535); }, "Can't allocate memory"},
    {"gif_cut_in_frame", 2, [] { return Truncated(MakeGif(4, 4, 4, 4), 28); }, "GIF frame out of range"},

    {"tga_valid", 6, [] { return MakeTga(4, 4, 24); }, kDecodes},
    {"tga_empty", 6, [] { return Bytes(); }, "Not a TGA"},
    {"tga_unknown_type", 6, Patched([] { return MakeTga(4, 4, 24); }, 2, 7), "Unknown TGA image type"},
    {"tga_depth_12", 6, [] { return MakeTga(4, 4, 12); }, "bad TGA header"},
    {"tga_65535_square", 6, [] { return MakeTga(65535, 65535, 32, false); }, "corrupted TGA"},
    {"tga_over_lowered_limit", 6, [] { return MakeRunLengthTga(3000, 3000); }, "TGA Create failed", 8 * MiB},
    {"tga_without_pixels", 6, [] { return MakeTga(16, 16, 24, false); }, "corrupted TGA"},

    {"pcx_valid", 7, [] { return MakePcx(4, 4, 3); }, kDecodes},
    {"pcx_empty", 7, [] { return Bytes(); }, "Can't read PCX image"},
    {"pcx_wrong_maker", 7, Patched([] { return MakePcx(4, 4, 3); }, 0, 11), "Error: Not a PCX file"},
    {"pcx_65535_square", 7, [] { return MakePcx(65535, 65535, 3, false); }, "corrupted PCX"},
    {"pcx_over_lowered_limit", 7, [] { return MakePcx(3000, 3000, 3); }, "Can't allocate memory", 8 * MiB},
    {"pcx_without_pixels", 7, [] { return MakePcx(16, 16, 3, false); }, "corrupted PCX"},

    {"wbmp_valid", 8, [] { return MakeWbmp(8, 8); }, kDecodes},
    {"wbmp_empty", 8, [] { return Bytes(); }, "Not a WBMP"},
    {"wbmp_type_1", 8, Patched([] { return MakeWbmp(8, 8); }, 0, 1), "Unsupported WBMP type"},
    {"wbmp_zero_width", 8, [] { return MakeWbmp(0, 8); }, "Corrupted WBMP"},
    {"wbmp_without_pixels", 8, [] { return MakeWbmp(200, 200, false); }, "Not a WBMP"},

    {"pnm_valid", 9, [] { return MakePpm(4, 4); }, kDecodes},
    {"pnm_empty", 9, [] { return Bytes(); }, "error: cannot load image data"},
    {"pnm_100000_square", 9, [] { return MakePpm(100000, 100000, false); }, kPnmTooLarge},
    {"pnm_over_lowered_limit", 9, [] { return MakePpm(2000, 2000, false); }, kPnmTooLarge, 8 * MiB},
    {"pnm_without_pixels", 9, [] { return MakePpm(64, 64, false); },
     "error: cannot load image data (PNM: truncated pixel data)"},
    {"pnm_garbage", 9, [] { return Text("P6 garbage follows \xff\xfe"); },
     "error: cannot load image data (PNM: malformed header)"},

    {"j2k_valid", 9, [] { return MakeJ2k(5, 4); }, kDecodes},
    {"j2k_100000_square", 9, [] { return MakeJ2k(100000, 100000); },
     "error: cannot load image data (JPEG 2000: image too large)"},
    {"j2k_cut", 9, [] { return Truncated(MakeJ2k(5, 4), 60); },
     "error: cannot load image data (JPEG 2000: Stream too short)"},

    {"jpeg_valid", 3, [] { return EncodeSmallPicture(3); }, kDecodes},
    {"jpeg_empty", 3, [] { return Bytes(); }, "Empty input file"},
    {"jpeg_wrong_magic", 3, [] { return Text("not a JPEG file at all, only text"); },
     "Not a JPEG file: starts with 0x6e 0x6f"},
    {"jpeg_65500_square", 3, [] { return WithJpegSize(EncodeSmallPicture(3), 65500, 65500); }, "Can't allocate memory"},
    {"jpeg_over_lowered_limit", 3, [] { return WithJpegSize(EncodeSmallPicture(3), 3000, 3000); },
     "Can't allocate memory", 8 * MiB},
    {"jpeg_cut_in_header", 3, [] { return Truncated(EncodeSmallPicture(3), 100); },
     "JPEG datastream contains no image"},
    // A scan that ends early is completed with an end marker, as the library does.
    {"jpeg_cut_in_scan", 3,
     [] {
         // The small JPEG ends with scan data and the 2-byte end-of-image marker, so dropping 8
         // bytes removes that marker and the scan's last bytes.
         const Bytes jpeg = EncodeSmallPicture(3);
         return Truncated(jpeg, jpeg.size() - 8);
     },
     kDecodes},

    {"png_valid", 4, [] { return EncodeSmallPicture(4); }, kDecodes},
    {"png_empty", 4, [] { return Bytes(); }, "Read Error"},
    {"png_wrong_signature", 4, [] { return Text("\x89PNX\r\n\x1a\n and some more bytes"); }, "Not a PNG file"},
    {"png_65535_square", 4, [] { return WithPngSize(EncodeSmallPicture(4), 65535, 65535); }, "Can't allocate memory"},
    {"png_over_lowered_limit", 4, [] { return WithPngSize(EncodeSmallPicture(4), 3000, 3000); },
     "Can't allocate memory", 8 * MiB},
    {"png_cut_in_data", 4, [] { return Truncated(EncodeSmallPicture(4), 60); }, "Read Error"},

    {"tiff_valid", 5, [] { return MakeTiff(4, 4); }, kDecodes},
    {"tiff_empty", 5, [] { return Bytes(); }, "Error encountered while opening TIFF file"},
    {"tiff_garbage", 5, [] { return Text(std::string(kTiffGarbage, sizeof kTiffGarbage - 1)); },
     "Error encountered while opening TIFF file"},
    {"tiff_65535_square", 5, [] { return MakeTiff(65535, 65535, false); }, "Can't allocate memory"},
    {"tiff_over_lowered_limit", 5, [] { return MakeTiff(3000, 3000, false); }, "Can't allocate memory", 8 * MiB},
    {"tiff_rgb_valid", 5, [] { return MakeTiff(4, 4, true, true); }, kDecodes},
    {"tiff_rgb_65535_square", 5, [] { return MakeTiff(65535, 65535, false, true); }, "Can't allocate memory"},
    {"tiff_rgb_over_lowered_limit", 5, [] { return MakeTiff(3000, 3000, false, true); }, "Can't allocate memory",
     8 * MiB},
    {"tiff_without_pixels", 5, [] { return MakeTiff(64, 64, false); }, "Corrupted TIFF file!"},
};

// Each test below runs once for every entry of kCases.
class HostileImageTest : public testing::TestWithParam<HostileCase> {};

// A fatal failure here returns from this helper only, so the caller's text check still runs; the
// peak and leak checks are skipped because their fields are unset when the child did not finish.
void ExpectContained(const ChildResult& run, const std::string& what) {
    ASSERT_TRUE(run.finished) << what << " ended by " << run.how;
    // The peak counts from the child's baseline: sanitizer heap bytes, otherwise the rise of the
    // VmHWM value since ResetResidentPeak.
    EXPECT_LE(run.peakBytes, kMemoryBound) << what << " took " << run.peakBytes / MiB << " MiB";
    EXPECT_FALSE(run.leaked) << what << " leaked";
}

TEST_P(HostileImageTest, FailsWithItsTextInsideTheMemoryBound) {
    const HostileCase& c = GetParam();
    // Built in the parent, so a builder's exception, such as a missing J2K seed, fails here rather
    // than inside the child.
    const Bytes bytes = c.build();
    const ChildResult run =
        RunInChild([&] { return DecodeReport(bytes, c.format, c.decodeLimit); }, kAddressBound, kSeconds);
    ExpectContained(run, "decoding as its format");
    // A kDecodes case expects the literal "decoded" from DecodeReport.
    EXPECT_EQ(run.text, c.error ? "failed: " + std::string(c.error) : "decoded");
}

// The bound is real: in sanitizer builds a big allocation shows in the peak,
// in the others the address space refuses it.
TEST(ChildRunTest, NoticesWhatExceedsTheBound) {
    const ChildResult run = RunInChild(
        [] {
            // Twice the bound: 96 MiB must show in the sanitizer peak, and 1 GiB must exceed the
            // 512 MiB of extra address space.
            const size_t size = SanitizerBuild() ? size_t(kMemoryBound * 2) : size_t(kAddressBound * 2);
            // volatile keeps the compiler from removing the malloc and free pair, which would
            // leave nothing to measure.
            void* volatile block = std::malloc(size);
            std::free(block);
            return std::string(block ? "allocated" : "refused");
        },
        kAddressBound, kSeconds);
    ASSERT_TRUE(run.finished) << run.how;
    if (SanitizerBuild())
        EXPECT_GT(run.peakBytes, kMemoryBound);
    else
        EXPECT_EQ(run.text, "refused");
}

TEST(ChildRunTest, ReportsCrashesAndHangs) {
    // abort raises SIGABRT; the expected text is what strsignal gives for it with the GNU C
    // library.
    EXPECT_EQ(RunInChild([]() -> std::string { std::abort(); }, kAddressBound, kSeconds).how, "signal Aborted");
    EXPECT_EQ(RunInChild(
                  []() -> std::string {
                      // Waits forever; the one-second alarm passed below ends the child with
                      // SIGALRM.
                      for (;;) pause();
                  },
                  kAddressBound, 1)
                  .how,
              "signal Alarm clock");
}

TEST_P(HostileImageTest, ContentSearchFailsOrDecodesTheSame) {
    const HostileCase& c = GetParam();
    const Bytes bytes = c.build();
    // Format 0 is passed, so the case's own format is not used and the decoder has to tell the
    // type from the bytes.
    const ChildResult run = RunInChild([&] { return DecodeReport(bytes, 0, c.decodeLimit); }, kAddressBound, kSeconds);
    ExpectContained(run, "the content search");
    // Every failing case must give the same generic text, whatever its own error would have been.
    EXPECT_EQ(run.text, c.error ? "failed: Decode: Unknown or wrong format" : "decoded");
}

// Names become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileImageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
