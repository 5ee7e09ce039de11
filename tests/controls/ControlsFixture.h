/*
 * Builds a small dialog from an in-memory template holding the converter's step buttons, Convert
 * button, link labels and Help drop-down button, set up as the converter window sets them up, and
 * runs it on the offscreen driver. ControlsDialog appends each WM_COMMAND and WM_NOTIFY it
 * receives to events, so tests count what a control reported with Count. It also samples the Help
 * button's state at the moment a popup menu opens. ControlsTest registers the resources, installs
 * the driver, then creates, shows and paints the dialog in SetUp. It offers pixel reads in a
 * control's own client coordinates, synthetic pointer input and a one-timer step, and TearDown
 * expects no top-level window left behind.
 */
#pragma once

// A small dialog holding the owner-drawn controls as the converter window
// configures them, on the offscreen driver, recording what its controls tell
// it in the order they tell it.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/CDropDownButton.h"
#include "controls/CIconButton.h"
#include "controls/CLinkLabel.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/menu/PopupMenuWindow.h"
#include "platform/window/CDataExchange.h"
#include "platform/window/CDialog.h"
#include "platform/window/DialogTemplate.h"
#include "platform/window/WindowManager.h"
#include "resources/ConverterResources.h"
#include "resources/ResourceIds.h"

// A link label whose links are recorded instead of handed to the desktop.
class RecordingLinkLabel : public CLinkLabel {
public:
    // The links handed to OpenLink, in call order, so tests inspect them instead of the desktop.
    std::vector<std::string> opened;

protected:
    // Replaces the label's hand-off so a click only records the link string.
    void OpenLink(const std::string& link) override { opened.push_back(link); }
};

// The converter's controls keep their numbers; the check box is this dialog's own.
constexpr int kCheckId = 1050;

// Each override logs before calling the base, so a notification is recorded whatever the base
// handler then does with it.
class ControlsDialog : public CDialog {
public:
    // One reported notification: for WM_COMMAND the id and code are LOWORD and HIWORD of wParam,
    // for WM_NOTIFY the NMHDR's idFrom and code.
    struct Event {
        UINT message;  // WM_COMMAND or WM_NOTIFY
        int id;
        UINT code;
    };
    // Grows for the dialog's whole life; tests clear it before a case when they need counts from
    // that case alone.
    std::vector<Event> events;

    CIconButton convert;
    CIconButton previous;
    CIconButton next;
    CIconButton check;
    // Not bound in DoDataExchange; OnInitDialog subclasses it from IDC_HELP_BUTTON instead.
    CDropDownButton help;
    RecordingLinkLabel open;
    RecordingLinkLabel page;
    // Loaded in OnInitDialog for the link's hover cursor and destroyed by the destructor when set.
    HCURSOR hand = nullptr;
    // The Help button's state and its drop zone's edge pixel as its menu opens.
    bool menuShownAtOpen = false;
    // Stays CLR_INVALID until a WM_INITMENUPOPUP has arrived.
    COLORREF zoneEdgeAtOpen = CLR_INVALID;

    ~ControlsDialog() override {
        if (hand) DestroyCursor(hand);
    }

    // Counts events matching all three fields; menu choices arrive with code 0, so
    // Count(WM_COMMAND, IDM_HELP, 0) is 1 after one choice of the Help entry.
    int Count(UINT message, int id, UINT code) const {
        int n = 0;
        // The comparison's bool adds 1 or 0 per event.
        for (const Event& e : events) n += e.message == message && e.id == id && e.code == code;
        return n;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        events.push_back({WM_COMMAND, LOWORD(wParam), HIWORD(wParam)});
        return CDialog::OnCommand(wParam, lParam);
    }
    // Sampling on WM_INITMENUPOPUP catches the button while its menu is open; by the time the
    // press returns, the menu has closed and the state is reset.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) {
            menuShownAtOpen = help.IsMenuShown();
            CRect client;
            help.GetClientRect(&client);
            // 20 pixels in from the right edge and 5 down, a point the tests treat as inside the
            // drop zone; mapped to dialog coordinates because the surface read is the dialog's.
            POINT edge{client.right - 20, 5};
            help.MapWindowPoints(this, &edge, 1);
            zoneEdgeAtOpen = Surface::ToColorRef(GetSurface()->At(edge.x, edge.y));
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        events.push_back({WM_NOTIFY, int(header->idFrom), header->code});
        return CDialog::OnNotify(wParam, lParam, result);
    }

protected:
    // Attaches template items to members by id; help is left out here and subclassed in
    // OnInitDialog.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDOK, convert);
        DDX_Control(pDX, IDC_PREVIOUS_PAGE, previous);
        DDX_Control(pDX, IDC_NEXT_PAGE, next);
        DDX_Control(pDX, kCheckId, check);
        DDX_Control(pDX, IDC_OPEN_LINK, open);
        DDX_Control(pDX, IDC_PAGE_NUMBER, page);
    }

    // As the converter window sets its controls up.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // 32-pixel icons, scaled for the display.
        const int icon = DisplayScale::Scale(32);
        previous.SetIcons(IDI_PREVIOUS_PAGE, icon, icon);
        // The step buttons' hover and press background is lightened by 30 per channel and their
        // foreground set to green.
        previous.OffsetColour(CIconButton::BackIn, 30, TRUE);
        previous.SetColour(CIconButton::ForeIn, RGB(0, 128, 0), TRUE);
        previous.SetToolTipText("Previous Page", TRUE);
        next.SetIcons(IDI_NEXT_PAGE, icon, icon);
        next.SetToolTipText("Next Page", TRUE);
        next.OffsetColour(CIconButton::BackIn, 30, TRUE);
        next.SetColour(CIconButton::ForeIn, RGB(0, 128, 0), TRUE);
        convert.SetFlat(FALSE, TRUE);
        convert.SetBitmapImages(IDB_CONVERT, RGB(255, 255, 255));

        help.SubclassDlgItem(IDC_HELP_BUTTON, this);
        // Menu choices go to this dialog, where OnCommand logs them.
        help.SetCommandTarget(this);
        // Magenta marks the face bitmap's transparent pixels; tests check it never shows.
        help.SetFaceBitmap(IDB_HELP, RGB(255, 0, 255));
        help.AppendMenuEntry(IDM_ABOUT, ResourceTable::Instance().LoadString(IDS_ABOUT));
        help.AppendMenuEntry(IDM_HELP, ResourceTable::Instance().LoadString(IDS_HELP));

        page.SetBold(TRUE);
        page.ChangeText("12");
        hand = ResourceTable::Instance().LoadCursor(IDC_POINTING_HAND);
        // The Open label becomes a blue underlined link showing the loaded hand cursor on hover.
        open.SetWebLink(TRUE, TRUE);
        open.SetForeground(RGB(0, 0, 255));
        open.SetUnderline(TRUE);
        open.SetHoverCursor(hand);
        return TRUE;
    }
};

class ControlsTest : public ::testing::Test {
protected:
    // Resources are registered and the driver installed before the dialog exists, so creation and
    // OnInitDialog find the template's artwork and strings.
    void SetUp() override {
        ConverterResources::Register();
        // The driver logs into log_; the raw pointer is kept for loading scripts after the
        // WindowManager takes ownership.
        auto driver = std::make_unique<OffscreenDriver>(log_);
        driver_ = driver.get();
        WindowManager::Instance().UseDriver(std::move(driver));
        dialog_ = std::make_unique<ControlsDialog>();
        // ASSERT here ends the test at once if creation fails.
        ASSERT_TRUE(dialog_->CreateIndirect(&template_, nullptr));
        dialog_->ShowWindow(SW_SHOW);
        // A first full paint, so early pixel reads see a drawn dialog.
        WindowManager::Instance().PaintAll();
    }
    void TearDown() override {
        // Destroys the window only if it still exists, then frees the object; any top-level window
        // left afterwards fails the test.
        if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
        dialog_.reset();
        EXPECT_TRUE(WindowManager::Instance().TopLevels().empty());
    }

    static DialogItemTemplate Item(int id, const char* kind, const char* text, int x, int y, int cx, int cy,
                                   DWORD style) {
        return DialogItemTemplate{id, kind, text, x, y, cx, cy, style};
    }
    static DialogTemplate MakeTemplate() {
        DialogTemplate t{0, "Controls", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 200, 80, "MS Sans Serif", 8, {}};
        // Every item keeps the converter's id except the check box; Help is created BS_OWNERDRAW
        // and the check box BS_AUTOCHECKBOX, which the icon button turns into an owner-drawn check
        // button.
        t.items = {
            Item(IDC_PREVIOUS_PAGE, "Button", "", 6, 6, 15, 15, BS_PUSHBUTTON | WS_TABSTOP),
            Item(IDC_NEXT_PAGE, "Button", "", 22, 6, 15, 15, BS_PUSHBUTTON | WS_TABSTOP),
            Item(IDC_PAGE_NUMBER, "Static", "  ", 45, 10, 16, 8, SS_LEFT),
            Item(IDC_OPEN_LINK, "Static", "Open", 70, 10, 17, 8, SS_LEFT),
            Item(kCheckId, "Button", "Check", 100, 6, 50, 15, BS_AUTOCHECKBOX | WS_TABSTOP),
            Item(IDC_HELP_BUTTON, "Button", "Help", 9, 50, 50, 14, BS_OWNERDRAW | WS_TABSTOP),
            Item(IDOK, "Button", "Convert", 130, 46, 54, 18, BS_PUSHBUTTON | WS_TABSTOP),
        };
        return t;
    }

    ControlsDialog& Dialog() { return *dialog_; }

    // The pixel at a client point of `wnd` after painting everything.
    COLORREF PixelOf(CWnd& wnd, int x, int y) {
        // Repaints first so the read reflects every state change since the last paint; the surface
        // belongs to the dialog, hence the mapping.
        WindowManager::Instance().PaintAll();
        POINT p{x, y};
        wnd.MapWindowPoints(dialog_.get(), &p, 1);
        return Surface::ToColorRef(dialog_->GetSurface()->At(p.x, p.y));
    }
    // Whether any pixel of the client area of `wnd` has the colour.
    bool Shows(CWnd& wnd, COLORREF colour) {
        CRect client;
        wnd.GetClientRect(&client);
        // Scans row by row and stops at the first match; each PixelOf call repaints, so a scan
        // costs one paint per pixel visited.
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                if (PixelOf(wnd, x, y) == colour) return true;
        return false;
    }

    // Whether any pixel of the client area of `wnd` passes the test; text is
    // smoothed, so its colour shows fully only where a stroke covers a pixel.
    bool ShowsInk(CWnd& wnd, bool (*ink)(COLORREF)) {
        CRect client;
        wnd.GetClientRect(&client);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                if (ink(PixelOf(wnd, x, y))) return true;
        return false;
    }
    // Loose colour classes for smoothed text: (230, 120, 120) is Reddish, (60, 60, 60) Dark, (128,
    // 128, 128) MidGrey, while (128, 128, 130) is not MidGrey because the channels differ.
    static bool Reddish(COLORREF c) { return GetRValue(c) >= 200 && GetGValue(c) <= 170 && GetBValue(c) <= 170; }
    static bool Dark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }
    static bool MidGrey(COLORREF c) {
        return GetRValue(c) <= 150 && GetRValue(c) >= 100 && GetRValue(c) == GetGValue(c) &&
               GetGValue(c) == GetBValue(c);
    }
    // (0, 0, 255) and (100, 100, 200) are Bluish; (130, 0, 255) is not, its red being above 120.
    static bool Bluish(COLORREF c) { return GetBValue(c) >= 150 && GetRValue(c) <= 120 && GetGValue(c) <= 120; }

    // The pointer as the user moves it, at a client point of `wnd`.
    void MouseAt(CWnd& wnd, InputEvent::Type type, int x, int y) {
        POINT p{x, y};
        wnd.MapWindowPoints(dialog_.get(), &p, 1);
        InputEvent event;
        event.type = type;
        // The event goes to the dialog's driver window at the mapped dialog point, as a real
        // pointer would.
        event.window = dialog_->GetDriverWindow();
        event.x = p.x;
        event.y = p.y;
        WindowManager::Instance().DeliverInput(event);
        // Pumping after delivery means the control has handled the input and anything it posted
        // before the call returns.
        WindowManager::Instance().PumpPending();
    }
    void ClickAt(CWnd& wnd, int x, int y) {
        MouseAt(wnd, InputEvent::Type::MouseDown, x, y);
        MouseAt(wnd, InputEvent::Type::MouseUp, x, y);
    }

    // Runs the loop until the next timer has fired (the offscreen clock only
    // moves while the script waits).
    void Tick() {
        // The long wait is loaded once and reused, since the offscreen clock moves only while that
        // script line runs.
        if (!waiting_) {
            driver_->LoadScriptText("wait 1000000\n");
            waiting_ = true;
        }
        const DWORD before = GetTickCount();
        // Pumps one message at a time until the tick count changes, giving up after 100 messages;
        // the caller checks the result.
        for (int i = 0; i < 100 && GetTickCount() == before; ++i) WindowManager::Instance().PumpOne();
        WindowManager::Instance().PumpPending();
    }

    std::ostringstream log_;
    bool waiting_ = false;
    OffscreenDriver* driver_ = nullptr;
    // Initialised with the fixture object, before SetUp passes its address to CreateIndirect.
    DialogTemplate template_ = MakeTemplate();
    std::unique_ptr<ControlsDialog> dialog_;
};
