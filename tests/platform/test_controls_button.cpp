/*
 * Drives stock button controls inside a recording test dialog and checks their state,
 * notifications and painting. Each test builds a dialog from item templates through the fixture's
 * MakeDialog. It then acts on controls by simulated clicks, key messages or BM_ messages. Results
 * are read back with IsDlgButtonChecked, with counts of the BN_CLICKED notifications the dialog
 * recorded, or by sampling pixels with PixelOf. Radio groups begin at an item carrying WS_GROUP,
 * so item order in each template list matters.
 */
#include <gtest/gtest.h>

#include "platform/drawing/CDC.h"
#include "platform/drawing/SysColors.h"
#include "platform/stock/CButton.h"
#include "test_controls_fixture.h"

namespace {

// Wraps the aggregate so each item reads in template field order: control ID, class name, caption,
// x and y position, cx and cy size, then style bits.
DialogItemTemplate Item(int id, const char* kind, const char* text, int x, int y, int cx, int cy, DWORD style) {
    return DialogItemTemplate{id, kind, text, x, y, cx, cy, style};
}

class ButtonTest : public ControlsTest {};

// Checking one auto radio button must clear only the others in its own WS_GROUP run. The group
// 21-22 starts at the second WS_GROUP item and mixes an auto radio with a plain one.
TEST_F(ButtonTest, AutoRadioButtonsCheckOnlyOneOfTheirGroup) {
    RecordingDialog* dlg = MakeDialog({
        Item(11, "Button", "One", 5, 5, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP),
        Item(12, "Button", "Two", 5, 20, 60, 10, BS_AUTORADIOBUTTON),
        Item(13, "Button", "Three", 5, 35, 60, 10, BS_AUTORADIOBUTTON),
        Item(21, "Button", "Other group", 80, 5, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP),
        Item(22, "Button", "Plain radio", 80, 20, 60, 10, BS_RADIOBUTTON),
    });
    ASSERT_NE(dlg, nullptr);
    // The owner checks both 21 and 22 directly. Both stay checked, and later they show that clicks
    // in the first group reach no further.
    dlg->CheckDlgButton(21, BST_CHECKED);
    dlg->CheckDlgButton(22, BST_CHECKED);

    struct Step {
        int clicked;
        UINT one, two, three;
    };
    // Each row names the button clicked and the expected state of 11, 12 and 13 afterwards. The
    // last row clicks 12 again to show that an auto radio button stays checked rather than
    // toggling off.
    const Step steps[] = {{11, 1, 0, 0}, {13, 0, 0, 1}, {12, 0, 1, 0}, {12, 0, 1, 0}};
    for (const Step& s : steps) {
        Click(dlg->GetDlgItem(s.clicked));
        EXPECT_EQ(dlg->IsDlgButtonChecked(11), s.one) << "after " << s.clicked;
        EXPECT_EQ(dlg->IsDlgButtonChecked(12), s.two) << "after " << s.clicked;
        EXPECT_EQ(dlg->IsDlgButtonChecked(13), s.three) << "after " << s.clicked;
        // The next group is never touched.
        EXPECT_EQ(dlg->IsDlgButtonChecked(21), BST_CHECKED);
        EXPECT_EQ(dlg->IsDlgButtonChecked(22), BST_CHECKED);
    }
    // Both clicks on 12 notify the dialog, including the second one, which changed nothing.
    EXPECT_EQ(dlg->CountCommands(12, BN_CLICKED), 2);
}

// A radio group without tab stops of its own is reached by Tab through its
// checked button; with none checked, Tab passes it by.
TEST_F(ButtonTest, TheCheckedRadioButtonIsItsGroupsTabStop) {
    RecordingDialog* dlg = MakeDialog({
        Item(1, "Button", "OK", 5, 50, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP),
        Item(11, "Button", "One", 5, 5, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP),
        Item(12, "Button", "Two", 5, 20, 60, 10, BS_AUTORADIOBUTTON),
        Item(13, "Button", "Plain", 5, 35, 60, 10, BS_RADIOBUTTON),
    });
    ASSERT_NE(dlg, nullptr);
    CWnd* ok = dlg->GetDlgItem(1);
    // With no radio checked, the group offers no tab stop, so from OK the cycle comes straight
    // back to OK.
    EXPECT_EQ(dlg->GetNextDlgTabItem(ok), ok) << "no button checked yet";
    struct Step {
        const char* what;
        void (*act)(CWnd*);
        int tabStop;
    };
    // Each step checks a button by a different route: the owner's CheckDlgButton, a BM_CLICK
    // handled by the auto radio itself, and a plain radio checked after its neighbour is cleared
    // by hand.
    const Step steps[] = {
        {"checked by its owner", [](CWnd* d) { d->CheckDlgButton(11, BST_CHECKED); }, 11},
        {"clicked", [](CWnd* d) { d->GetDlgItem(12)->SendMessage(BM_CLICK); }, 12},
        {"plain radio checked, the other cleared",
         [](CWnd* d) {
             d->CheckDlgButton(12, BST_UNCHECKED);
             d->CheckDlgButton(13, BST_CHECKED);
         },
         13},
    };
    for (const Step& step : steps) {
        step.act(dlg);
        CWnd* next = dlg->GetNextDlgTabItem(ok);
        // A null result counts as ID 0, which matches no step.
        EXPECT_EQ(next ? next->GetDlgCtrlID() : 0, step.tabStop) << step.what;
        // WS_TABSTOP must be set on exactly the checked button and cleared on the other two, so
        // the tab-stop bit moves with the check.
        for (int id : {11, 12, 13})
            EXPECT_EQ((dlg->GetDlgItem(id)->GetStyle() & WS_TABSTOP) != 0, id == step.tabStop)
                << step.what << " " << id;
    }
}

TEST_F(ButtonTest, CheckBoxesToggleByMouseSpaceAndClickMessage) {
    RecordingDialog* dlg = MakeDialog({
        Item(31, "Button", "Auto", 5, 5, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        Item(32, "Button", "Manual", 5, 20, 60, 10, BS_CHECKBOX | WS_TABSTOP),
        Item(33, "Button", "Three", 5, 35, 60, 10, BS_AUTO3STATE | WS_TABSTOP),
    });
    ASSERT_NE(dlg, nullptr);
    CWnd* box = dlg->GetDlgItem(31);
    // Three routes toggle an auto check box: a mouse click, a Space press and release, and
    // BM_CLICK. Each flips the state and sends BN_CLICKED, which gives the count of 3.
    Click(box);
    EXPECT_EQ(dlg->IsDlgButtonChecked(31), BST_CHECKED);
    box->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    box->SendMessage(WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(31), BST_UNCHECKED);
    box->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg->IsDlgButtonChecked(31), BST_CHECKED);
    EXPECT_EQ(dlg->CountCommands(31, BN_CLICKED), 3);

    // A plain check box only reports the click; its owner decides.
    Click(dlg->GetDlgItem(32));
    EXPECT_EQ(dlg->IsDlgButtonChecked(32), BST_UNCHECKED);
    EXPECT_EQ(dlg->CountCommands(32, BN_CLICKED), 1);

    CWnd* three = dlg->GetDlgItem(33);
    // On successive clicks an auto three-state box steps from unchecked to checked, to
    // indeterminate, and back to unchecked.
    const UINT cycle[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED};
    for (UINT expected : cycle) {
        Click(three);
        EXPECT_EQ(dlg->IsDlgButtonChecked(33), expected);
    }
}

TEST_F(ButtonTest, ReleaseOutsideTheButtonIsNoClick) {
    RecordingDialog* dlg = MakeDialog({Item(31, "Button", "Auto", 5, 5, 60, 10, BS_AUTOCHECKBOX)});
    ASSERT_NE(dlg, nullptr);
    CWnd* box = dlg->GetDlgItem(31);
    // Pressing inside shows the pushed look. Moving to x=500, well to the right of the button
    // while still held, drops that look.
    box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(box->SendMessage(BM_GETSTATE) & BST_PUSHED);
    box->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));
    EXPECT_FALSE(box->SendMessage(BM_GETSTATE) & BST_PUSHED);
    // Releasing outside must neither toggle the box nor notify the dialog, and must leave no
    // window holding capture.
    box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(dlg->IsDlgButtonChecked(31), BST_UNCHECKED);
    EXPECT_EQ(dlg->CountCommands(31, BN_CLICKED), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(ButtonTest, EnterRunsTheDefaultPushButton) {
    RecordingDialog* dlg = MakeDialog({
        Item(1, "Button", "OK", 5, 5, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        Item(41, "Button", "Other", 60, 5, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(42, "Edit", "", 5, 30, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
    });
    ASSERT_NE(dlg, nullptr);
    // WM_GETDLGCODE marks which button is the default: DLGC_DEFPUSHBUTTON for the BS_DEFPUSHBUTTON
    // item and DLGC_UNDEFPUSHBUTTON for the other.
    EXPECT_EQ(dlg->GetDlgItem(1)->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
    EXPECT_EQ(dlg->GetDlgItem(41)->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));
    CWnd* edit = dlg->GetDlgItem(42);
    edit->SetFocus();
    // The Enter key-down, addressed to the focused edit, is offered to the pretranslate walk from
    // the dialog. A true result means it was consumed, and only the default button, ID 1, reports
    // a click.
    MSG msg{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(dlg->GetSafeHwnd(), &msg));
    EXPECT_EQ(dlg->CountCommands(1, BN_CLICKED), 1);
    EXPECT_EQ(dlg->CountCommands(41, BN_CLICKED), 0);
}

// An owner-drawn button whose class draws the reflected request.
class SelfDrawnButton : public CButton {
public:
    // Number of DrawItem calls, showing that the reflected request reached this class.
    int drawn = 0;
    // Copy of the latest request, so its state can be checked after later repaints.
    DRAWITEMSTRUCT last{};
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        ++drawn;
        last = *item;
        CRect r = item->rcItem;
        // Fills with a fixed green so a pixel test can tell that this class did the painting.
        item->hDC->FillSolidRect(r, RGB(0, 128, 0));
    }
};

// The dialog's drawRequests holds the draw requests the parent received. The test also checks that
// the button's own DrawItem ran and painted.
TEST_F(ButtonTest, OwnerDrawRequestCarriesStateAndReachesTheControlClass) {
    RecordingDialog* dlg = MakeDialog({Item(51, "Button", "Owner", 5, 5, 50, 14, BS_OWNERDRAW | WS_TABSTOP)});
    ASSERT_NE(dlg, nullptr);
    SelfDrawnButton button;
    // Attaching the SelfDrawnButton to item 51 is what routes the draw request to its DrawItem.
    ASSERT_TRUE(button.SubclassDlgItem(51, dlg));
    button.SetFocus();
    // Focus plus a press should put both ODS_FOCUS and ODS_SELECTED into the next request.
    // Invalidate and PaintAll then force that request.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button.Invalidate();
    WindowManager::Instance().PaintAll();

    ASSERT_FALSE(dlg->drawRequests.empty());
    const DRAWITEMSTRUCT& request = dlg->drawRequests.back();
    EXPECT_EQ(request.CtlType, ODT_BUTTON);
    EXPECT_EQ(request.CtlID, 51u);
    EXPECT_EQ(request.itemAction, UINT(ODA_DRAWENTIRE));
    // Masking to three bits ignores other state flags, so this asserts selected and focused but
    // not disabled.
    EXPECT_EQ(request.itemState & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED), ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(request.hwndItem, &button);
    CRect client;
    button.GetClientRect(&client);
    EXPECT_EQ(CRect(request.rcItem), client);
    EXPECT_GE(button.drawn, 1);
    EXPECT_EQ(PixelOf(&button, 2, 2), RGB(0, 128, 0));

    // After the release and disabling, the latest request must show disabled and no longer
    // selected.
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    button.EnableWindow(FALSE);
    WindowManager::Instance().PaintAll();
    EXPECT_EQ(button.last.itemState & (ODS_SELECTED | ODS_DISABLED), ODS_DISABLED);
    // Destroys the window while the stack object attached to it still exists.
    button.DestroyWindow();
}

// Text is anti-aliased: ink is told apart by how close it comes to a colour.
bool Near(COLORREF c, COLORREF target) {
    // Each channel must lie strictly within 23 of the target; for a target of 128, values 105
    // through 151 pass.
    auto close = [](int a, int b) { return a > b - 24 && a < b + 24; };
    return close(GetRValue(c), GetRValue(target)) && close(GetGValue(c), GetGValue(target)) &&
           close(GetBValue(c), GetBValue(target));
}
// Treats a pixel as black ink when every channel is under 64.
bool Dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

// A caption of I's gives many ink pixels. Enabled text must be dark with no grey. Disabled text
// must have no dark ink and must show both the grey text colour and the highlight colour.
TEST_F(ButtonTest, DisabledCaptionIsEngraved) {
    RecordingDialog* dlg = MakeDialog({Item(61, "Button", "IIIIIIII", 5, 5, 60, 14, BS_PUSHBUTTON)});
    ASSERT_NE(dlg, nullptr);
    CWnd* button = dlg->GetDlgItem(61);
    // Counts the pixels matching any predicate over the client area less a 3-pixel margin,
    // re-reading the client rect on each call. Each bool match adds 0 or 1.
    auto count = [&](auto matches) {
        CRect r;
        button->GetClientRect(&r);
        int n = 0;
        for (int y = 3; y < r.Height() - 3; ++y)
            for (int x = 3; x < r.Width() - 3; ++x) n += matches(PixelOf(button, x, y));
        return n;
    };
    auto grey = [](COLORREF c) { return Near(c, GetSysColor(COLOR_GRAYTEXT)); };
    auto white = [](COLORREF c) { return Near(c, GetSysColor(COLOR_BTNHIGHLIGHT)); };
    EXPECT_GT(count(Dark), 0);
    EXPECT_EQ(count(grey), 0);
    button->EnableWindow(FALSE);
    EXPECT_EQ(count(Dark), 0);
    EXPECT_GT(count(grey), 0);
    EXPECT_GT(count(white), 0);
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks) {
    RecordingDialog* dlg = MakeDialog({Item(31, "Button", "Auto", 5, 5, 60, 10, BS_AUTOCHECKBOX)});
    ASSERT_NE(dlg, nullptr);
    CWnd* box = dlg->GetDlgItem(31);
    // A disabled box ignores BM_CLICK: the check stays cleared and no BN_CLICKED is recorded.
    box->EnableWindow(FALSE);
    box->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg->IsDlgButtonChecked(31), BST_UNCHECKED);
    EXPECT_EQ(dlg->CountCommands(31, BN_CLICKED), 0);
}

}  // namespace
