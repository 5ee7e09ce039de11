// Rendering a page with bounded memory: images read only as far and as fine
// as the page shows them, paths filled in bands, and a sheet scanned at
// 600 dpi on A1 paper still appearing in the preview.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <gtest/gtest.h>
#include <splash/SplashBitmap.h>

#include "../dialog/TempFolder.h"
#include "PdfFixture.h"
#include "ScannedSheet.h"
#include "preview/BoundedSplashOutputDev.h"
#include "preview/ImageReducer.h"
#include "preview/PageRasterizer.h"
#include "preview/RenderWatch.h"

namespace {

// ---- the visible part of an image and its averaging ----

TEST(ImageReducerTest, PartIsWhatShowsAtAboutOnePixelPerDevicePixel) {
    const double page[4] = {0, 0, 400, 500};
    struct Case {
        const char* name;
        double ctm[6];
        int width, height;
        bool shows;
        double u0, u1, t0, t1;
        int partWidth, partHeight;
    } cases[] = {
        // 1000 x 800 pixels on 200 x 100 device pixels, all on the page.
        {"inside, reduced", {200, 0, 0, -100, 50, 300}, 1000, 800, true, 0, 1, 0, 1, 200, 100},
        // Fewer pixels than device pixels: read as they are.
        {"inside, enlarged", {200, 0, 0, -100, 50, 300}, 20, 10, true, 0, 1, 0, 1, 20, 10},
        // The right half lies beyond the page: only the left half is read.
        {"half off the page", {800, 0, 0, -100, 0, 300}, 1000, 100, true, 0, 0.5, 0, 1, 400, 100},
        // Two pixels stretched ten million times: one of them shows.
        {"stretched past the page", {1e7, 0, 0, -1e7, -100, 1e7 - 100}, 2, 2, true, 0, 0.5, 0, 0.5, 1, 1},
        {"off the page", {100, 0, 0, -100, 1000, 300}, 10, 10, false, 0, 0, 0, 0, 0, 0},
        {"squeezed to a line", {100, 0, 200, 0, 0, 0}, 10, 10, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto part = ImageReducer::PartOf(c.ctm, c.width, c.height, page, 1000);
        ASSERT_EQ(part.has_value(), c.shows);
        if (!part) continue;
        EXPECT_DOUBLE_EQ(part->u0, c.u0);
        EXPECT_DOUBLE_EQ(part->u1, c.u1);
        EXPECT_DOUBLE_EQ(part->t0, c.t0);
        EXPECT_DOUBLE_EQ(part->t1, c.t1);
        EXPECT_EQ(part->width, c.partWidth);
        EXPECT_EQ(part->height, c.partHeight);
    }
}

TEST(ImageReducerTest, PartDrawsWhereThoseImagePixelsLay) {
    const double ctm[6] = {800, 0, 0, -100, 0, 300};
    const double page[4] = {0, 0, 400, 500};
    const auto part = ImageReducer::PartOf(ctm, 1000, 100, page, 1000);
    ASSERT_TRUE(part.has_value());
    double placed[6];
    ImageReducer::PartMatrix(ctm, *part, placed);
    // The left half of the image: 400 device pixels wide from x = 0.
    EXPECT_DOUBLE_EQ(placed[0], 400);
    EXPECT_DOUBLE_EQ(placed[3], -100);
    EXPECT_DOUBLE_EQ(placed[4], 0);
    EXPECT_DOUBLE_EQ(placed[5], 300);
}

TEST(ImageReducerTest, AveragesByAreaAndLeavesRowsWithoutDataClear) {
    ImageReducer::Part part;
    part.width = 2;
    part.height = 2;
    ImageReducer reducer(part);
    // A 4 x 4 source: black and white columns in turn; its last row never
    // arrives.
    const uint8_t stripes[12] = {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255};
    for (int row = 0; row < 3; ++row) reducer.AddColourRow(row, 4, stripes, 0, 4, 4);
    reducer.Finish();
    const std::vector<uint8_t>& colour = reducer.Colour();
    for (const uint8_t value : colour) EXPECT_EQ(value, 128) << "a one-pixel line becomes grey, not lost";
    EXPECT_EQ(reducer.Alpha(), std::vector<uint8_t>(4, 255)) << "the second target row had one of its two rows";

    ImageReducer short_(part);
    short_.AddColourRow(0, 4, stripes, 0, 4, 4);
    short_.Finish();
    EXPECT_EQ(short_.Alpha(), (std::vector<uint8_t>{255, 255, 0, 0})) << "no row of the lower half arrived";

    ImageReducer masked(part);
    masked.SetColour(10, 20, 30);
    const uint8_t half[4] = {255, 0, 255, 255};
    for (int row = 0; row < 4; ++row) masked.AddAlphaRow(row, 4, half, 0, 4, 4);
    masked.Finish();
    EXPECT_EQ(masked.Alpha(), (std::vector<uint8_t>{128, 255, 128, 255}));
    EXPECT_EQ(masked.Colour()[0], 10);
}

TEST(ImageReducerTest, SamplesWithAColourTableAverageAsTheirColours) {
    // A 6 x 3 source into 2 x 1: samples of one bit (two colours) and of
    // eight (three colours), against the same pixels as colour rows.
    ImageReducer::Part part;
    part.width = 2;
    part.height = 1;
    const uint8_t twoColours[6] = {10, 200, 30, 250, 20, 0};
    const uint8_t threeColours[9] = {0, 0, 0, 255, 255, 255, 90, 30, 60};
    struct Case {
        const char* name;
        const uint8_t* colours;
        int sampleCount;
        uint8_t rows[3][6];
    } cases[] = {
        {"one bit", twoColours, 2, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 1}, {0, 0, 0, 1, 1, 1}}},
        {"eight bits", threeColours, 3, {{0, 2, 1, 2, 2, 0}, {1, 1, 2, 0, 0, 1}, {2, 0, 0, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageReducer samples(part), colours(part);
        for (int row = 0; row < 3; ++row) {
            samples.AddSampleRow(row, 3, c.rows[row], c.colours, c.sampleCount, 0, 6, 6);
            uint8_t rgb[18];
            for (int i = 0; i < 6; ++i)
                for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = c.colours[c.rows[row][i] * 3 + k];
            colours.AddColourRow(row, 3, rgb, 0, 6, 6);
        }
        samples.Finish();
        colours.Finish();
        EXPECT_EQ(samples.Colour(), colours.Colour());
        EXPECT_EQ(samples.Alpha(), std::vector<uint8_t>(2, 255));
    }
}

TEST(ImageReducerTest, OnDeviceShowsThePixelUnderEachDevicePixel) {
    // 2 x 2 pixels drawn over device x 2 to 6 and y 0 to 4, seen in the
    // device pixels x 0 to 4, y 0 to 4.
    ImageReducer::Part part;
    part.width = 2;
    part.height = 2;
    ImageReducer reducer(part);
    const uint8_t top[6] = {10, 11, 12, 20, 21, 22}, bottom[6] = {30, 31, 32, 40, 41, 42};
    reducer.AddColourRow(0, 2, top, 0, 2, 2);
    reducer.AddColourRow(1, 2, bottom, 0, 2, 2);
    reducer.Finish();
    const double placed[6] = {4, 0, 0, -4, 2, 4};
    const ImageReducer::Picture picture = reducer.OnDevice(placed, 0, 0, 4, 4);
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const size_t at = size_t(y * 4 + x);
            EXPECT_EQ(picture.alpha[at], x < 2 ? 0 : 255) << "clear left of the picture";
            if (x >= 2) {
                EXPECT_EQ(picture.colour[at * 3], y < 2 ? 10 : 30) << "its left column, top or bottom row";
            }
        }
}

// ---- pages through the bounded device ----

void Quiet(ErrorCategory, Goffset, const char*) {}

struct DeviceTest : ::testing::Test {
    static void SetUpTestSuite() {
        setErrorCallback(&Quiet);
        if (!globalParams) globalParams = std::make_unique<GlobalParams>();
    }
    static void TearDownTestSuite() { globalParams.reset(); }

    // Page 1 of the file at `dpi` through `device`: its RGB bytes.
    static std::vector<uint8_t> Render(const std::string& path, SplashOutputDev& device, double dpi, int& width,
                                       int& height) {
        PDFDoc document(std::make_unique<GooString>(path));
        device.startDoc(&document);
        document.displayPage(&device, 1, dpi, dpi, 0, false, true, false);
        SplashBitmap* bitmap = device.getBitmap();
        width = bitmap->getWidth();
        height = bitmap->getHeight();
        std::vector<uint8_t> rgb;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bitmap->getDataPtr() + size_t(y) * size_t(bitmap->getRowSize());
            rgb.insert(rgb.end(), row, row + size_t(width) * 3);
        }
        return rgb;
    }

    // Page 1 of the file at `dpi` through the library's own device and
    // through the bounded one, which reports to `watch`; both of one size.
    static void RenderBoth(const std::string& path, double dpi, RenderWatch& watch, std::vector<uint8_t>& library,
                           std::vector<uint8_t>& bounded) {
        SplashColor paper = {255, 255, 255};
        SplashOutputDev plainDevice(splashModeRGB8, 1, false, paper, true);
        BoundedSplashOutputDev boundedDevice(splashModeRGB8, 1, false, paper, true);
        boundedDevice.SetWatch(&watch);
        int width = 0, height = 0, boundedWidth = 0, boundedHeight = 0;
        library = Render(path, plainDevice, dpi, width, height);
        bounded = Render(path, boundedDevice, dpi, boundedWidth, boundedHeight);
        ASSERT_EQ(boundedWidth, width);
        ASSERT_EQ(boundedHeight, height);
    }

    TempFolder folder;
};

TEST_F(DeviceTest, PathFilledInBandsLooksAsFilledInOnePass) {
    // A zigzag of 5000 segments from top to bottom: at 60 dpi its crossings
    // are more than one pass may keep, fewer than the page can show.
    constexpr int kSegments = 5000;
    PdfPageSpec page;
    page.content = "0 0 0 rg 10 10 m\n";
    for (int i = 0; i < kSegments; ++i)
        page.content += std::to_string(10 + (i * 37) % 590) + (i % 2 ? " 10" : " 780") + " l\n";
    page.content += "f\n";
    WritePdf(folder.File("zigzag.pdf"), {page});
    RenderWatch watch;
    std::vector<uint8_t> once, banded;
    ASSERT_NO_FATAL_FAILURE(RenderBoth(folder.File("zigzag.pdf"), 60, watch, once, banded));
    // Each segment crosses the rows of 770 points, four scanlines a row.
    const uint64_t crossings = uint64_t(kSegments) * uint64_t(770 * 60 / 72) * 4;
    ASSERT_GT(crossings, BoundedSplashOutputDev::kCrossingsPerPass) << "the fixture needs several bands";
    ASSERT_LT(crossings, BoundedSplashOutputDev::kMaxPathCrossings);
    EXPECT_FALSE(watch.CutOff());
    EXPECT_LT(std::count(once.begin(), once.end(), 255), long(once.size()) / 2) << "the fill shows";
    EXPECT_TRUE(banded == once) << "no seam between the bands";
}

// A Letter page drawing image 5 with `placement` (a cm operator's numbers).
std::string PageOfImage(const std::string& placement, const std::string& image, const std::string& fill = "") {
    return PageWith("/XObject << /I 5 0 R >>", fill + " q " + placement + " cm /I Do Q", {image});
}

// More pixels than the library is left to draw as they are: colour
// quarters, a diagonal and a frame, so that a turn or a mirror shows.
constexpr int kBigWidth = 4200, kBigHeight = 4100;

uint8_t Quarter(int x, int y, int channel) {
    const int quarter = (x * 2 / kBigWidth) + 2 * (y * 2 / kBigHeight);
    static const uint8_t colours[4][3] = {{200, 30, 30}, {30, 160, 40}, {40, 60, 210}, {230, 200, 40}};
    if (std::abs(x * kBigHeight / kBigWidth - y) < 40 || x < 60 || y < 60) return 0;
    return colours[quarter][channel];
}

std::string BigColourImage() {
    const std::string data = Deflated(kBigHeight, [](int y, std::vector<uint8_t>& row) {
        row.resize(size_t(kBigWidth) * 3);
        for (int x = 0; x < kBigWidth; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = Quarter(x, y, c);
    });
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kBigWidth) + " /Height " +
           std::to_string(kBigHeight) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string BigStencil() {
    const std::string data = Deflated(kBigHeight, [](int y, std::vector<uint8_t>& row) {
        row.assign((size_t(kBigWidth) + 7) / 8, 0xff);
        for (int x = 0; x < kBigWidth; ++x)
            if (Quarter(x, y, 0) == 0 || Quarter(x, y, 1) == 160) row[size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
    });
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kBigWidth) + " /Height " +
           std::to_string(kBigHeight) + " /ImageMask true /Filter /FlateDecode /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
}

TEST_F(DeviceTest, ImagesReadDownLookAsTheLibraryDrawsThem) {
    struct Case {
        const char* name;
        std::string pdf;
    } cases[] = {
        {"colour, upright", PageOfImage("500 0 0 480 50 150", BigColourImage())},
        {"colour, turned and mirrored", PageOfImage("0 480 500 0 50 150", BigColourImage())},
        {"colour, reaching past the page", PageOfImage("1000 0 0 960 -200 -100", BigColourImage())},
        {"stencil in the fill colour", PageOfImage("500 0 0 480 50 150", BigStencil(), "0.8 0.1 0.1 rg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder::Write(folder.File("image.pdf"), c.pdf);
        RenderWatch watch;
        std::vector<uint8_t> library, reduced;
        ASSERT_NO_FATAL_FAILURE(RenderBoth(folder.File("image.pdf"), 41, watch, library, reduced));
        // Both average the same pixels; they may differ by a rounding and at
        // the edges of a shape by a pixel's share.
        long difference = 0;
        int far = 0;
        for (size_t i = 0; i < library.size(); ++i) {
            const int d = std::abs(int(library[i]) - int(reduced[i]));
            difference += d;
            far += d > 64;
        }
        EXPECT_LT(double(difference) / double(library.size()), 2.0);
        EXPECT_LT(far, int(library.size() / 200)) << "values far off";
    }
}

TEST_F(DeviceTest, ImageStretchedFarPastThePageCoversItWithThePixelItLiesOn) {
    // Two by two pixels stretched ten million times: the page lies in the
    // lower left one. The library alone draws nothing here, its scaled copy
    // of the image being too large to allocate.
    const std::string stretched = "10000000 0 0 10000000 -100 -100";
    // Of the mask only the lower left pixel paints.
    const std::string mask =
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ImageMask true /Length 2 "
        ">>\nstream\n\xC0\x40\nendstream";
    const std::string patterned = "/Pattern cs /P scn q " + stretched + " cm /I Do Q";
    struct Case {
        const char* name;
        std::string pdf;
        std::vector<int> colour;
    } cases[] = {
        {"colour image",
         PageOfImage(stretched,
                     "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Length 12 >>\nstream\nabcdefghijkl\nendstream"),
         {103, 104, 105}},
        {"stencil in the fill colour", PageOfImage(stretched, mask, "0 0 1 rg"), {0, 0, 255}},
        {"stencil painted with a pattern",
         PageWith("/XObject << /I 5 0 R >> /Pattern << /P 6 0 R >>", patterned,
                  {mask,
                   "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources "
                   "<< >> /Length 20 >>\nstream\n1 0 0 rg 0 0 10 10 re f\nendstream"}),
         {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder::Write(folder.File("stretched.pdf"), c.pdf);
        SplashColor paper = {255, 255, 255};
        BoundedSplashOutputDev bounded(splashModeRGB8, 1, false, paper, true);
        RenderWatch watch;
        bounded.SetWatch(&watch);
        int width = 0, height = 0;
        const std::vector<uint8_t> page = Render(folder.File("stretched.pdf"), bounded, 41, width, height);
        ASSERT_EQ(page.size(), size_t(width) * size_t(height) * 3);
        for (const auto& [x, y] : {std::pair{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}}) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            EXPECT_EQ((std::vector<int>{page[at], page[at + 1], page[at + 2]}), c.colour) << "at " << x << ", " << y;
        }
    }
}

TEST_F(DeviceTest, SheetScannedAt600DpiOnA1AppearsWithItsLines) {
    TempFolder::Write(folder.File("scan.pdf"), ScannedSheet());
    PageRasterizer rasterizer;
    const RECT draw{5, 5, 290, 390};
    int pageCount = 0;
    ASSERT_TRUE(rasterizer.Open(folder.File("scan.pdf"), pageCount));
    RenderWatch watch;
    ASSERT_TRUE(rasterizer.Render(1, draw, watch));
    EXPECT_FALSE(watch.CutOff());
    const std::string& image = rasterizer.Image();
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(image.c_str(), "P6 %d %d", &width, &height), 2);
    const size_t pixels = image.size() - size_t(width) * size_t(height) * 3;
    auto at = [&](int x, int y) { return uint8_t(image[pixels + (size_t(y) * size_t(width) + size_t(x)) * 3]); };
    // The sheet's inch in the preview: its resolution.
    const double inch = PageRasterizer::FitResolution(0, 0, 1684, 2384, 0, draw);
    auto columnMean = [&](int x) {
        long sum = 0;
        for (int y = 0; y < height; ++y) sum += at(x, y);
        return double(sum) / height;
    };
    auto rowMean = [&](int y) {
        long sum = 0;
        for (int x = 0; x < width; ++x) sum += at(x, y);
        return double(sum) / width;
    };
    // Each line within a pixel or two of where it lies on the sheet.
    auto darkest = [](const std::function<double(int)>& mean, int at, int size) {
        double least = 255;
        for (int d = -2; d <= 2; ++d)
            if (at + d >= 0 && at + d < size) least = std::min(least, mean(at + d));
        return least;
    };
    for (const int k : {1, 10, 22}) {
        SCOPED_TRACE("the line of inch " + std::to_string(k));
        const int x = int(k * inch);
        EXPECT_LT(darkest(columnMean, x, width), columnMean(x + int(inch / 2)) - 5);
    }
    // The sheet's last line, 33 inches down: every row was read.
    const int last = int(33 * inch);
    ASSERT_LT(last, height);
    EXPECT_LT(darkest(rowMean, last, height), rowMean(last - int(inch / 2)) - 5);
}

}  // namespace
