// The converter window on a real (Xvfb) display while a page takes seconds
// to render: it shows itself again at once when uncovered, shows the wait
// cursor, Escape ends it without waiting for the page, and Next shows page
// 2 without waiting for page 1. The tests wait for states with generous
// deadlines; the times measured are printed for the record, never asserted,
// since a loaded machine stretches them.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "../preview/PdfFixture.h"
#include "ConverterDisplayFixture.h"
#include "WaitUntil.h"

// Last: its macros (None, Bool) would clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

class SlowPageOnDisplayTest : public ConverterDisplayFixture {
protected:
    void SetUp() override {
        ConverterDisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Page 1 takes seconds to render; page 2 is quick and lies on its
        // side, so that it is told from page 1 at a glance.
        PdfPageSpec slow, quick;
        slow.content = SlowContent(40000);
        quick.width = 792;
        quick.height = 612;
        pdf = folder.File("slow.pdf");
        WritePdf(pdf, {slow, quick});
    }

    // Loads the slow document through the file dialog; page 1 is still
    // rendering when this returns.
    void LoadWhileItRenders() {
        controls = OffscreenControls();
        ASSERT_TRUE(controls.count("page:1006") && controls.count("window"));
        ASSERT_TRUE(StartOnDisplay()) << "the window with the caption appears";
        ASSERT_NO_FATAL_FAILURE(LoadThroughFileDialog(controls.at("page:1006")));
        ASSERT_FALSE(Exists(Temp() + "ATemp1.ppm")) << "page 1 rendered too quickly for this test";
    }

    std::map<std::string, Rect> controls;
};

TEST_F(SlowPageOnDisplayTest, ShowsItselfAgainAtOnceWhenUncoveredAndTheWaitCursor) {
    ASSERT_NO_FATAL_FAILURE(LoadWhileItRenders());
    // What the banner at the top of the window shows, which a render does
    // not change.
    const Rect banner{20, 10, 220, 50};
    const std::vector<uint32_t> before =
        x.Pixels(origin.first + banner.left, origin.second + banner.top, banner.Width(), banner.Height());
    ASSERT_FALSE(before.empty());

    // Another window over the converter's, then gone again.
    Display* display = XOpenDisplay(x.Name().c_str());
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xff00ff;
    const Window cover = XCreateWindow(display, RootWindow(display, screen), origin.first, origin.second,
                                       unsigned(size.first), unsigned(size.second), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    ASSERT_TRUE(WaitUntil([&] {
        return x.Pixels(origin.first + banner.left, origin.second + banner.top, 1, 1) ==
               std::vector<uint32_t>{0xff00ff};
    }));
    XDestroyWindow(display, cover);
    XSync(display, False);
    const Clock::time_point uncovered = Clock::now();
    const bool shown = WaitUntil(
        [&] {
            return x.Pixels(origin.first + banner.left, origin.second + banner.top, banner.Width(), banner.Height()) ==
                   before;
        },
        5000);
    const long long took = MillisecondsSince(uncovered);
    XCloseDisplay(display);
    std::printf("shown again %lld ms after being uncovered\n", took);
    ASSERT_TRUE(shown) << "the window shows itself again";
    EXPECT_FALSE(Exists(Temp() + "ATemp1.ppm")) << "while page 1 renders";

    // Over the window the pointer is the wait cursor while page 1 renders,
    // and no longer once a page is shown.
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1030"))));
    ASSERT_TRUE(Eventually([&] { return !x.CurrentCursor().argb.empty(); }));
    const XvfbDisplay::Cursor waiting = x.CurrentCursor();
    EXPECT_FALSE(Exists(Temp() + "ATemp1.ppm")) << "still rendering";
    // Next stops page 1; page 2 is quick.
    ASSERT_TRUE(x.Xdo("key Down"));
    ASSERT_TRUE(WaitUntil([&] { return Exists(Temp() + "ATemp2.ppm"); })) << "page 2 is shown";
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1030"), 1, 1)));
    EXPECT_TRUE(Eventually([&] { return x.CurrentCursor().argb != waiting.argb; })) << "the wait cursor goes";
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(SlowPageOnDisplayTest, EscapeEndsTheWindowWithoutWaitingForThePage) {
    ASSERT_NO_FATAL_FAILURE(LoadWhileItRenders());
    const Clock::time_point pressed = Clock::now();
    ASSERT_TRUE(x.Xdo("key Escape"));
    const int status = WaitForHost();
    const long long took = MillisecondsSince(pressed);
    std::printf("the window ended %lld ms after Escape\n", took);
    EXPECT_EQ(status, 1) << ReadFile(folder.File("err.txt"));
    EXPECT_FALSE(Exists(Temp() + "ATemp1.ppm")) << "the stopped page left no file";
    EXPECT_FALSE(Exists(Temp() + "PDFInfo.dat"));
}

TEST_F(SlowPageOnDisplayTest, NextShowsPage2WithoutWaitingForPage1) {
    // Offscreen, the same steps show page 2 once page 1 has rendered.
    const std::string page2 = folder.File("page2.png");
    RunOffscreen({"click 1006", "type 1122 " + pdf, "key enter", "key down", "mouse move 0 0", "snapshot " + page2,
                  "key escape"});
    std::remove((Temp() + "ATemp1.ppm").c_str());
    std::remove((Temp() + "ATemp2.ppm").c_str());
    ASSERT_NO_FATAL_FAILURE(LoadWhileItRenders());
    const Clock::time_point pressed = Clock::now();
    ASSERT_TRUE(x.Xdo("key Down mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(page2, controls.at("window")), 0) << "page 2 of 2, as offscreen";
    std::printf("page 2 shown %lld ms after Next\n", MillisecondsSince(pressed));
    EXPECT_FALSE(Exists(Temp() + "ATemp1.ppm")) << "page 1 was stopped, not waited for";
    EXPECT_TRUE(Exists(Temp() + "ATemp2.ppm"));
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

}  // namespace
