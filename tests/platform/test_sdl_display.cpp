// Real windows under a private Xvfb: what the screen shows, real input from
// xdotool, popups, cursors, mouse capture across windows and an idle loop.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <time.h>

#include "XvfbDisplay.h"
#include "platform/drawing/CDC.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/drivers/sdl/SdlDriver.h"
#include "platform/filedialog/CFileDialog.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/CClientDC.h"
#include "platform/window/CDialog.h"
#include "platform/window/WindowClassRegistry.h"
#include "platform/window/WindowManager.h"
#include "test_filedlg_bus.h"

namespace {

// Control IDs of the test template; kTrackerId is a child of the "SdlTestTracker" class registered
// in SetUp.
constexpr int kEditId = 10, kOtherEditId = 11, kButtonId = 5, kTrackerId = 20;

// A child that asks for the mouse-leave notification, takes the capture on a
// press, shows its own cursor, and records what reaches it.
class Tracker : public CWnd {
public:
    // Shared by every Tracker; a test sets it and SetUp clears it, and while it is null
    // WM_SETCURSOR gets the default handling.
    static HCURSOR cursor;
    int leaves = 0;
    // Client coordinates of each button release, for checking where a captured drag ended.
    std::vector<CPoint> releases;

protected:
    // Each mouse move re-arms leave tracking, so every exit raises one WM_MOUSELEAVE. A press
    // takes the capture, so the matching release comes here even when the pointer is over another
    // window, with coordinates relative to this window.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_MOUSEMOVE: {
                // Fields in order: the structure size, the leave request, the tracked window, and
                // a hover time of 0.
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, this, 0};
                TrackMouseEvent(&track);
                return 0;
            }
            case WM_MOUSELEAVE: ++leaves; return 0;
            case WM_LBUTTONDOWN: SetCapture(); return 0;
            case WM_LBUTTONUP:
                releases.push_back(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                ReleaseCapture();
                return 0;
            case WM_SETCURSOR:
                if (cursor) {
                    ::SetCursor(cursor);
                    // Returning TRUE tells the caller the cursor is set, so the default handling
                    // does not replace it afterwards.
                    return TRUE;
                }
                break;
            default: break;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};
HCURSOR Tracker::cursor = nullptr;

class RecordingDialog : public CDialog {
public:
    std::vector<int> clicks;
    std::vector<UINT> keys;

    // Records the ID of each button click before the dialog acts on it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) clicks.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Keys are recorded before translation, so keys a control consumes still show up here.
        if (msg->message == WM_KEYDOWN) keys.push_back(UINT(msg->wParam));
        return CDialog::PreTranslateMessage(msg);
    }
};

DialogTemplate TestTemplate() {
    DialogTemplate t{900, "Display test", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 100, "MS Sans Serif", 8,
                     {}};
    // Positions are in dialog units; -1 gives the label no ID, and the last item names a class
    // that WindowClassRegistry must know when the dialog is created.
    t.items = {
        {kButtonId, "Button", "Press", 10, 10, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {kEditId, "Edit", "", 10, 30, 100, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {kOtherEditId, "Edit", "", 10, 50, 100, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {-1, "Static", "A label", 10, 70, 60, 8, SS_LEFT},
        {kTrackerId, "SdlTestTracker", "", 130, 10, 50, 30, 0},
    };
    return t;
}

// Steps run one per timer tick inside whatever loop runs (a modal one too).
std::deque<std::function<void()>>& Steps() {
    // A function-local static, so RunNextStep, a plain timer callback without captures, can reach
    // it.
    static std::deque<std::function<void()>> steps;
    return steps;
}

void RunNextStep(HWND, UINT, UINT_PTR, DWORD) {
    if (Steps().empty()) return;
    // The step is popped before it runs, so a step that pumps the loop again cannot start itself a
    // second time.
    std::function<void()> step = Steps().front();
    Steps().pop_front();
    step();
}

double ProcessCpuSeconds() {
    timespec t;
    // CPU time of the whole process across all threads, so busy waiting in any thread shows up.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbDisplay::ToolsPresent()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(x.Start()) << "Xvfb did not start";
        // The desktop's session bus (input methods) stays out of the test.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + x.Name() + "-no-bus").c_str(), 1);
        std::unique_ptr<SdlDriver> driver = SdlDriver::Open(log);
        ASSERT_TRUE(driver) << log.str();
        WindowManager::Instance().UseDriver(std::move(driver));
        // Registered on every SetUp, before any dialog that uses the class is created.
        WindowClassRegistry::Register("SdlTestTracker", []() -> CWnd* { return new Tracker; });
        Tracker::cursor = nullptr;
        Steps().clear();
    }
    void TearDown() override {
        WindowManager& wm = WindowManager::Instance();
        // The dialog goes first; the loop then destroys any top-level windows still open, checking
        // Exists because destroying one can take others with it.
        dialog.reset();
        const std::vector<CWnd*> left = wm.TopLevels();
        for (CWnd* top : left)
            if (wm.Exists(top)) top->DestroyWindow();
        // Swapping in an offscreen driver leaves no later test with the SDL driver opened on this
        // test's display.
        wm.UseDriver(std::make_unique<OffscreenDriver>(log));
    }

    // The test dialog, shown at (100, 100) of the screen and painted.
    RecordingDialog& OpenDialog() {
        dialog = std::make_unique<RecordingDialog>();
        dialogTemplate = TestTemplate();
        EXPECT_TRUE(dialog->CreateIndirect(&dialogTemplate));
        CRect rect;
        dialog->GetWindowRect(&rect);
        // Moves to (100, 100) and keeps the created size; Settle then lets the first paint reach
        // the screen.
        dialog->MoveWindow(100, 100, rect.Width(), rect.Height());
        dialog->ShowWindow(SW_SHOW);
        Settle();
        return *dialog;
    }

    // Pumps the loop until `done` holds; the generous limit only keeps a
    // broken run from hanging.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 8000) {
        WindowManager& wm = WindowManager::Instance();
        // An empty 20 ms timer makes PumpOne return at least that often, so `done` and the
        // deadline are checked again even when no input arrives.
        const UINT_PTR tick = wm.SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {});
        const int64_t end = wm.GetDriver().NowMs() + limitMs;
        while (!done() && wm.GetDriver().NowMs() < end) wm.PumpOne();
        wm.KillTimer(nullptr, tick);
        // Handles what is still queued after the timer is gone, before `done` is asked one last
        // time.
        wm.PumpPending();
        return done();
    }
    // Lets the input already sent arrive and be handled.
    void Settle() {
        // The condition never holds, so this always pumps for the full 300 ms.
        RunUntil([] { return false; }, 300);
    }

    // The centre of a control in screen coordinates, as xdotool arguments.
    std::string ScreenPoint(CWnd* wnd, int dx = 0, int dy = 0) const {
        CRect rect;
        wnd->GetWindowRect(&rect);
        const CPoint c = rect.CenterPoint();
        return std::to_string(c.x + dx) + " " + std::to_string(c.y + dy);
    }

    // Screen pixels of a top-level window against its surface; the number of
    // pixels that differ.
    int DifferingPixels(CWnd* top) const {
        CRect rect;
        top->GetWindowRect(&rect);
        const Surface* surface = top->GetSurface();
        const std::vector<uint32_t> screen = x.Pixels(rect.left, rect.top, rect.Width(), rect.Height());
        if (!surface || screen.size() != size_t(surface->Width()) * size_t(surface->Height())) return -1;
        int differing = 0;
        for (int row = 0; row < surface->Height(); ++row)
            for (int column = 0; column < surface->Width(); ++column)
                differing += (surface->At(column, row) & 0xFFFFFFu) !=
                             screen[size_t(row) * size_t(surface->Width()) + size_t(column)];
        return differing;
    }

    // The X window of a top-level window, as the driver names it to desktop
    // services; 0 when it names none.
    unsigned long XWindowOf(CWnd* top) const {
        const std::string id = WindowManager::Instance().GetDriver().DesktopWindowId(top->GetDriverWindow());
        if (id.rfind("x11:", 0) != 0 || id.size() == 4 ||
            id.find_first_not_of("0123456789abcdef", 4) != std::string::npos)
            return 0;
        return std::stoul(id.substr(4), nullptr, 16);
    }

    std::string Text(int id) const {
        std::string text;
        dialog->GetDlgItemText(id, text);
        return text;
    }

    XvfbDisplay x;
    std::ostringstream log;
    std::unique_ptr<RecordingDialog> dialog;
    DialogTemplate dialogTemplate;
};

TEST_F(SdlDisplayTest, ScreenShowsTheSurfaceAfterEachChange) {
    RecordingDialog& dlg = OpenDialog();
    EXPECT_EQ(DifferingPixels(&dlg), 0) << "first paint";
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kEditId)) + " click 1 type 'typed text'"));
    ASSERT_TRUE(RunUntil([&] { return Text(kEditId) == "typed text"; }));
    Settle();
    // DifferingPixels still returns 0, so the edit's repaint reached the screen.
    EXPECT_EQ(DifferingPixels(&dlg), 0) << "after typing (only the edit was presented again)";
    dlg.GetDlgItem(kButtonId)->EnableWindow(FALSE);
    Settle();
    EXPECT_EQ(DifferingPixels(&dlg), 0) << "after disabling a button";
}

TEST_F(SdlDisplayTest, KeysAndClicksReachTheControls) {
    RecordingDialog& dlg = OpenDialog();
    CWnd* edit = dlg.GetDlgItem(kEditId);
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kButtonId)) + " click 1"));
    ASSERT_TRUE(RunUntil([&] { return dlg.clicks.size() == 1; })) << "a click on the button";
    EXPECT_EQ(dlg.clicks[0], kButtonId);

    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(edit) + " click 1 type 'one Two'"));
    ASSERT_TRUE(RunUntil([&] { return Text(kEditId) == "one Two"; })) << Text(kEditId);
    // BackSpace removes a character; the four navigation keys must leave the text as it is.
    ASSERT_TRUE(x.Xdo("key BackSpace Down Next Up Prior"));
    ASSERT_TRUE(RunUntil([&] { return Text(kEditId) == "one Tw"; })) << "Backspace types its character";
    Settle();
    const std::vector<UINT> expected{VK_BACK, VK_DOWN, VK_NEXT, VK_UP, VK_PRIOR};
    // The five keys must appear together and in this order among the recorded keys; other keys may
    // come before or after them.
    EXPECT_TRUE(std::search(dlg.keys.begin(), dlg.keys.end(), expected.begin(), expected.end()) != dlg.keys.end());

    // A double click selects the word under the pointer; the selection goes
    // to the desktop's clipboard and comes back in the other edit.
    CRect rect;
    edit->GetWindowRect(&rect);
    // Six pixels in from the edit's left edge lies inside the first word; the two clicks 80 ms
    // apart form one double click.
    ASSERT_TRUE(x.Xdo("mousemove " + std::to_string(rect.left + 6) + " " + std::to_string(rect.CenterPoint().y) +
                      " click --repeat 2 --delay 80 1"));
    // EM_GETSEL packs the selection start into the low word and the end into the high word, so
    // MAKELPARAM(0, 3) selects the first three characters, "one".
    ASSERT_TRUE(RunUntil([&] { return edit->SendMessage(EM_GETSEL) == LRESULT(MAKELPARAM(0, 3)); }))
        << "the first word is selected";
    ASSERT_TRUE(x.Xdo("key ctrl+c"));
    Settle();
    // SDL's clipboard text is allocated by SDL and released with SDL_free.
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "one");
    SDL_free(desktop);
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kOtherEditId)) + " click 1 key ctrl+v"));
    EXPECT_TRUE(RunUntil([&] { return Text(kOtherEditId) == "one"; })) << Text(kOtherEditId);
}

TEST_F(SdlDisplayTest, PopupsSitExactlyWhereTheFrameworkPutsThem) {
    RecordingDialog& dlg = OpenDialog();
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kEditId)) + " click 1"));
    Settle();
    // Both a menu popup class and the tooltip class are checked.
    for (const char* kind : {"#32768", "tooltips_class32"}) {
        SCOPED_TRACE(kind);
        CWnd popup;
        // Made small and sized while hidden, as tooltips are.
        ASSERT_TRUE(popup.CreateEx(0, kind, "", WS_POPUP, CRect(0, 0, 1, 1), &dlg, 0));
        popup.MoveWindow(400, 500, 120, 60);
        // SW_SHOWNA shows the popup without activating it, which the typing check at the end of
        // each pass relies on.
        popup.ShowWindow(SW_SHOWNA);
        CDC* dc = popup.GetDC();
        dc->FillSolidRect(CRect(0, 0, 120, 60), RGB(200, 30, 60));
        popup.ReleaseDC(dc);
        Settle();
        EXPECT_EQ(DifferingPixels(&popup), 0);
        // The pixel diagonally just outside the top-left corner; 0xC81E3C is RGB(200, 30, 60) in
        // the screen's 0xRRGGBB form.
        const std::vector<uint32_t> around = x.Pixels(399, 499, 1, 1);
        ASSERT_EQ(around.size(), 1u);
        EXPECT_NE(around[0], 0xC81E3Cu) << "nothing drawn outside the popup";
        // The keyboard stays with the dialog while the popup shows.
        const std::string before = Text(kEditId);
        ASSERT_TRUE(x.Xdo("type k"));
        EXPECT_TRUE(RunUntil([&] { return Text(kEditId) == before + "k"; })) << Text(kEditId);
        popup.DestroyWindow();
    }
}

TEST_F(SdlDisplayTest, MouseLeaveAndCaptureFollowThePointerAcrossWindows) {
    RecordingDialog& dlg = OpenDialog();
    Tracker* tracker = static_cast<Tracker*>(dlg.GetDlgItem(kTrackerId));
    ASSERT_TRUE(tracker);
    struct Case {
        const char* where;
        std::string to;
    } cases[] = {
        {"another control", ScreenPoint(dlg.GetDlgItem(kEditId))},
        {"outside every window", "5 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int before = tracker->leaves;
        // The pause between the two moves lets the tracker see the pointer enter before it leaves;
        // each target must add exactly one leave.
        ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(tracker) + " sleep 0.1 mousemove " + c.to));
        EXPECT_TRUE(RunUntil([&] { return tracker->leaves == before + 1; }));
    }

    // A drag that starts in the dialog and ends over another window stays
    // with the control that took the capture.
    CWnd popup;
    // The popup covers screen (700, 300) to (800, 400), so (750, 350) is its middle.
    ASSERT_TRUE(popup.CreateEx(0, "#32768", "", WS_POPUP, CRect(700, 300, 800, 400), &dlg, 0));
    popup.ShowWindow(SW_SHOWNA);
    Settle();
    CRect trackerRect;
    tracker->GetWindowRect(&trackerRect);
    ASSERT_TRUE(
        x.Xdo("mousemove " + ScreenPoint(tracker) + " mousedown 1 sleep 0.1 mousemove 750 350 sleep 0.1 mouseup 1"));
    ASSERT_TRUE(RunUntil([&] { return tracker->releases.size() == 1; }));
    // The tracker has no frame, so its client origin is its window rectangle's top-left corner;
    // the release is reported relative to that corner.
    EXPECT_EQ(tracker->releases[0], CPoint(750 - trackerRect.left, 350 - trackerRect.top));
    popup.DestroyWindow();
}

TEST_F(SdlDisplayTest, CursorsFromPixelsKeepTheirHotSpot) {
    RecordingDialog& dlg = OpenDialog();
    Icon hand;
    hand.width = hand.height = 32;
    hand.isCursor = true;
    hand.hotSpot = POINT{5, 0};
    // The colour is opaque black everywhere; the mask is white, where the screen shows through,
    // except for a strip 4 columns wide (x 4 to 7) and 20 rows high.
    hand.colour.Resize(32, 32, 0xFF000000u);
    hand.mask.Resize(32, 32, 0xFFFFFFFFu);
    for (int y = 0; y < 20; ++y)
        for (int x0 = 4; x0 < 8; ++x0) hand.mask.Set(x0, y, 0xFF000000u);  // an opaque black finger
    Tracker::cursor = &hand;
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kTrackerId))));
    ASSERT_TRUE(RunUntil([&] { return x.CurrentCursor().width == 32 && x.CurrentCursor().hotX == 5; }));
    const XvfbDisplay::Cursor shown = x.CurrentCursor();
    EXPECT_EQ(shown.hotY, 0);
    ASSERT_EQ(shown.argb.size(), 32u * 32u);
    // Row 10, column 5 lies in the strip; column 20 of the same row lies outside it.
    EXPECT_EQ(shown.argb[10 * 32 + 5], 0xFF000000u) << "the finger is opaque black";
    EXPECT_EQ(shown.argb[10 * 32 + 20] >> 24, 0u) << "beside it the screen shows through";

    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kButtonId))));
    // Over the button the tracker's cursor no longer applies; the cursor shown there is kept as
    // the arrow to compare with.
    ASSERT_TRUE(RunUntil([&] { return x.CurrentCursor().width != 32 || x.CurrentCursor().hotX != 5; }));
    const XvfbDisplay::Cursor arrow = x.CurrentCursor();
    ::SetCursor(LoadStockCursor(IDC_WAIT));
    EXPECT_TRUE(RunUntil([&] { return x.CurrentCursor().argb != arrow.argb; })) << "the wait cursor shows";
    ::SetCursor(LoadStockCursor(IDC_ARROW));
    Tracker::cursor = nullptr;
}

TEST_F(SdlDisplayTest, ModalWindowKeepsInputFromItsOwner) {
    RecordingDialog& owner = OpenDialog();
    DialogTemplate childTemplate{901,
                                 "Modal",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 0,
                                 0,
                                 0,
                                 80,
                                 40,
                                 "MS Sans Serif",
                                 8,
                                 {{IDOK, "Button", "OK", 15, 12, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}};
    CDialog child;
    // The window is created inside DoModal, which is why its X window is only read by the first
    // step.
    child.InitModalIndirect(&childTemplate, &owner);
    // The click on the owner sends the keyboard focus back to the dialog
    // (the driver itself gives it to a clicked window).
    unsigned long childWindow = 0, focusAfterOwnerClick = 0;
    // One step per 300 ms tick inside DoModal's loop: note the child's X window and click the
    // owner's button, wait one tick for the click and the refocus to be handled, read the X focus,
    // then click OK to end the loop.
    Steps() = {
        [&] {
            childWindow = XWindowOf(&child);
            x.Xdo("mousemove " + ScreenPoint(owner.GetDlgItem(kButtonId)) + " click 1");
        },
        [] {},
        [&] { focusAfterOwnerClick = x.FocusWindow(); },
        [&] { x.Xdo("mousemove " + ScreenPoint(child.GetDlgItem(IDOK)) + " click 1"); },
    };
    WindowManager& wm = WindowManager::Instance();
    const UINT_PTR steps = wm.SetTimer(nullptr, 0, 300, RunNextStep);
    EXPECT_EQ(child.DoModal(), IDOK);
    wm.KillTimer(nullptr, steps);
    // The click on the owner's button never reaches it while the modal dialog runs.
    EXPECT_TRUE(owner.clicks.empty()) << "the owner's button did not hear the click";
    EXPECT_NE(childWindow, 0u);
    EXPECT_EQ(focusAfterOwnerClick, childWindow) << "the modal dialog has the focus again";
}

TEST_F(SdlDisplayTest, DialogsAskTheDesktopForAFixedFrameWithoutMinimiseOrMaximise) {
    RecordingDialog& top = OpenDialog();
    DialogTemplate ownedTemplate{902, "Owned", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 80, 40, "MS Sans Serif",
                                 8,   {}};
    CDialog owned;
    ASSERT_TRUE(owned.CreateIndirect(&ownedTemplate, &top));
    owned.ShowWindow(SW_SHOW);
    CWnd menu;
    ASSERT_TRUE(menu.CreateEx(0, "#32768", "", WS_POPUP, CRect(400, 500, 480, 560), &top, 0));
    menu.ShowWindow(SW_SHOWNA);
    Settle();
    const unsigned long topWindow = XWindowOf(&top), ownedWindow = XWindowOf(&owned);
    ASSERT_NE(topWindow, 0u);
    ASSERT_NE(ownedWindow, 0u);
    EXPECT_EQ(x.WindowName(topWindow), "Display test") << "the driver names the window with that caption";
    EXPECT_EQ(x.WindowName(ownedWindow), "Owned");

    // Motif hints: move and close only; border, title and window menu.
    const std::vector<long> dialogFrame{1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    struct Case {
        const char* what;
        CWnd* wnd;
        const char* type;
        unsigned long transientFor;
    } cases[] = {
        {"the dialog without an owner", &top, "_NET_WM_WINDOW_TYPE_NORMAL", 0},
        {"an owned dialog", &owned, "_NET_WM_WINDOW_TYPE_DIALOG", topWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long window = XWindowOf(c.wnd);
        EXPECT_EQ(x.Property(window, "_MOTIF_WM_HINTS"), dialogFrame);
        const std::vector<long> type = x.Property(window, "_NET_WM_WINDOW_TYPE");
        ASSERT_EQ(type.size(), 1u);
        EXPECT_EQ(x.AtomName(type[0]), c.type);
        const std::vector<long> transient = x.Property(window, "WM_TRANSIENT_FOR");
        // A missing WM_TRANSIENT_FOR property counts as 0, which is what a dialog without an owner
        // must show.
        EXPECT_EQ(transient.empty() ? 0ul : (unsigned long)transient[0], c.transientFor);
    }
    // The menu keeps the bare popup SDL makes of it.
    const std::vector<long> menuHints = x.Property(XWindowOf(&menu), "_MOTIF_WM_HINTS");
    // Still a five-long hint, but the decorations field is 0.
    ASSERT_EQ(menuHints.size(), 5u);
    EXPECT_EQ(menuHints[2], 0) << "no decorations";

    // Minimum and maximum size are the size, also after a move and after the
    // framework resizes the window.
    struct Size {
        const char* what;
        CRect rect;
    } sizes[] = {
        {"as created", CRect()},
        {"moved", CRect(300, 260, 0, 0)},
        {"resized", CRect(300, 260, 300 + 251, 260 + 133)},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.what);
        CRect rect;
        owned.GetWindowRect(&rect);
        if (!size.rect.IsRectNull()) {
            const CRect target = size.rect.right ? size.rect : CRect(size.rect.TopLeft(), rect.Size());
            owned.MoveWindow(target.left, target.top, target.Width(), target.Height());
            Settle();
            owned.GetWindowRect(&rect);
            ASSERT_EQ(rect, target);
        }
        std::string type;
        // WM_SIZE_HINTS starts with a flags word and four position and size fields, then holds the
        // minimum width and height at indices 5 and 6 and the maximum at 7 and 8; flags 16 and 32
        // mark the minimum and maximum as set.
        const std::vector<long> hints = x.Property(ownedWindow, "WM_NORMAL_HINTS", &type);
        EXPECT_EQ(type, "WM_SIZE_HINTS");
        ASSERT_GE(hints.size(), 9u);
        const long minAndMax = 16 | 32;
        EXPECT_EQ(hints[0] & minAndMax, minAndMax);
        EXPECT_EQ(std::vector<long>(hints.begin() + 5, hints.begin() + 9),
                  (std::vector<long>{rect.Width(), rect.Height(), rect.Width(), rect.Height()}));
    }
    menu.DestroyWindow();
    owned.DestroyWindow();
}

TEST_F(SdlDisplayTest, TheDesktopsFileChooserIsToldWhichWindowItBelongsTo) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Start());
    ASSERT_TRUE(bus.StartChooser({"choose", "file:///tmp/chosen.pdf"}));
    RecordingDialog& owner = OpenDialog();
    char expected[64];
    // %lx prints the same hex form that XWindowOf parsed, so the expected parent line matches the
    // driver's name for the owner.
    std::snprintf(expected, sizeof expected, "parent=x11:%lx\n", XWindowOf(&owner));
    // The portal is forced, so the choice does not depend on how CFileDialog judges the SDL
    // driver.
    ScopedEnv portal("PDFIMPORT_FILE_DIALOG", "portal");
    CFileDialog chooser(TRUE, "pdf", nullptr, OFN_HIDEREADONLY, "PDF files (*.pdf)|*.pdf||", &owner);
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(chooser.GetPathName(), "/tmp/chosen.pdf");
    EXPECT_NE(bus.Record().find(expected), std::string::npos) << bus.Record();
}

TEST_F(SdlDisplayTest, WaitingLoopRunsTimersWithoutBusyWaiting) {
    RecordingDialog& dlg = OpenDialog();
    // Static, so the timer's captureless lambda can reach the dialog.
    static RecordingDialog* running = nullptr;
    running = &dlg;
    WindowManager& wm = WindowManager::Instance();
    const double cpuBefore = ProcessCpuSeconds();
    const int64_t start = wm.GetDriver().NowMs();
    const UINT_PTR end =
        wm.SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { running->EndModalLoop(IDOK); });
    EXPECT_EQ(dlg.RunModalLoop(), IDOK) << "the timer ended the loop";
    wm.KillTimer(nullptr, end);
    const double elapsed = double(wm.GetDriver().NowMs() - start) / 1000.0;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // The 2000 ms timer ends the loop; 1.9 s leaves room for the clock's granularity.
    EXPECT_GE(elapsed, 1.9);
    // Under 2 % of one core over the whole wait; a loop that spins would use close to 100 %.
    EXPECT_LT(cpu, 0.02 * elapsed) << "the loop used " << cpu << " s of CPU in " << elapsed << " s";
}

// What the desktop's input method sends while the user composes (a running
// input method is not part of the test display, so its events are put into
// SDL's queue as the input method's client in SDL puts them): the text being
// composed stands at the caret, underlined, with the caret after it, and is
// no part of the edit's text; the commit arrives as UTF-8, byte for byte.
TEST_F(SdlDisplayTest, InputMethodCompositionShowsUnderlinedAtTheCaretAndCommitsAsUtf8) {
    RecordingDialog& dlg = OpenDialog();
    CWnd* edit = dlg.GetDlgItem(kEditId);
    CRect frame;
    edit->GetWindowRect(&frame);
    dlg.ScreenToClient(&frame);
    // Widened to 280 pixels for the longer composition; the width is then read again.
    edit->MoveWindow(frame.left, frame.top, 280, frame.Height());  // room for the longest composition
    edit->GetWindowRect(&frame);
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(edit) + " click 1"));
    ASSERT_TRUE(RunUntil([&] { return CWnd::GetFocus() == edit; }));
    const auto onScreen = [&] { return x.Pixels(frame.left, frame.top, frame.Width(), frame.Height()); };
    // The edit as it shows `text` with the caret at byte `caret`, once the
    // screen has it.
    const auto shown = [&](const std::string& text, int caret) {
        // Setting the text and caret directly gives each reference image without any typing.
        edit->SetWindowText(text.c_str());
        edit->SendMessage(EM_SETSEL, WPARAM(caret), LPARAM(caret));
        Settle();
        return onScreen();
    };
    const auto push = [](SDL_Event event) {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        event.edit.windowID = focus ? SDL_GetWindowID(focus) : 0;  // where all three kinds keep it
        // SDL_PushEvent returns 1 once the event is queued.
        return SDL_PushEvent(&event) == 1;
    };
    const struct {
        const char* what;
        Uint32 type;
        std::string composition;
    } cases[] = {
        {"in the event", SDL_TEXTEDITING, "\xE5\xB9\xB3\xE9\x9D\xA2"},
        {"longer than the event holds", SDL_TEXTEDITING_EXT,
         "\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE"
         "\xE5\xB9\xB3\xE9\x9D\xA2"},
    };
    // Where the caret stands between "a" and "b": the first column in which
    // the edit differs from the one with the caret after "b".
    const std::vector<uint32_t> caretAfterB = shown("ab", 2);
    const std::vector<uint32_t> caretAfterA = shown("ab", 1);
    // Starts at the edit's width, so a pixel difference in any column lowers it; at % width turns
    // a buffer index into a column.
    int caretColumn = frame.Width();
    for (size_t at = 0; at < caretAfterA.size(); ++at)
        if (caretAfterA[at] != caretAfterB[at]) caretColumn = std::min(caretColumn, int(at % size_t(frame.Width())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string committed = "a" + c.composition + "b";
        // The caret stands after the composition, at byte 1 + its length, as it will after the
        // commit.
        const std::vector<uint32_t> reference = shown(committed, int(1 + c.composition.size()));
        // The state the composition is inserted into: "ab" with the caret between the two letters.
        const std::vector<uint32_t> before = shown("ab", 1);
        SDL_Event event{};
        event.type = c.type;
        if (c.type == SDL_TEXTEDITING) {
            std::snprintf(event.edit.text, sizeof event.edit.text, "%s", c.composition.c_str());
        } else {
            ASSERT_GE(c.composition.size(), sizeof event.edit.text);
            event.editExt.text = SDL_strdup(c.composition.c_str());
        }
        ASSERT_TRUE(push(event));
        std::vector<uint32_t> composing;
        ASSERT_TRUE(RunUntil([&] { return (composing = onScreen()) != before; }));
        // The first changed frame may be incomplete, so the screen is settled and grabbed again
        // before comparing.
        Settle();
        composing = onScreen();
        EXPECT_EQ(Text(kEditId), "ab") << "composing is no typing";

        // Against the committed text with the caret after it: the same
        // pixels but one line under the composition, in the text's colour.
        int row = -1, left = frame.Width(), right = -1, differing = 0;
        for (int y = 0; y < frame.Height(); ++y)
            for (int x0 = 0; x0 < frame.Width(); ++x0) {
                const size_t at = size_t(y) * size_t(frame.Width()) + size_t(x0);
                if (composing[at] == reference[at]) continue;
                ++differing;
                // Every differing pixel must be 0, black, the colour in which the edit draws its
                // text.
                EXPECT_EQ(composing[at], 0u) << "at " << x0 << "," << y;
                if (row < 0) row = y;
                EXPECT_EQ(y, row) << "one line";
                left = std::min(left, x0);
                right = std::max(right, x0 + 1);
            }
        CClientDC dc(edit);
        dc.SelectObject(ControlPaint::ControlFont(edit));
        // The line width is measured in the control's own font, so it matches whatever font the
        // edit uses.
        EXPECT_EQ(right - left, dc.GetTextExtent(c.composition).cx) << "under the whole composition";
        EXPECT_EQ(differing, right - left) << "without gaps";
        EXPECT_EQ(left, caretColumn) << "from the caret on";

        // The input method ends the composition and commits its text, in
        // pieces that fit the event, as SDL splits it.
        SDL_Event end{};
        end.type = SDL_TEXTEDITING;
        // An editing event with empty text ends the composition before the commit.
        ASSERT_TRUE(push(end));
        for (size_t pos = 0; pos < c.composition.size();) {
            SDL_Event input{};
            input.type = SDL_TEXTINPUT;
            // A 33-byte composition goes in pieces of 30 and 3 bytes, each within the 32-byte text
            // buffer, and 30 is a multiple of 3 so no character is split.
            const size_t piece = std::min<size_t>(c.composition.size() - pos, 30);  // whole characters of 3 bytes
            std::snprintf(input.text.text, sizeof input.text.text, "%s", c.composition.substr(pos, piece).c_str());
            ASSERT_TRUE(push(input));
            pos += piece;
        }
        EXPECT_TRUE(RunUntil([&] { return Text(kEditId) == committed; })) << Text(kEditId);
        Settle();
        EXPECT_EQ(onScreen(), reference) << "the commit shows as the typed text with the caret after it";
    }
}

// X's own input method composes on the test display as on a desktop: a dead
// key or a Compose sequence and a letter type one letter, in UTF-8.
TEST_F(SdlDisplayTest, DeadKeysAndComposeSequencesTypeOneLetter) {
    // Binds these key names to keycodes, so xdotool can send them on the test display.
    ASSERT_TRUE(x.MapKeys({"dead_acute", "dead_circumflex", "Multi_key"}));
    RecordingDialog& dlg = OpenDialog();
    ASSERT_TRUE(x.Xdo("mousemove " + ScreenPoint(dlg.GetDlgItem(kEditId)) + " click 1"));
    const struct {
        const char* keys;
        const char* typed;
    } cases[] = {
        {"dead_acute e", "\xC3\xA9"},
        {"dead_circumflex o", "\xC3\xB4"},
        {"Multi_key quotedbl u", "\xC3\xBC"},
        {"Multi_key o e", "\xC5\x93"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The edit keeps what earlier cases typed, so the expected text grows with each case.
        expected += c.typed;
        ASSERT_TRUE(x.Xdo(std::string("key ") + c.keys));
        EXPECT_TRUE(RunUntil([&] { return Text(kEditId) == expected; })) << Text(kEditId);
    }
}

}  // namespace
