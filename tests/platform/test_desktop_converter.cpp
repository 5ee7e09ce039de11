// The converter window on a desktop with a real window manager (Xfce's
// xfwm4) under Xvfb, through the demo host: the frame the desktop gives it,
// where it opens and at which scale, its close box, and the modal boxes over
// it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../preview/PdfFixture.h"
#include "ConverterDisplayFixture.h"
#include "DesktopSession.h"
#include "WaitUntil.h"

namespace {

const char* const kAboutCaption = "About Kestrion ORVANE";

class ConverterOnDesktopTest : public ConverterDisplayFixture {
protected:
    void SetUp() override {
        ConverterDisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string missing = DesktopSession::MissingWindowManager();
        if (!missing.empty()) GTEST_SKIP() << "the window manager cannot run here, missing: " << missing;
    }

    // The desktop session with its window manager on a screen of that size,
    // with the desktop's resources (Xft.dpi) set as a session sets them.
    void StartDesktop(int width = 1280, int height = 1024, const std::string& resources = std::string()) {
        x.Stop();
        ASSERT_TRUE(x.Start(width, height)) << "Xvfb did not start";
        if (!resources.empty()) {
            ASSERT_TRUE(x.SetResources(resources));
        }
        ASSERT_TRUE(session.Start(x)) << "the session bus did not start";
        ASSERT_TRUE(session.StartWindowManager()) << session.Logs();
        sessionEnvironment = session.ShellEnvironment();
    }

    std::set<std::string> AtomNames(unsigned long of, const char* property) const {
        std::set<std::string> names;
        for (long atom : x.Property(of, property)) names.insert(x.AtomName(atom));
        return names;
    }

    // The frame's widths (left, right, top, bottom) the window manager put
    // around a window, once it has.
    std::vector<long> FrameOf(unsigned long client) const {
        std::vector<long> extents;
        Eventually([&] { return (extents = x.Property(client, "_NET_FRAME_EXTENTS")).size() == 4; });
        return extents;
    }

    // Where the close box of a window's frame is, as xdotool arguments: at
    // the right end of the title bar in the desktop's theme.
    std::string CloseBoxOf(unsigned long client) const {
        const std::vector<long> frame = FrameOf(client);
        int left = 0, top = 0, width = 0, height = 0;
        if (frame.size() != 4 || !x.Geometry(client, left, top, width, height)) return "0 0";
        return std::to_string(left + width + int(frame[1]) - 16) + " " + std::to_string(top - int(frame[2]) / 2);
    }

    // The client windows the window manager stacks, bottom first.
    std::vector<long> Stacking() const { return x.Property(x.Root(), "_NET_CLIENT_LIST_STACKING"); }

    // The window a modal box of the converter appeared in: the topmost
    // window the desktop stacks, once it is another than the converter.
    unsigned long WaitForModalBox() const {
        unsigned long box = 0;
        Eventually([&] {
            const std::vector<long> stacking = Stacking();
            box = stacking.empty() || (unsigned long)stacking.back() == window ? 0 : stacking.back();
            return box != 0;
        });
        return box;
    }

    bool IsShown(unsigned long client) const {
        const std::vector<long> stacking = Stacking();
        return std::find(stacking.begin(), stacking.end(), long(client)) != stacking.end();
    }

    // The frame's centre against the screen's, in pixels along each axis.
    std::pair<int, int> OffCentre(int screenWidth, int screenHeight) const {
        const std::vector<long> frame = FrameOf(window);
        if (frame.size() != 4) return {-1, -1};
        const int left = origin.first - int(frame[0]), right = origin.first + size.first + int(frame[1]);
        const int top = origin.second - int(frame[2]), bottom = origin.second + size.second + int(frame[3]);
        return {std::abs((left + right) - screenWidth) / 2, std::abs((top + bottom) - screenHeight) / 2};
    }

    DesktopSession session;
};

TEST_F(ConverterOnDesktopTest, FrameHasTitleAndCloseBoxOnlyAndTheClientAreaShowsTheWindowCentred) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("window"));
    const std::string opened = folder.File("opened.png");
    RunOffscreen({"mouse move 0 0", "snapshot " + opened});

    ASSERT_TRUE(x.Xdo("mousemove 0 0"));
    ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
    EXPECT_EQ(SettlesToSnapshot(opened, controls.at("window")), 0) << "the client area is the offscreen window";

    // The window manager's own account of what the user can do with it.
    std::set<std::string> allowed;
    EXPECT_TRUE(Eventually([&] { return !(allowed = AtomNames(window, "_NET_WM_ALLOWED_ACTIONS")).empty(); }));
    for (const char* action : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
        EXPECT_TRUE(allowed.count(action)) << action;
    for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                               "_NET_WM_ACTION_MINIMIZE"})
        EXPECT_FALSE(allowed.count(action)) << action;
    const std::vector<long> frame = FrameOf(window);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GE(frame[2], 16) << "a title bar above the client area";
    EXPECT_LT(frame[0], frame[2]) << "and thin borders at the sides";
    EXPECT_EQ(x.WindowName(window), kConverterCaption);

    // Centred with the desktop's frame (to the pixel: the halves of an odd
    // difference are whole pixels).
    const std::pair<int, int> offCentre = OffCentre(1280, 1024);
    EXPECT_LE(offCentre.first, 1);
    EXPECT_LE(offCentre.second, 1);

    // Asking the desktop to maximise or resize it changes nothing.
    const long add = 1;
    ASSERT_TRUE(x.SendToWindowManager(
        window, "_NET_WM_STATE",
        {add, x.InternAtom("_NET_WM_STATE_MAXIMIZED_VERT"), x.InternAtom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1}));
    ASSERT_TRUE(x.Xdo("windowsize " + std::to_string(window) + " 900 700"));
    Settle();
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(x.Geometry(window, left, top, width, height));
    EXPECT_EQ(std::make_pair(width, height), size);
    EXPECT_EQ(std::make_pair(left, top), origin);
    EXPECT_FALSE(AtomNames(window, "_NET_WM_STATE").count("_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_EQ(SettlesToSnapshot(opened, controls.at("window")), 0) << "and the pixels stay";
}

TEST_F(ConverterOnDesktopTest, ModalBoxesStayAboveAndAClickOnTheConverterSendsTheFocusBackWithoutAFlicker) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("1") && controls.count("134") && controls.count("page:1006"));
    ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
    const Rect convert = controls.at("1"), help = controls.at("134");
    struct Case {
        const char* what;
        std::string open;  // xdotool commands that open the box
    } cases[] = {
        {"the About box", "mousemove " + At(help) + " click 1 sleep 0.3 key Down Return"},
        // Convert without a file says so in a message box.
        {"a message box", "mousemove " + At(convert) + " click 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitForFocus(kConverterCaption));
        ASSERT_TRUE(x.Xdo(c.open));
        const unsigned long box = WaitForModalBox();
        ASSERT_NE(box, 0u) << ReadFile(folder.File("err.txt"));
        const std::vector<long> owner = x.Property(box, "WM_TRANSIENT_FOR");
        EXPECT_EQ(owner, std::vector<long>{long(window)}) << "a dialog of the converter window";
        EXPECT_TRUE(AtomNames(box, "_NET_WM_STATE").count("_NET_WM_STATE_MODAL"));
        EXPECT_TRUE(Eventually([&] { return x.FocusWindow() == box; })) << "the box has the focus";

        // A click on the disabled converter (on its Browse button, which must
        // not hear it) leaves the box above with the focus, and the converter
        // never has the focus in between.
        x.WatchFocus(window);
        ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("page:1006")) + " click 1 mousemove 0 0"));
        Settle();
        EXPECT_EQ(x.FocusWindow(), box);
        EXPECT_EQ(Stacking().back(), long(box)) << "still above the converter";
        EXPECT_EQ(x.FocusInsSinceWatch(window), 0) << "the converter had the focus for a moment";
        EXPECT_EQ(Stacking().size(), 2u) << "the click did not reach Browse";

        ASSERT_TRUE(x.Xdo("key Escape"));
        EXPECT_TRUE(Eventually([&] { return !IsShown(box); })) << "Escape closed the box";
    }
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(ConverterOnDesktopTest, CloseBoxOfTheAboutBoxClosesItAloneAndOfTheConverterCancels) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("134"));
    ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
    ASSERT_TRUE(x.Xdo("mousemove " + At(controls.at("134")) + " click 1 sleep 0.3 key Down Return"));
    const unsigned long about = WaitForWindow(kAboutCaption);
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(x.Xdo("mousemove " + CloseBoxOf(about) + " click 1"));
    EXPECT_TRUE(Eventually([&] { return !IsShown(about); })) << "the About box closed";
    Settle();
    EXPECT_TRUE(IsShown(window)) << "the converter window stays";
    EXPECT_NE(host, -1);

    ASSERT_TRUE(WaitForFocus(kConverterCaption));
    ASSERT_TRUE(x.Xdo("mousemove " + CloseBoxOf(window) + " click 1"));
    EXPECT_EQ(WaitForHost(), 1) << "cancelled: " << ReadFile(folder.File("err.txt"));
    EXPECT_FALSE(std::filesystem::exists(Temp() + "PDFInfo.dat")) << "nothing written";
}

TEST_F(ConverterOnDesktopTest, OpensCentredAtTheScaleTheDesktopAsksFor) {
    struct Case {
        const char* dpi;
        const char* scale;
    } cases[] = {{"144", "1.5"}, {"192", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        ASSERT_NO_FATAL_FAILURE(StartDesktop(2800, 2200, std::string("Xft.antialias:\t1\nXft.dpi:\t") + c.dpi + "\n"));
        offscreenScale = c.scale;
        const std::map<std::string, Rect> controls = OffscreenControls();
        ASSERT_TRUE(controls.count("window"));
        const Rect client = controls.at("window");
        EXPECT_NEAR(client.Width(), 669 * std::atof(c.scale), 1);
        const std::string opened = folder.File(std::string("opened-") + c.dpi + ".png");
        RunOffscreen({"mouse move 0 0", "snapshot " + opened});

        ASSERT_TRUE(x.Xdo("mousemove 0 0"));
        ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
        EXPECT_EQ(size, std::make_pair(client.Width(), client.Height()));
        EXPECT_EQ(SettlesToSnapshot(opened, client), 0) << "the offscreen window at that scale";
        const std::pair<int, int> offCentre = OffCentre(2800, 2200);
        EXPECT_LE(offCentre.first, 1);
        EXPECT_LE(offCentre.second, 1);
        ASSERT_TRUE(WaitForFocus(kConverterCaption));
        ASSERT_TRUE(x.Xdo("key Escape"));
        EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
        session.Stop();
    }
}

// The desktop's own file chooser: the portal with its GTK back end.
class ConverterWithDesktopChooserTest : public ConverterOnDesktopTest {
protected:
    void SetUp() override {
        ConverterOnDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string missing = DesktopSession::MissingPortal();
        if (!missing.empty()) GTEST_SKIP() << "the desktop portal cannot run here, missing: " << missing;
        // As without a choice: the portal when the bus offers it.
        fileDialog.clear();
    }

    // The file dialog "..." opened, once it has the focus.
    unsigned long OpenChooser(const Rect& browse) {
        EXPECT_TRUE(x.Xdo("mousemove " + At(browse) + " click 1 mousemove 0 0"));
        const unsigned long chooser = WaitForWindow("Open");
        EXPECT_TRUE(chooser && WaitForFocus("Open")) << session.Logs() << ReadFile(folder.File("err.txt"));
        EXPECT_TRUE(chooser && WaitForRedrawn(chooser, {})) << "the chooser drew itself";
        return chooser;
    }
    // The window's pixels, or those of its bottom right corner of `corner`
    // pixels square (where the chooser's buttons are).
    std::vector<uint32_t> PixelsOf(unsigned long window, int corner = 0) const {
        int left = 0, top = 0, width = 0, height = 0;
        if (!x.Geometry(window, left, top, width, height)) return {};
        if (corner > 0 && corner < width && corner < height) {
            left += width - corner;
            top += height - corner;
            width = height = corner;
        }
        return x.Pixels(left, top, width, height);
    }
    // Waits until the window shows something else than `before` and holds
    // still: the chooser has drawn what the keys sent last asked for. Keys
    // sent sooner may reach a part of it not made yet, which drops them.
    bool WaitForRedrawn(unsigned long window, const std::vector<uint32_t>& before, int corner = 0) const {
        std::vector<uint32_t> last;
        return WaitUntil(
            [&] {
                std::vector<uint32_t> now = PixelsOf(window, corner);
                const bool still = !now.empty() && now != before && now == last;
                last = std::move(now);
                return still;
            },
            30000);
    }
    long ProcessOf(unsigned long client) const {
        const std::vector<long> pid = x.Property(client, "_NET_WM_PID");
        return pid.empty() ? -1 : pid[0];
    }
};

TEST_F(ConverterWithDesktopChooserTest, ChooserOpensOverTheWindowAndItsChoiceArrivesInTheEditAndThePreview) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    ASSERT_TRUE(session.StartPortal()) << session.Logs();
    // A name in a script of its own, as the chooser hands it over.
    pdf = folder.File("\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xC3\xA9tage.pdf");
    WritePdf(pdf, std::vector<PdfPageSpec>(3));
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("window") && controls.count("page:1006") && controls.count("page:1032"));
    const Rect client = controls.at("window"), browse = controls.at("page:1006"), edit = controls.at("page:1032");
    const std::string opened = folder.File("opened.png"), cancelled = folder.File("cancelled.png");
    const std::string loaded = folder.File("loaded.png");
    // Once a dialog of ours closed, the keyboard focus is back in the path's
    // edit; the desktop's chooser leaves it on "...": a click into the edit
    // puts it in the same place for the comparison.
    RunOffscreen({"mouse move 0 0", "snapshot " + opened, "click 1006", "key escape", "click 1032", "mouse move 0 0",
                  "snapshot " + cancelled, "click 1006", "type 1122 " + pdf, "key enter", "click 1032",
                  "mouse move 0 0", "snapshot " + loaded});

    ASSERT_TRUE(x.Xdo("mousemove 0 0"));
    ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
    ASSERT_EQ(SettlesToSnapshot(opened, client), 0);

    // Cancelled in the chooser: everything as it was.
    unsigned long chooser = OpenChooser(browse);
    ASSERT_NE(chooser, 0u);
    EXPECT_EQ(x.Property(chooser, "WM_TRANSIENT_FOR"), std::vector<long>{long(window)}) << "a dialog of our window";
    EXPECT_NE(ProcessOf(chooser), long(host)) << "the desktop's chooser, not ours";
    ASSERT_TRUE(x.Xdo("key Escape"));
    ASSERT_TRUE(WaitForFocus(kConverterCaption)) << "the chooser closed, and our own dialog did not open";
    ASSERT_TRUE(x.Xdo("mousemove " + At(edit) + " click 1 mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(cancelled, client), 0) << "cancelled: the window as before";

    // A path typed into the chooser's location (Ctrl+L) and Enter: the
    // file is in the edit and its first page in the preview.
    chooser = OpenChooser(browse);
    ASSERT_NE(chooser, 0u);
    ASSERT_TRUE(x.MapCharacters(pdf));
    const std::vector<uint32_t> beforeLocation = PixelsOf(chooser);
    ASSERT_TRUE(x.Xdo("key ctrl+l"));
    ASSERT_TRUE(WaitForRedrawn(chooser, beforeLocation)) << "the location entry showed";
    // Once the entry is there, the keys reach it in the order sent. The
    // chooser takes Return once it has found the file typed, which it shows
    // by enabling its Select button: a Return before that is lost.
    const int buttons = 50;
    const std::vector<uint32_t> selectDisabled = PixelsOf(chooser, buttons);
    ASSERT_TRUE(x.Xdo("type --delay 5 '" + pdf + "'"));
    ASSERT_TRUE(WaitForRedrawn(chooser, selectDisabled, buttons)) << "the chooser found the file";
    ASSERT_TRUE(x.Xdo("key Return"));
    ASSERT_TRUE(WaitForFocus(kConverterCaption)) << session.Logs();
    ASSERT_TRUE(x.Xdo("mousemove " + At(edit) + " click 1 mousemove 0 0"));
    EXPECT_EQ(SettlesToSnapshot(loaded, client), 0) << "the chosen file loaded, as offscreen";

    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

TEST_F(ConverterWithDesktopChooserTest, WithoutThePortalTheBuiltInDialogAppears) {
    // The session bus runs, the portal does not.
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("page:1006"));
    ASSERT_TRUE(StartOnDisplay()) << ReadFile(folder.File("err.txt"));
    const unsigned long dialog = OpenChooser(controls.at("page:1006"));
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(ProcessOf(dialog), long(host)) << "our own dialog";
    EXPECT_EQ(x.Property(dialog, "WM_TRANSIENT_FOR"), std::vector<long>{long(window)});
    ASSERT_TRUE(x.Xdo("type --delay 2 '" + pdf + "'"));
    ASSERT_TRUE(x.Xdo("key Return"));
    ASSERT_TRUE(WaitForFocus(kConverterCaption)) << "the dialog closed";
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1) << ReadFile(folder.File("err.txt"));
}

}  // namespace
