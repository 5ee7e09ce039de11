// The converter window on Wayland through the demo host, with no X display
// for the host: in weston nested in Xvfb (which gives it a keyboard and a
// pointer, and shows its output where the test reads the pixels), and on a
// headless weston without any seat, where the host must not crash.

#include <string>
#include <vector>

#include "ConverterDisplayFixture.h"
#include "WaitUntil.h"
#include "WestonCompositor.h"

namespace {

constexpr int kOutputWidth = 1100, kOutputHeight = 860;

class ConverterOnWaylandTest : public ConverterDisplayFixture {
protected:
    void SetUp() override {
        ConverterDisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string missing = WestonCompositor::Missing();
        if (!missing.empty()) GTEST_SKIP() << "the Wayland compositor cannot run here, missing: " << missing;
    }

    // The host reaches the compositor only, with SDL's choice of video
    // driver or the one given.
    void UseCompositor(const char* videoDriver) {
        sessionEnvironment = "unset DISPLAY && " + weston.ShellEnvironment() +
                             (videoDriver ? std::string("SDL_VIDEODRIVER=") + videoDriver + " " : std::string());
    }

    // Starts the host and finds its window on the nested output by its
    // pixels, the pointer parked where it cannot cover them (the compositor
    // draws the pointer into its output).
    bool StartAndLocate(const std::string& opened, const Rect& client) {
        LaunchHost();
        return Locate(opened, client);
    }
    bool Locate(const std::string& opened, const Rect& client) {
        const Rect output{0, 0, kOutputWidth, kOutputHeight};
        const std::string corners[] = {"3 3",
                                       std::to_string(kOutputWidth - 4) + " " + std::to_string(kOutputHeight - 4)};
        for (int attempt = 0; attempt < 50; ++attempt) {
            parked = corners[attempt % 2];
            if (!x.Xdo("mousemove " + parked)) return false;
            Settle();
            if (LocateSnapshot(opened, client, output)) return true;
        }
        return false;
    }
    // The pointer back where it covers nothing of ours.
    void Park() const { x.Xdo("mousemove " + parked); }

    // Of the `rows` rows right above the client area, the share of pixels
    // that are not the compositor's background: the window's title bar.
    double FrameAbove(int rows) const {
        const std::vector<uint32_t> above = x.Pixels(origin.first, origin.second - rows, size.first, rows);
        if (above.empty()) return 0;
        size_t framed = 0;
        for (uint32_t pixel : above) framed += pixel != WestonCompositor::kBackground;
        return double(framed) / double(above.size());
    }

    // How many imports the host has reported cancelled so far.
    int Cancelled() const {
        const std::string out = ReadFile(folder.File("out.txt"));
        int count = 0;
        for (size_t at = out.find("result: 0"); at != std::string::npos; at = out.find("result: 0", at + 1)) ++count;
        return count;
    }

    WestonCompositor weston;
    std::string parked;
};

TEST_F(ConverterOnWaylandTest, WindowShowsItsPixelsInAFramePopupsInPlaceAndTakesKeysAndClicks) {
    ASSERT_TRUE(weston.StartNested(x, kOutputWidth, kOutputHeight)) << weston.Log();
    UseCompositor(nullptr);
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("134"));
    const Rect client = controls.at("window"), help = controls.at("134");
    const std::string opened = folder.File("opened.png"), menu = folder.File("menu.png");
    const std::string loaded = folder.File("loaded.png");
    RunOffscreen({"mouse move 0 0", "snapshot " + opened, "click 134", "mouse move 0 0", "snapshot " + menu,
                  "key escape", "click 1006", "type 1122 " + pdf, "key enter", "mouse move 0 0", "snapshot " + loaded});

    ASSERT_TRUE(StartAndLocate(opened, client)) << "the window's pixels reached the screen\n"
                                                << ReadFile(folder.File("err.txt")) << weston.Log();
    EXPECT_GT(FrameAbove(16), 0.9) << "a title bar above the client area";
    EXPECT_EQ(SettlesToSnapshot(opened, client), 0);

    // Help's menu: a popup right below the button, as offscreen.
    ASSERT_TRUE(x.Xdo("mousemove " + At(help) + " click 1"));
    Park();
    const Rect belowHelp{help.left, help.bottom, help.left + 40, help.bottom + 16};
    EXPECT_EQ(SettlesToSnapshot(menu, client, belowHelp), 0) << "the menu where the framework put it";
    ASSERT_TRUE(x.Xdo("key Escape"));

    // "..." opens the built-in dialog (a window of its own): cancelled
    // once, then a path typed there and Enter load the file.
    for (const char* keys : {"key Escape", ""}) {
        ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1006")) + " click 1"));
        Park();
        Settle();
        if (*keys) {
            ASSERT_TRUE(x.Xdo(keys));
        }
    }
    ASSERT_TRUE(x.Xdo("type --delay 2 '" + pdf + "'"));
    ASSERT_TRUE(x.Xdo("key Return"));
    EXPECT_EQ(SettlesToSnapshot(loaded, client), 0) << "the file loaded, as offscreen";

    // Weston gives the keyboard to no window when a dialog closes (there is
    // no way for a client to ask for it there): a click on the window's
    // empty background gives it back, and Escape cancels.
    const Rect background{4, client.Height() - 4, 4, client.Height() - 4};
    ASSERT_TRUE(x.Xdo("mousemove " + At(background) + " click 1"));
    Park();
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(ConverterOnWaylandTest, AskedForByNameTheWaylandDriverShowsTheWindowForEachImportAndEscapeCancels) {
    // The second import's window is SDL's window of the first, kept hidden.
    ASSERT_TRUE(weston.StartNested(x, kOutputWidth, kOutputHeight)) << weston.Log();
    UseCompositor("wayland");
    displayHostArguments = " --imports 2";
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("window"));
    const std::string opened = folder.File("opened.png");
    RunOffscreen({"mouse move 0 0", "snapshot " + opened});
    ASSERT_TRUE(StartAndLocate(opened, controls.at("window"))) << ReadFile(folder.File("err.txt")) << weston.Log();
    ASSERT_TRUE(x.Xdo("key Escape"));
    ASSERT_TRUE(WaitUntil([this] { return Cancelled() == 1; }, 30000)) << "the first import cancelled";
    ASSERT_TRUE(Locate(opened, controls.at("window"))) << ReadFile(folder.File("err.txt"));
    // The compositor gives the keyboard to the window once it is shown
    // again; an Escape sent before is lost, so it goes until one arrives.
    EXPECT_TRUE(WaitUntil(
        [this] {
            x.Xdo("key Escape sleep 0.2");
            return Cancelled() == 2;
        },
        30000));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(ConverterOnWaylandTest, OnACompositorWithoutASeatTheHostLivesAndRunsOffscreen) {
    ASSERT_TRUE(weston.StartHeadless()) << weston.Log();
    for (const char* videoDriver : {static_cast<const char*>(nullptr), "wayland"}) {
        SCOPED_TRACE(videoDriver ? videoDriver : "SDL's choice");
        UseCompositor(videoDriver);
        LaunchHost();
        // Offscreen without a script the window closes by itself: cancelled.
        EXPECT_EQ(WaitForHost(), 1) << "ended normally, not by a signal: " << ReadFile(folder.File("err.txt"));
        const std::string notice = ReadFile(folder.File("err.txt"));
        EXPECT_NE(notice.find("offers no seat"), std::string::npos) << notice;
        EXPECT_NE(notice.find("running offscreen"), std::string::npos) << notice;
    }
}

}  // namespace
