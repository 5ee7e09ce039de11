// The page rasterizer and the preview pane.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <GlobalParams.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../dialog/TempFolder.h"
#include "PdfFixture.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/system/Shell.h"
#include "platform/window/CDialog.h"
#include "platform/window/WindowManager.h"
#include "preview/CDrawImageStatic.h"
#include "preview/PageImageFile.h"
#include "preview/PageRasterizer.h"
#include "resources/ResourceIds.h"

namespace {

// The draw rectangle of a 300 x 400 pane: 285 pixels wide and 385 tall, the sizes every fit below
// is checked against.
const RECT kDrawRect{5, 5, 290, 390};

// The expected values follow 90 x pixels / points on each side, floored, taking the smaller:
// Letter upright gives 90 x 285 / 612 = 41.9 and 90 x 385 / 792 = 43.75, so 41; turned by 90 or
// 270, the 792-point side meets the 285 pixels and gives 32.
TEST(FitResolutionTest, FitsThePageOnItsTighterSide) {
    struct Case {
        const char* page;
        double width, height;
        int rotation, dpi;
    } cases[] = {
        {"Letter", 612, 792, 0, 41},
        {"Letter turned", 612, 792, 90, 32},
        {"Letter turned back", 612, 792, 270, 32},
        {"Letter upside down", 612, 792, 180, 41},
        {"A4 landscape", 1190.55, 841.89, 0, 21},
    };
    // Streaming the case name labels a failure with the page it came from.
    for (const Case& c : cases)
        EXPECT_EQ(PageRasterizer::FitResolution(0, 0, c.width, c.height, c.rotation, kDrawRect), c.dpi) << c.page;
}

// No fit is possible here, so each call must return the fallback rather than zero, infinity or a
// negative value.
TEST(FitResolutionTest, DegenerateBoxesAndRectanglesStayPositiveAndFinite) {
    const RECT empty{5, 5, 5, 390};
    EXPECT_EQ(PageRasterizer::FitResolution(0, 0, 612, 792, 0, empty), PageRasterizer::kFallbackResolution);
    // A media box of zero width would otherwise divide by zero.
    EXPECT_EQ(PageRasterizer::FitResolution(0, 0, 0, 792, 0, kDrawRect), PageRasterizer::kFallbackResolution);
    // A box half a point tall also gets the fallback and not the huge value that the height alone
    // would allow.
    EXPECT_EQ(PageRasterizer::FitResolution(0, 0, 612, 0.5, 0, kDrawRect), PageRasterizer::kFallbackResolution);
    // 90 x 2 / 14400 is 0.0125, so a result below one must still come back positive.
    EXPECT_GT(PageRasterizer::FitResolution(0, 0, 14400, 14400, 0, RECT{0, 0, 2, 2}), 0);
}

// Below one dot per inch the result is not floored to a whole number, or it would be zero.
TEST(FitResolutionTest, PagesTooLargeForOneDotPerInchGetAFraction) {
    // A page of a million points a side fits 285 pixels at 0.0256 dpi; at
    // one dot per inch it would be 13889 pixels a side.
    const double dpi = PageRasterizer::FitResolution(0, 0, 1e6, 1e6, 0, kDrawRect);
    EXPECT_NEAR(dpi, 90.0 * 285 / 1e6, 1e-9);
    // Here the height decides: 90 x 385 / 50000 is 0.693, less than 90 x 285 / 30000 = 0.855.
    EXPECT_DOUBLE_EQ(PageRasterizer::FitResolution(0, 0, 30000, 50000, 0, kDrawRect), 90.0 * 385 / 50000);
}

// FitRect scales the reference size to fill one side of the rectangle and centres it on the other,
// leaving grey bands.
TEST(PreviewPaneTest, FitsReferenceProportionsIntoTheDrawRectangle) {
    const CRect draw(5, 5, 290, 390);
    // 200 x 400 meets the full 385 height at 192.5 wide, taken as 193; (285 - 193) / 2 = 46 puts
    // the left edge at 51.
    EXPECT_EQ(CDrawImageStatic::FitRect(draw, 200, 400), CRect(51, 5, 244, 390));
    // 349 x 451 meets the full 285 width at about 369 tall; (385 - 369) / 2 = 8 puts the top at 13
    // and the bottom at 382.
    EXPECT_EQ(CDrawImageStatic::FitRect(draw, 349, 451), CRect(5, 13, 290, 382));
    const CRect landscape = CDrawImageStatic::FitRect(draw, 800, 400);
    EXPECT_EQ(landscape.left, 5);
    EXPECT_EQ(landscape.right, 290);
    // With a landscape page the width decides, and the spare height is split evenly above and
    // below.
    EXPECT_EQ(landscape.top - draw.top, draw.bottom - landscape.bottom) << "equal grey bands";
}

// A pane of a given client size inside a plain dialog.
struct PaneFixture : ::testing::Test {
    // A popup dialog with a caption and no controls, made only to hold the pane.
    DialogTemplate layout{9998, "Pane", WS_POPUP | WS_CAPTION, 0, 0, 0, 250, 300, "MS Sans Serif", 8, {}};
    CDialog dialog;
    CDrawImageStatic pane;
    TempFolder folder;

    // The pane is 300 x 400 pixels at the dialog's top left, so the draw rectangle below is known.
    void SetUp() override {
        ASSERT_TRUE(dialog.CreateIndirect(&layout, nullptr));
        ASSERT_TRUE(
            pane.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, CRect(0, 0, 300, 400), &dialog, IDC_PREVIEW));
    }
    void TearDown() override { dialog.DestroyWindow(); }
};

// Five pixels are kept on the left and top, and ten on the right and bottom.
TEST_F(PaneFixture, DrawRectangleKeepsAMargin) { EXPECT_EQ(pane.GetDrawRect(), CRect(5, 5, 290, 390)); }

// A load that fails must neither clear a loaded picture nor change its reference size.
TEST_F(PaneFixture, FailedLoadKeepsThePreviousPicture) {
    const std::string ppm = folder.File("page.ppm");
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n349 451\n255\n" << std::string(349 * 451 * 3, '\x40');
    }
    // Before any good load, a missing file leaves the pane with nothing loaded.
    pane.LoadPageImage(folder.File("missing.ppm"));
    EXPECT_FALSE(pane.IsLoaded());
    pane.LoadPageImage(ppm);
    ASSERT_TRUE(pane.IsLoaded());
    EXPECT_EQ(pane.refWidth, 349);
    EXPECT_EQ(pane.refHeight, 451);
    // The header promises 10 x 10 pixels but only two bytes follow, so this file is unreadable.
    std::ofstream(folder.File("broken.ppm"), std::ios::binary) << "P6\n10 10\n255\nxx";
    pane.LoadPageImage(folder.File("broken.ppm"));
    // Width and reference width still come from the 349 x 451 image loaded before.
    EXPECT_EQ(pane.PageImage().GetWidth(), 349);
    EXPECT_EQ(pane.refWidth, 349);
}

// Each source column covers about 0.82 pane columns (285 / 349), so every line must still darken
// the pane where it lands.
TEST_F(PaneFixture, ShrunkPageKeepsItsOnePixelLines) {
    // A white 349 x 451 page with a black column every 7 pixels, drawn into
    // 285 x 369: nearest neighbour would step over about one column in five.
    const std::string ppm = folder.File("lines.ppm");
    {
        std::string pixels(349 * 451 * 3, '\xFF');
        for (int y = 0; y < 451; ++y)
            for (int x = 3; x < 349; x += 7) pixels.replace(size_t(y * 349 + x) * 3, 3, 3, '\0');
        std::ofstream(ppm, std::ios::binary) << "P6\n349 451\n255\n" << pixels;
    }
    pane.LoadPageImage(ppm);
    ASSERT_TRUE(pane.IsLoaded());
    dialog.ShowWindow(SW_SHOW);
    WindowManager::Instance().PaintAll();
    const CRect image = CDrawImageStatic::FitRect(pane.GetDrawRect(), 349, 451);
    ASSERT_EQ(image, CRect(5, 13, 290, 382));
    // The middle row of the fitted image, (13 + 382) / 2 = 197, crosses every column.
    const int y = image.CenterPoint().y;
    for (int column = 3; column < 349; column += 7) {
        // The one or two pane columns the line falls into; the darker one.
        const int first = image.left + column * 285 / 349, second = image.left + (column + 1) * 285 / 349;
        int darkest = 255;
        // The clamp keeps the last line's second column inside the image.
        for (int x = first; x <= std::min(second, int(image.right) - 1); ++x)
            darkest = std::min(darkest, int(GetRValue(Surface::ToColorRef(dialog.GetSurface()->At(x, y)))));
        // Pure white is 255 and the bar is 160, so a line merely averaged away into light grey
        // still fails.
        EXPECT_LT(darkest, 160) << "the line at column " << column;
    }
}

// At about 41 dpi a point is about 0.57 rendered pixels, shrunk again into the pane, so each line
// is narrower than a pane pixel.
TEST_F(PaneFixture, PageOfOnePointLinesShowsEveryLine) {
    // Lines one point wide at many positions of a Letter page, falling on
    // every fraction of a pixel: upright ones across the upper half,
    // level ones across the lower half.
    PdfPageSpec page;
    page.content = "0 0 0 RG 1 w\n";
    std::vector<double> uprights, levels;
    // Steps of 13.7 and 11.3 points put successive lines at ever-changing fractions of a pixel.
    for (double x = 20; x < 590; x += 13.7) uprights.push_back(x);
    for (double y = 20; y < 380; y += 11.3) levels.push_back(y);
    // Upright lines run from y 420 to 780 so that a row at y 600 meets them all; level lines run
    // from x 20 to 590, met by a column at x 300.
    for (const double x : uprights) page.content += std::to_string(x) + " 420 m " + std::to_string(x) + " 780 l S\n";
    for (const double y : levels) page.content += "20 " + std::to_string(y) + " m 590 " + std::to_string(y) + " l S\n";
    WritePdf(folder.File("lines.pdf"), {page});
    PageRasterizer rasterizer;
    int pageCount = 0;
    // The draw rectangle of the pane is passed so that the rendered page fits this pane.
    ASSERT_TRUE(rasterizer.OpenAndRender(folder.File("lines.pdf"), 1, pane.GetDrawRect(), folder.File("ATemp1.ppm"),
                                         pageCount));
    pane.LoadPageImage(folder.File("ATemp1.ppm"));
    ASSERT_TRUE(pane.IsLoaded());
    dialog.ShowWindow(SW_SHOW);
    WindowManager::Instance().PaintAll();
    const CRect image = CDrawImageStatic::FitRect(pane.GetDrawRect(), pane.refWidth, pane.refHeight);
    // Red channel only; the content strokes in black, so darkness shows in red alone.
    auto red = [&](int x, int y) { return int(GetRValue(Surface::ToColorRef(dialog.GetSurface()->At(x, y)))); };
    // Where a point of the page lies in the pane, and the darkest pixel
    // within one pixel of it along a row or a column.
    auto paneX = [&](double x) { return int(image.left + x / 612 * image.Width()); };
    // PDF y grows upwards and pane y downwards, so the page height is subtracted before scaling.
    auto paneY = [&](double y) { return int(image.top + (792 - y) / 792 * image.Height()); };
    // One row through the upper half and one column through the lower half, where only one kind of
    // line lies.
    const int row = paneY(600), column = paneX(300);
    for (const double x : uprights) {
        int darkest = 255;
        for (int d = -1; d <= 1; ++d) darkest = std::min(darkest, red(paneX(x) + d, row));
        // A tolerance of one pixel either way covers rounding in paneX and paneY.
        EXPECT_LT(darkest, 200) << "the upright line at " << x << " pt";
    }
    for (const double y : levels) {
        int darkest = 255;
        for (int d = -1; d <= 1; ++d) darkest = std::min(darkest, red(column, paneY(y) + d));
        EXPECT_LT(darkest, 200) << "the level line at " << y << " pt";
    }
}

// A rasterizer and an image path per test, in a folder of its own.
struct RasterizerTest : ::testing::Test {
    TempFolder folder;
    PageRasterizer rasterizer;
    std::string image = folder.File("ATemp1.ppm");
    // A mark that no real page count can be, so a write, or its absence, shows.
    int pageCount = -7;
};

TEST_F(RasterizerTest, RendersPageOneAsAPpmFittedToTheRectangle) {
    // Three default pages: Letter, upright, each with a blue square.
    WritePdf(folder.File("three.pdf"), {{}, {}, {}});
    ASSERT_TRUE(rasterizer.OpenAndRender(folder.File("three.pdf"), 1, kDrawRect, image, pageCount));
    EXPECT_EQ(pageCount, 3);
    std::ifstream in(image, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    // 41 dpi: 612 x 792 points give 348.5 x 451 pixels.
    EXPECT_NEAR(width, 349, 1);
    EXPECT_NEAR(height, 451, 1);
    EXPECT_TRUE(rasterizer.IsOpen());
}

// MakePdf numbers catalog 1, page tree 2, then a content stream and a page object for each page,
// so page p is object 2 + 2p.
TEST_F(RasterizerTest, PageReferencesAreTheObjectsOfThePages) {
    WritePdf(folder.File("three.pdf"), {{}, {}, {}});
    ASSERT_TRUE(rasterizer.OpenAndRender(folder.File("three.pdf"), 1, kDrawRect, image, pageCount));
    // Catalog 1, pages 2, then a content stream and a page object per page.
    for (int page = 1; page <= 3; ++page) {
        auto ref = rasterizer.PageReference(page);
        ASSERT_TRUE(ref.has_value()) << page;
        EXPECT_EQ(ref->number, 2 + 2 * page) << page;
        EXPECT_EQ(ref->generation, 0);
    }
    // Page numbers start at one; zero and one past the last both give no reference.
    EXPECT_FALSE(rasterizer.PageReference(0).has_value());
    EXPECT_FALSE(rasterizer.PageReference(4).has_value());
}

// A missing file, plain text and a PDF cut before its cross-reference table and trailer must each
// fail and leave no document open.
TEST_F(RasterizerTest, FilesThatAreNoReadablePdfLeaveNothingOpen) {
    std::ofstream(folder.File("text.pdf")) << "just some text, not a PDF\n";
    std::string truncated = MakePdf({{}, {}});
    // The first third of a two-page file keeps its header and some objects but loses xref, trailer
    // and startxref.
    std::ofstream(folder.File("truncated.pdf"), std::ios::binary) << truncated.substr(0, truncated.size() / 3);
    for (const char* name : {"missing.pdf", "text.pdf", "truncated.pdf"}) {
        // Reset on every pass so that each name starts from the mark.
        pageCount = -7;
        EXPECT_FALSE(rasterizer.OpenAndRender(folder.File(name), 1, kDrawRect, image, pageCount)) << name;
        EXPECT_FALSE(rasterizer.IsOpen()) << name;
    }
}

// qpdf locks the file with the user password "secret" and the owner password "owner", 256-bit;
// rendering without a password must fail.
TEST_F(RasterizerTest, EncryptedPdfNeedsAPasswordAndIsRefused) {
    WritePdf(folder.File("plain.pdf"), {{}});
    // Its error output is dropped; only its exit status is checked.
    const std::string command = "qpdf --encrypt secret owner 256 -- " + folder.File("plain.pdf") + " " +
                                folder.File("locked.pdf") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "qpdf is needed for this test";
    EXPECT_FALSE(rasterizer.OpenAndRender(folder.File("locked.pdf"), 1, kDrawRect, image, pageCount));
    // A refused document leaves the caller's page count as it was.
    EXPECT_EQ(pageCount, -7) << "the page count is not written";
}

// Page 1 is turned by 90 degrees; page 2 crops its Letter media box to a quarter, half each way.
TEST_F(RasterizerTest, RotatedAndCroppedPagesChangeTheImageSize) {
    PdfPageSpec turned;
    turned.rotate = 90;
    PdfPageSpec cropped;
    cropped.cropWidth = 306;
    cropped.cropHeight = 396;
    WritePdf(folder.File("pages.pdf"), {turned, cropped});
    ASSERT_TRUE(rasterizer.OpenAndRender(folder.File("pages.pdf"), 1, kDrawRect, image, pageCount));
    RxImage picture;
    ASSERT_TRUE(picture.Load(image.c_str(), 0)) << picture.GetLastError();
    EXPECT_GT(picture.GetWidth(), picture.GetHeight()) << "turned by its rotation";
    ASSERT_TRUE(rasterizer.RenderToFile(2, kDrawRect, image));
    ASSERT_TRUE(picture.Load(image.c_str(), 0));
    // 306 points at 41 dpi is 306 x 41 / 72 = 174.25 pixels: the crop box narrows the image at the
    // resolution a full Letter media box gets.
    EXPECT_NEAR(picture.GetWidth(), 174, 1) << "half the media box at 41 dpi";
}

// Whatever the page's size or shape, the image stays within 5/4 of the draw rectangle, from 90 /
// 72, and at least one pixel wide.
TEST_F(RasterizerTest, HugePagesRenderAtThePreviewsSizeWhateverTheirSize) {
    struct Case {
        const char* name;
        double width, height;
    } cases[] = {
        {"a million points a side", 1e6, 1e6},
        {"a strip", 1e6, 30},
        {"a thread", 0.5, 1e6},
        {"the largest page of a plain PDF", 14400, 14400},
    };
    for (const Case& c : cases) {
        WritePdf(folder.File("huge.pdf"), {{c.width, c.height}});
        ASSERT_TRUE(rasterizer.OpenAndRender(folder.File("huge.pdf"), 1, kDrawRect, image, pageCount)) << c.name;
        RxImage picture;
        ASSERT_TRUE(picture.Load(image.c_str(), 0)) << c.name;
        // 285 x 5 / 4 + 1 = 357 and 385 x 5 / 4 + 1 = 482 pixels at most.
        EXPECT_LE(picture.GetWidth(), 285 * 5 / 4 + 1) << c.name;
        EXPECT_LE(picture.GetHeight(), 385 * 5 / 4 + 1) << c.name;
        EXPECT_GE(picture.GetWidth(), 1) << c.name;
    }
}

// The rasterizer must make a settings object when the process has none, use the process's own when
// it has one, and leave things as they were on destruction.
TEST(RasterizerSettingsTest, TheProcesssOwnSettingsObjectIsKeptAndNoneIsLeftBehind) {
    TempFolder folder;
    WritePdf(folder.File("one.pdf"), {{}});
    for (const bool hadOwn : {false, true}) {
        SCOPED_TRACE(hadOwn ? "the process had settings" : "the process had none");
        // The second pass gives the process settings of its own before any rasterizer exists.
        if (hadOwn) globalParams = std::make_unique<GlobalParams>();
        GlobalParams* const own = globalParams.get();
        {
            PageRasterizer rasterizer;
            int pageCount = 0;
            ASSERT_TRUE(
                rasterizer.OpenAndRender(folder.File("one.pdf"), 1, kDrawRect, folder.File("p.ppm"), pageCount));
            // While a document is open, a settings object exists in either case.
            EXPECT_NE(globalParams.get(), nullptr);
            if (hadOwn) {
                EXPECT_EQ(globalParams.get(), own);
            }
            // Opening again releases and opens; the process's object stays.
            ASSERT_TRUE(
                rasterizer.OpenAndRender(folder.File("one.pdf"), 1, kDrawRect, folder.File("p.ppm"), pageCount));
            if (hadOwn) {
                EXPECT_EQ(globalParams.get(), own);
            }
        }
        // After destruction, globalParams is back to null in the first pass and the same object in
        // the second.
        EXPECT_EQ(globalParams.get(), own) << "as before the rasterizer";
        // Resetting makes the next pass start without settings again.
        globalParams.reset();
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // Sorted so that the comparison does not depend on the order the directory lists its entries
    // in.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Each case sets up the path first; Write must then make a regular file of mode 0600 holding the
// bytes, never write through a link, leave no other file behind, and fail on a folder.
TEST(PageImageFileTest, WritesOwnerOnlyThroughNoLinkAndLeavesNothingHalf) {
    TempFolder folder;
    const std::string name = folder.File("ATemp1.ppm"), victim = folder.File("victim");
    const std::string bytes = "P6\n1 1\n255\nabc";
    struct Case {
        const char* name;
        std::function<void()> before;
        bool written;
    } cases[] = {
        {"a new file", [] {}, true},
        {"an older image, readable by all",
         [&] {
             TempFolder::Write(name, "older");
             chmod(name.c_str(), 0644);
         },
         true},
        {"a link to someone's file", [&] { ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0); }, true},
        {"a link to nowhere", [&] { ASSERT_EQ(symlink(folder.File("nowhere").c_str(), name.c_str()), 0); }, true},
        {"a folder", [&] { ASSERT_EQ(mkdir(name.c_str(), 0700), 0); }, false},
    };
    // With the mask at zero, a mode of 0600 can only come from Write itself.
    const mode_t mask = umask(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left at the path: file, link or folder.
        std::filesystem::remove_all(name);
        TempFolder::Write(victim, "keep me");
        // Prepares the path: nothing, an older world-readable image, a link to an existing file, a
        // link to a missing file, or a folder.
        c.before();
        EXPECT_EQ(PageImageFile::Write(name, bytes), c.written);
        // Only the image and the link's target may remain; a temporary file left over would show
        // here.
        EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"ATemp1.ppm", "victim"}))
            << "no other file is left";
        EXPECT_EQ(TempFolder::Read(victim), "keep me");
        // A link to a missing file must not create its target.
        EXPECT_FALSE(std::filesystem::exists(folder.File("nowhere")));
        struct stat info {};
        // lstat, not stat, so that a link left in place would show as a link.
        ASSERT_EQ(lstat(name.c_str(), &info), 0);
        if (!c.written) {
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            continue;
        }
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // An older image readable by all is replaced, not reused with its old mode.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(TempFolder::Read(name), bytes);
    }
    // The process mask is restored before the last check.
    umask(mask);
    // A parent folder that does not exist makes Write fail.
    EXPECT_FALSE(PageImageFile::Write(folder.File("no folder/ATemp1.ppm"), bytes));
}

}  // namespace

namespace {

// ---- on a screen of more pixels per inch ----

// What the pane shows, read from its pixels: the frame's and the shadow's
// widths along the middle row and column, the placeholder's letters, and,
// with a page loaded, the page's place and the rendered image's size.
struct PaneLook {
    // Widths in pixels of the grey frame on each side, counted from the pane's edge along its
    // middle row or column.
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    int shadowRight = 0, shadowBottom = 0;
    CRect placeholder;
    CRect page;
    int pageShadow = 0;
    int imageWidth = 0, imageHeight = 0;
};

// Counts pixels of exactly the colour from the start point on, stepping until another colour or
// the surface's edge.
int RunLength(const CDialog& dialog, POINT from, POINT step, COLORREF colour) {
    int n = 0;
    // The bounds are checked before each read, so a run at the edge ends there.
    for (POINT p = from;
         p.x >= 0 && p.y >= 0 && p.x < dialog.GetSurface()->Width() && p.y < dialog.GetSurface()->Height() &&
         Surface::ToColorRef(dialog.GetSurface()->At(p.x, p.y)) == colour;
         p.x += step.x, p.y += step.y)
        ++n;
    return n;
}

// The bounding box, right and bottom exclusive, of the pixels in the area that match.
CRect ColourBox(const CDialog& dialog, const CRect& area, bool (*match)(COLORREF)) {
    // Starts inverted, so with no match the box stays empty and IsRectEmpty holds.
    CRect box(area.right, area.bottom, area.left, area.top);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (match(Surface::ToColorRef(dialog.GetSurface()->At(x, y))))
                box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                            std::max<int>(box.bottom, y + 1));
    return box;
}

// The scale set here lasts after the call; ScaledPreviewTest resets it to 100 in TearDown.
PaneLook LookAt(int percent, const std::string& pdf, const std::string& image) {
    // Set before the pane is created, so that the pane's size and lines follow it.
    DisplayScale::SetPercent(percent);
    DialogTemplate layout{9997, "Pane", WS_POPUP | WS_CAPTION, 0, 0, 0, 250, 300, "MS Sans Serif", 8, {}};
    CDialog dialog;
    CDrawImageStatic pane;
    PaneLook look;
    if (!dialog.CreateIndirect(&layout, nullptr)) return look;
    // The pane is 300 x 400 at the scale, as in PaneFixture at 100 %.
    const int w = DisplayScale::Scale(300), h = DisplayScale::Scale(400);
    pane.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, CRect(0, 0, w, h), &dialog, IDC_PREVIEW);
    const COLORREF grey = RGB(128, 128, 128), black = RGB(0, 0, 0);
    auto paint = [&] {
        dialog.ShowWindow(SW_SHOW);
        WindowManager::Instance().PaintAll();
    };
    paint();
    // Frame widths are read from each edge inwards along the middle row or column.
    look.frameLeft = RunLength(dialog, {0, h / 2}, {1, 0}, grey);
    look.frameTop = RunLength(dialog, {w / 2, 0}, {0, 1}, grey);
    look.frameRight = RunLength(dialog, {w - 1, h / 2}, {-1, 0}, grey);
    look.frameBottom = RunLength(dialog, {w / 2, h - 1}, {0, -1}, grey);
    // The shadow starts where the frame on the right or bottom ends and runs further inwards.
    look.shadowRight = RunLength(dialog, {w - 1 - look.frameRight, h / 2}, {-1, 0}, black);
    look.shadowBottom = RunLength(dialog, {w / 2, h - 1 - look.frameBottom}, {0, -1}, black);
    // Before any page is loaded the pane shows its placeholder letters in this colour.
    look.placeholder = ColourBox(dialog, CRect(0, 0, w, h), [](COLORREF c) { return c == RGB(255, 230, 217); });

    PageRasterizer rasterizer;
    int pageCount = 0;
    // On failure the look has no image size, which the test's first check catches.
    if (!rasterizer.OpenAndRender(pdf, 1, pane.GetDrawRect(), image, pageCount)) return look;
    pane.LoadPageImage(image);
    look.imageWidth = pane.PageImage().GetWidth();
    look.imageHeight = pane.PageImage().GetHeight();
    paint();
    look.page = ColourBox(dialog, CRect(0, 0, w, h), [](COLORREF c) { return c == RGB(255, 255, 255); });
    // Black run just right of the page's box along its middle row: the shadow beside the page.
    look.pageShadow = RunLength(dialog, {int(look.page.right), int(look.page.CenterPoint().y)}, {1, 0}, black);
    dialog.DestroyWindow();
    return look;
}

// Each test works on a scaled screen; TearDown puts the scale back for the tests after it.
struct ScaledPreviewTest : ::testing::Test {
    // Runs even when a check fails, so no later test sees a scaled screen.
    void TearDown() override { DisplayScale::SetPercent(100); }
    TempFolder folder;
};

// At 100 % the frame is 3 pixels and the shadow 2; at 150 and 200 % every part must grow by that
// factor.
TEST_F(ScaledPreviewTest, FrameShadowPlaceholderAndPageGrowInProportion) {
    WritePdf(folder.File("one.pdf"), {{}});
    PaneLook base;
    for (int percent : {100, 150, 200}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        const PaneLook look = LookAt(percent, folder.File("one.pdf"), folder.File("ATemp1.ppm"));
        ASSERT_GT(look.imageWidth, 0);
        ASSERT_FALSE(look.placeholder.IsRectEmpty());
        // Lines are whole pixels: the shadow has one width along both sides
        // and beside the page.
        EXPECT_EQ(look.shadowRight, DisplayScale::ScaleLine(2));
        EXPECT_EQ(look.shadowBottom, DisplayScale::ScaleLine(2));
        EXPECT_EQ(look.pageShadow, DisplayScale::ScaleLine(2));
        if (percent == 100) {
            base = look;
            // Fixed at 100 %, so that a wrong base can't make all other scales look right.
            EXPECT_EQ(base.frameLeft, 3);
            EXPECT_EQ(base.shadowRight, 2);
            continue;
        }
        // At 150 % a 3-pixel frame must be 4 or 5 pixels, within the tolerance of one.
        const double s = percent / 100.0;
        for (auto pair :
             {std::make_pair(look.frameLeft, base.frameLeft), std::make_pair(look.frameTop, base.frameTop),
              std::make_pair(look.frameRight, base.frameRight), std::make_pair(look.frameBottom, base.frameBottom),
              std::make_pair(look.shadowBottom, base.shadowBottom), std::make_pair(look.pageShadow, base.pageShadow)})
            EXPECT_NEAR(pair.first, pair.second * s, 1);
        // Letters of a scaled font change size in steps, so 15 % is allowed.
        EXPECT_NEAR(look.placeholder.Height(), base.placeholder.Height() * s, base.placeholder.Height() * s * 0.15);
        EXPECT_NEAR(look.placeholder.Width(), base.placeholder.Width() * s, base.placeholder.Width() * s * 0.15);
        // The page is rendered for the screen's pixels, not stretched; its
        // resolution is a whole number of dots per inch (about 41 at 100 %).
        EXPECT_NEAR(look.imageWidth, base.imageWidth * s, base.imageWidth * s * 0.03);
        EXPECT_NEAR(look.imageHeight, base.imageHeight * s, base.imageHeight * s * 0.03);
        // Pointers to members walk all four edges with one check, each within two pixels of the
        // base edge times the scale.
        for (LONG CRect::*edge : {&CRect::left, &CRect::top, &CRect::right, &CRect::bottom})
            EXPECT_NEAR(look.page.*edge, base.page.*edge * s, 2);
    }
}

}  // namespace
