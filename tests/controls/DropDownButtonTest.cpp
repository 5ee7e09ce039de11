/*
 * Tests CDropDownButton on the fixture's dialog. A press anywhere on the Help button opens its
 * menu, and the chosen command reaches the command target instead of a BN_CLICKED. Escape sends
 * nothing, a button with no entries acts as a push button with its own pressed look, and a
 * taken-over button with no target serves its parent. Further tests cover the disabled look and
 * face bitmap handling. The menu runs inside the press's handling, so each choice is loaded as a
 * driver script before the press.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/drawing/SysColors.h"

namespace {

// An id used by no template item, for buttons the tests create.
constexpr int kPlainId = 1060;

class DropDownButtonTest : public ControlsTest {
protected:
    CRect HelpClient() {
        CRect client;
        Dialog().help.GetClientRect(&client);
        return client;
    }
    // A point right of the button and its neighbours, over the bare dialog.
    void MoveOffEverything(InputEvent::Type type) {
        // Five pixels in from the dialog's bottom right corner, a point the tests use as bare
        // dialog.
        CRect client;
        Dialog().GetClientRect(&client);
        MouseAt(Dialog(), type, client.right - 5, client.bottom - 5);
    }
};

TEST_F(DropDownButtonTest, APressAnywhereOpensTheMenuWhoseChoiceGoesToTheTarget) {
    const CRect client = HelpClient();
    struct Case {
        const char* where;
        POINT point;
        int command;
    };
    // Caption, arrow and top-left corner all open the menu; each case scripts its own command, so
    // a count of one shows that press's menu answered.
    const Case cases[] = {
        {"caption", {client.Width() / 2 - 5, client.Height() / 2}, IDM_ABOUT},
        {"arrow", {client.right - 8, client.Height() / 2}, IDM_HELP},
        {"corner", {0, 0}, IDM_ABOUT},
    };
    ControlsDialog& dlg = Dialog();
    for (const Case& c : cases) {
        // Reset per case so the counts and the open-time sample come from this press alone.
        dlg.events.clear();
        dlg.menuShownAtOpen = false;
        // The script's menu line names the command number the menu will return.
        driver_->LoadScriptText("menu " + std::to_string(c.command) + "\n");
        // The menu opens and closes during the press; the mouse-up arrives after it has closed.
        MouseAt(dlg.help, InputEvent::Type::MouseDown, c.point.x, c.point.y);
        MouseAt(dlg.help, InputEvent::Type::MouseUp, c.point.x, c.point.y);

        EXPECT_TRUE(dlg.menuShownAtOpen) << c.where;
        // Only the drop zone looks pressed while the menu is open.
        EXPECT_EQ(dlg.zoneEdgeAtOpen, GetSysColor(COLOR_BTNSHADOW)) << c.where;
        EXPECT_EQ(dlg.Count(WM_COMMAND, c.command, 0), 1) << c.where;
        EXPECT_EQ(dlg.Count(WM_COMMAND, IDC_HELP_BUTTON, BN_CLICKED), 0) << c.where;
        EXPECT_FALSE(dlg.help.IsMenuShown()) << c.where;
        EXPECT_FALSE(dlg.help.IsPressed()) << c.where;
        // The button holds no mouse after the menu: the next press elsewhere works.
        EXPECT_NE(CWnd::GetCapture(), &dlg.help) << c.where;
        // The drop-zone pixel that was shadow while open is back to face colour.
        EXPECT_EQ(PixelOf(dlg.help, client.right - 20, 5), GetSysColor(COLOR_BTNFACE)) << c.where;
    }
}

TEST_F(DropDownButtonTest, ADismissedMenuSendsNothing) {
    ControlsDialog& dlg = Dialog();
    dlg.events.clear();
    // The script closes the menu with Escape instead of a choice.
    driver_->LoadScriptText("key Escape\n");
    MouseAt(dlg.help, InputEvent::Type::MouseDown, 5, 5);
    EXPECT_TRUE(dlg.menuShownAtOpen);
    EXPECT_FALSE(dlg.help.IsMenuShown());
    // No WM_COMMAND of any id: neither a BN_CLICKED nor a menu command.
    for (const ControlsDialog::Event& e : dlg.events) EXPECT_NE(e.message, UINT(WM_COMMAND)) << e.id;
}

TEST_F(DropDownButtonTest, WithoutEntriesItIsAPushButtonWithItsOwnPressedLook) {
    CDropDownButton plain;
    ASSERT_TRUE(
        plain.Create("Plain", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(100, 45, 180, 70), &Dialog(), kPlainId));
    // Without SetCommandTarget the target is the parent dialog.
    EXPECT_EQ(plain.GetCommandTarget(), &Dialog());
    // Created without BS_OWNERDRAW yet ends up owner-drawn.
    EXPECT_EQ(plain.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    // Normal: one black outline around the raised face.
    EXPECT_EQ(PixelOf(plain, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(plain, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));

    MouseAt(plain, InputEvent::Type::MouseDown, 10, 10);
    EXPECT_TRUE(plain.IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), &plain);
    EXPECT_EQ(PixelOf(plain, 1, 1), RGB(0, 0, 0));  // the second outline
    MouseAt(plain, InputEvent::Type::MouseUp, 10, 10);
    EXPECT_FALSE(plain.IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Dialog().Count(WM_COMMAND, kPlainId, BN_CLICKED), 1);
    EXPECT_EQ(PixelOf(plain, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));

    // Dragging off restores the look at once and lets the mouse go: no click.
    MouseAt(plain, InputEvent::Type::MouseDown, 10, 10);
    // Leaving the button while held drops the press and the capture at once, so the later mouse-up
    // off the button sends no click and the count stays 1.
    MoveOffEverything(InputEvent::Type::MouseMove);
    EXPECT_FALSE(plain.IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(PixelOf(plain, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    MoveOffEverything(InputEvent::Type::MouseUp);
    EXPECT_EQ(Dialog().Count(WM_COMMAND, kPlainId, BN_CLICKED), 1);

    // Disabled while held: the press ends with the lost mouse.
    MouseAt(plain, InputEvent::Type::MouseDown, 10, 10);
    // Disabling while held ends the press and the capture; the following mouse-up sends no click.
    plain.EnableWindow(FALSE);
    EXPECT_FALSE(plain.IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    MouseAt(plain, InputEvent::Type::MouseUp, 10, 10);
    EXPECT_EQ(Dialog().Count(WM_COMMAND, kPlainId, BN_CLICKED), 1);
}

// A stock owner-drawn button taken over by SubclassWindow, with no SetCommandTarget call, sends
// its menu choices to the dialog.
TEST_F(DropDownButtonTest, AButtonTakenOverWithoutATargetServesItsParent) {
    CButton stock;
    ASSERT_TRUE(
        stock.Create("Menu", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, 45, 180, 70), &Dialog(), kPlainId));
    CDropDownButton menu;
    ASSERT_TRUE(menu.SubclassWindow(&stock));
    menu.AppendMenuEntry(IDM_HELP, "Help");
    driver_->LoadScriptText("menu 116\n");
    MouseAt(menu, InputEvent::Type::MouseDown, 10, 10);
    EXPECT_EQ(Dialog().Count(WM_COMMAND, IDM_HELP, 0), 1);
}

TEST_F(DropDownButtonTest, DisabledButtonIsGreyWithoutOutline) {
    const CRect client = HelpClient();
    // The arrow's apex is the middle of the drop zone.
    const int apexX = (client.right - 19 + client.right - 3) / 2, apexY = client.Height() / 2;
    struct Case {
        BOOL enabled;
        COLORREF corner;
        COLORREF arrow;
    };
    // Enabled shows the black outline corner and a window-text arrow; disabled drops the outline,
    // so the corner is face colour, and greys the arrow.
    const Case cases[] = {{TRUE, RGB(0, 0, 0), GetSysColor(COLOR_WINDOWTEXT)},
                          {FALSE, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_GRAYTEXT)}};
    for (const Case& c : cases) {
        Dialog().help.EnableWindow(c.enabled);
        EXPECT_EQ(PixelOf(Dialog().help, 0, 0), c.corner) << c.enabled;
        EXPECT_EQ(PixelOf(Dialog().help, apexX, apexY), c.arrow) << c.enabled;
        // The diagonal three pixels up and left of the apex is drawn, the pixel just left of the
        // apex is not: the arrow has its shape, not a filled block.
        EXPECT_EQ(PixelOf(Dialog().help, apexX - 3, apexY - 3), c.arrow) << c.enabled;
        EXPECT_NE(PixelOf(Dialog().help, apexX - 1, apexY), c.arrow) << c.enabled;
    }
}

TEST_F(DropDownButtonTest, FaceBitmapIsTransparentAndAMissingOneLeavesNoImage) {
    CDropDownButton& help = Dialog().help;
    // 14 x 16 is the size of IDB_HELP as loaded.
    EXPECT_EQ(help.GetFaceSize().cx, 14);
    EXPECT_EQ(help.GetFaceSize().cy, 16);
    EXPECT_FALSE(Shows(help, RGB(255, 0, 255)));
    help.EnableWindow(FALSE);
    EXPECT_FALSE(Shows(help, RGB(255, 0, 255)));
    help.EnableWindow(TRUE);

    // An unknown resource id returns 1 and clears the face size to 0 x 0; the paint after it must
    // still succeed.
    EXPECT_EQ(help.SetFaceBitmap(4242, RGB(255, 0, 255)), 1);
    EXPECT_EQ(help.GetFaceSize().cx, 0);
    EXPECT_EQ(help.GetFaceSize().cy, 0);
    PixelOf(help, 0, 0);  // paints without an image
}

}  // namespace
