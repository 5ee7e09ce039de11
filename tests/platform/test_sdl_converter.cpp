// The converter window on a real (Xvfb) display, driven by xdotool through
// the demo host: the same states as an offscreen run must show the same
// pixels, real keys step pages, Convert and Escape end the host, and the
// window sleeps while it waits.

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include <unistd.h>

#include "../preview/PdfFixture.h"
#include "ConverterDisplayFixture.h"

namespace {

using ConverterDisplayTest = ConverterDisplayFixture;

TEST_F(ConverterDisplayTest, RealWindowLoadsStepsAndConverts) {
    // An offscreen run of the same steps tells where the controls are and
    // what the window must look like.
    const std::string dump = folder.File("controls.txt");
    const std::string page2 = folder.File("page2.png"), page3 = folder.File("page3.png");
    const std::string hovered = folder.File("hovered.png"), menu = folder.File("menu.png");
    RunOffscreen({"dump " + dump});
    const std::map<std::string, Rect> controls = ControlsOfDump(ReadFile(dump));
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("1") &&
                controls.count("1002") && controls.count("1044") && controls.count("134"))
        << ReadFile(dump);
    const Rect previous = controls.at("1002");
    RunOffscreen({"click 1006", "type 1122 " + pdf, "key enter", "key down", "mouse move 0 0", "snapshot " + page2,
                  "key pagedown", "mouse move 0 0", "snapshot " + page3,
                  "mouse move " + std::to_string(previous.CenterX()) + " " + std::to_string(previous.CenterY()),
                  "wait 1500", "snapshot " + hovered, "mouse move 0 0", "click 134", "mouse move 0 0",
                  "snapshot " + menu, "key escape"});

    ASSERT_TRUE(StartOnDisplay()) << "the window with the caption appears";
    // Idle: well below 2 % of a core while the window waits for the user.
    Settle();
    const long before = CpuTicksOfHost();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long used = CpuTicksOfHost() - before;
    EXPECT_LT(used, 3 * sysconf(_SC_CLK_TCK) / 50) << "CPU ticks used in 3 s of waiting: " << used;

    // "..." opens the built-in file dialog; typing the path and Enter loads it.
    ASSERT_NO_FATAL_FAILURE(LoadThroughFileDialog(controls.at("page:1006")));
    ASSERT_TRUE(x.Xdo("key Down mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(page2, controls.at("window")), 0) << "page 2 of 3, as offscreen";
    ASSERT_TRUE(x.Xdo("key Next mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(page3, controls.at("window")), 0) << "page 3 of 3, as offscreen";

    // Hovering the flat arrow: its hover look and, in time, its tooltip near
    // the pointer, as offscreen.
    ASSERT_TRUE(x.Xdo("mousemove " + At(previous)));
    EXPECT_EQ(SettlesToSnapshot(hovered, controls.at("window")), 0) << "the hovered arrow, as offscreen";

    // Help opens its menu right below the button; Down and Enter choose
    // "About", which shows the About box over the window.
    const Rect help = controls.at("134");
    ASSERT_TRUE(x.Xdo("mousemove " + At(help) + " click 1 mousemove 0 0"));
    const Rect belowHelp{help.left, help.bottom, help.left + 40, help.bottom + 16};
    EXPECT_EQ(SettlesToSnapshot(menu, controls.at("window"), belowHelp), 0) << "the menu, as offscreen";
    ASSERT_TRUE(x.Xdo("key Down Return"));
    ASSERT_TRUE(WaitForWindow("About Kestrion ORVANE"));
    ASSERT_TRUE(WaitForFocus("About Kestrion ORVANE"));
    // A click on the converter window (on Convert, which must not hear it)
    // sends the keyboard focus back to the About box, as the classic desktop
    // does; the focus is looked at once the host had time to handle it.
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1")) + " click 1 mousemove 0 0"));
    Settle();
    EXPECT_TRUE(WaitForFocus("About Kestrion ORVANE")) << "the About box has the focus again";
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_TRUE(Eventually([&] { return !x.Xdo("search --onlyvisible --name '^About Kestrion ORVANE$'"); }))
        << "Escape closed the About box";

    // Over the enabled Open link the pointer is the hand of cursor 1002.
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1044"))));
    EXPECT_TRUE(Eventually([&] { return x.CurrentCursor().hotX == 5; }));
    const XvfbDisplay::Cursor hand = x.CurrentCursor();
    EXPECT_EQ(hand.width, 32);
    EXPECT_EQ(hand.hotX, 5);
    EXPECT_EQ(hand.hotY, 0);

    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1")) + " click 1"));
    EXPECT_EQ(WaitForHost(), 0) << ReadFile(folder.File("err.txt"));
    const std::string result = ReadFile(Temp() + "PDFInfo.dat");
    EXPECT_EQ(result.rfind("InputFile:" + pdf + "\r\nRanglist:", 0), 0u) << result;
    EXPECT_EQ(std::regex_search(result, std::regex("Ranglist:(\\d+ \\d+ obj \\d;){3}\r\n")), true) << result;
}

TEST_F(ConverterDisplayTest, DesktopAtTwiceTheResolutionGetsTheWindowDrawnAtTwiceTheSize) {
    // The desktop asks for text at 192 dpi, as its 200 % setting does: the
    // real window must be the offscreen window drawn at scale 2, pixel for
    // pixel, on a screen large enough for it.
    x.Stop();
    ASSERT_TRUE(x.Start(2800, 2200));
    ASSERT_TRUE(x.SetResources("Xft.antialias:\t1\nXft.dpi:\t192\n"));
    offscreenScale = "2";
    const std::string dump = folder.File("controls.txt");
    const std::string page2 = folder.File("page2.png"), hovered = folder.File("hovered.png");
    const std::string menu = folder.File("menu.png");
    RunOffscreen({"dump " + dump});
    const std::map<std::string, Rect> controls = ControlsOfDump(ReadFile(dump));
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("1002") &&
                controls.count("1044") && controls.count("134"))
        << ReadFile(dump);
    const Rect window = controls.at("window"), previous = controls.at("1002"), help = controls.at("134");
    EXPECT_EQ(window.right - window.left, 2 * 669);
    EXPECT_EQ(window.bottom - window.top, 2 * 528);
    RunOffscreen({"click 1006", "type 1122 " + pdf, "key enter", "key down", "mouse move 0 0", "snapshot " + page2,
                  "mouse move " + std::to_string(previous.CenterX()) + " " + std::to_string(previous.CenterY()),
                  "wait 1500", "snapshot " + hovered, "mouse move 0 0", "click 134", "mouse move 0 0",
                  "snapshot " + menu, "key escape"});

    ASSERT_TRUE(StartOnDisplay());
    EXPECT_EQ(size, std::make_pair(2 * 669, 2 * 528));
    ASSERT_NO_FATAL_FAILURE(LoadThroughFileDialog(controls.at("page:1006")));
    ASSERT_TRUE(x.Xdo("key Down mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(page2, window), 0) << "page 2 at 200 %, as offscreen";
    ASSERT_TRUE(x.Xdo("mousemove " + At(previous)));
    EXPECT_EQ(SettlesToSnapshot(hovered, window), 0) << "the hovered arrow and its tooltip at 200 %, as offscreen";
    ASSERT_TRUE(x.Xdo("mousemove " + At(help) + " click 1 mousemove 0 0"));
    const Rect belowHelp{help.left, help.bottom, help.left + 80, window.bottom};
    EXPECT_EQ(SettlesToSnapshot(menu, window, belowHelp), 0) << "the menu at 200 %, as offscreen";
    ASSERT_TRUE(x.Xdo("key Escape"));

    // The hand is the cursor drawn for the scale, its hot spot on the fingertip.
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1044"))));
    EXPECT_TRUE(Eventually([&] { return x.CurrentCursor().hotX == 10; }));
    const XvfbDisplay::Cursor hand = x.CurrentCursor();
    EXPECT_EQ(hand.width, 64);
    EXPECT_EQ(hand.hotY, 0);
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(ConverterDisplayTest, EscapeCancels) {
    ASSERT_TRUE(StartOnDisplay());
    Settle();
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

// Names as a user types them on a real keyboard in their own language: the
// desktop's text input brings each character whole, and editing the name in
// the path edit takes whole characters out and puts them back. (A byte that
// is no UTF-8 cannot be typed; the offscreen tests cover such names.)
TEST_F(ConverterDisplayTest, NamesTypedInEveryScriptOpenShowEditAndReachTheHost) {
    const struct {
        const char* what;
        std::string name;
        int lefts;            // Left presses from the end of the path before Backspace
        std::string removed;  // the character that Backspace takes
    } names[] = {
        {"German", "Grundri\xC3\x9F \xC3\xA4 \xC3\x96.pdf", 6, "\xC3\xA4"},
        {"French, accent combined", "Plan e\xCC\x81tage.pdf", 8, "e\xCC\x81"},
        {"Cyrillic", "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xD1\x8D\xD1\x82\xD0\xB0\xD0\xB6\xD0\xB0.pdf", 5, "\xD0\xB6"},
        {"Greek", "\xCE\x9A\xCE\xAC\xCF\x84\xCE\xBF\xCF\x88\xCE\xB7.pdf", 5, "\xCF\x88"},
        {"Chinese", "\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE.pdf", 5, "\xE9\x9D\xA2"},
        {"emoji", "Plan \xF0\x9F\x98\x80 A.pdf", 6, "\xF0\x9F\x98\x80"},
    };
    const std::string dump = folder.File("controls.txt");
    RunOffscreen({"dump " + dump});
    const std::map<std::string, Rect> controls = ControlsOfDump(ReadFile(dump));
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("page:1032") &&
                controls.count("1"))
        << ReadFile(dump);
    const Rect pathEdit = controls.at("page:1032");
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        pdf = folder.File(n.name);
        WritePdf(pdf, std::vector<PdfPageSpec>(2));
        const std::string shown = folder.File("shown.png"), edited = folder.File("edited.png");
        std::vector<std::string> editing{"click 1032", "key End"};
        editing.insert(editing.end(), size_t(n.lefts), "key Left");
        editing.push_back("key Backspace");
        std::vector<std::string> script{"click 1006", "type 1122 " + pdf, "key enter", "mouse move 0 0",
                                        "snapshot " + shown};
        script.insert(script.end(), editing.begin(), editing.end());
        script.insert(script.end(), {"mouse move 0 0", "snapshot " + edited, "key escape"});
        RunOffscreen(script);
        ASSERT_TRUE(StartOnDisplay());
        ASSERT_NO_FATAL_FAILURE(LoadThroughFileDialog(controls.at("page:1006")));
        ASSERT_TRUE(x.Xdo("mousemove 0 0"));
        // The path edit shows the name and the preview page 1, as offscreen.
        EXPECT_EQ(SettlesToSnapshot(shown, controls.at("window")), 0);
        // One Backspace in the middle of the name takes one whole character,
        // as offscreen; typing it again gives back the name's exact bytes.
        ASSERT_TRUE(x.Xdo("mousemove " + At(pathEdit) + " click 1 key End"));
        for (int i = 0; i < n.lefts; ++i) ASSERT_TRUE(x.Xdo("key Left"));
        ASSERT_TRUE(x.Xdo("key BackSpace mousemove 0 0"));
        EXPECT_EQ(SettlesToSnapshot(edited, controls.at("window")), 0);
        ASSERT_TRUE(x.Xdo("type '" + n.removed + "'"));
        ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1")) + " click 1"));
        EXPECT_EQ(WaitForHost(), 0) << ReadFile(folder.File("err.txt"));
        const std::string result = ReadFile(Temp() + "PDFInfo.dat");
        EXPECT_EQ(result.rfind("InputFile:" + pdf + "\r\nRanglist:", 0), 0u) << result;
        TearDown();  // a host left open must not take the next name's keys
        std::filesystem::remove(Temp() + "PDFInfo.dat");
    }
}

// A Cyrillic path cut from the path edit, pasted into the range edit, cut
// there and pasted back goes through the desktop's clipboard and arrives
// whole at the host.
TEST_F(ConverterDisplayTest, CyrillicPathCutAndPastedThroughTheRangeEditAndBack) {
    pdf = folder.File("\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD.pdf");
    WritePdf(pdf, std::vector<PdfPageSpec>(2));
    const std::string dump = folder.File("controls.txt");
    RunOffscreen({"dump " + dump});
    const std::map<std::string, Rect> controls = ControlsOfDump(ReadFile(dump));
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("page:1032") &&
                controls.count("page:1014") && controls.count("page:1015") && controls.count("1"))
        << ReadFile(dump);
    // Offscreen, the same states come from emptying and typing.
    const std::string inRange = folder.File("in-range.png"), back = folder.File("back.png");
    RunOffscreen({"click 1006", "type 1122 " + pdf, "key enter", "click 1032", "key End", "key shift+Home",
                  "key Delete", "click 1014", "type 1015 " + pdf, "mouse move 0 0", "snapshot " + inRange, "key End",
                  "key shift+Home", "key Delete", "type 1032 " + pdf, "mouse move 0 0", "snapshot " + back,
                  "key escape"});

    ASSERT_TRUE(StartOnDisplay());
    ASSERT_NO_FATAL_FAILURE(LoadThroughFileDialog(controls.at("page:1006")));
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1032")) + " click 1 key ctrl+a key ctrl+x"));
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1014")) + " click 1"));
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1015")) + " click 1 key ctrl+a key ctrl+v mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(inRange, controls.at("window")), 0) << "the path in the range edit, as offscreen";
    ASSERT_TRUE(x.Xdo("key ctrl+a key ctrl+x"));
    // Choosing a page mode now would refresh the edits and put the chosen
    // file back over the pasted text, as the page does with untaken typing.
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1032")) + " click 1 key ctrl+v mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(back, controls.at("window")), 0) << "the path back in its edit, as offscreen";
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("1")) + " click 1"));
    EXPECT_EQ(WaitForHost(), 0) << ReadFile(folder.File("err.txt"));
    const std::string result = ReadFile(Temp() + "PDFInfo.dat");
    EXPECT_EQ(result.rfind("InputFile:" + pdf + "\r\nRanglist:", 0), 0u) << result;
}

}  // namespace
