/*
 * Tests the stock tab control: selection by mouse, keyboard and SetCurSel, the parent's
 * notifications and its refusal of a change, item rectangles and AdjustRect, deleting items, and
 * script lookup. MakeTabs builds a fixture dialog with one SysTabControl32 and inserts three tabs,
 * so each test starts with items 0 to 2 and item 0 selected. ClickItem clicks the centre of an
 * item's rectangle. The notifications received and the code to refuse are held by the
 * RecordingDialog.
 */
#include <gtest/gtest.h>

#include "platform/stock/CTabCtrl.h"
#include "test_controls_fixture.h"

namespace {

class TabTest : public ControlsTest {
protected:
    CTabCtrl* MakeTabs() {
        RecordingDialog* dlg = MakeDialog({DialogItemTemplate{80, "SysTabControl32", "Tab1", 5, 5, 150, 90, 0}});
        if (!dlg) return nullptr;
        auto* tabs = dynamic_cast<CTabCtrl*>(dlg->GetDlgItem(80));
        if (tabs) {
            tabs->InsertItem(0, "General");
            tabs->InsertItem(1, "Advanced");
            tabs->InsertItem(2, "More");
        }
        return tabs;
    }
    // Because it uses ASSERT inside a void helper, a missing rectangle returns only from this
    // helper; the test goes on.
    static void ClickItem(CTabCtrl* tabs, int item) {
        CRect r;
        ASSERT_TRUE(tabs->GetItemRect(item, &r));
        CPoint c = r.CenterPoint();
        ClickAt(tabs, c.x, c.y);
    }
};

TEST_F(TabTest, ClickingATabSelectsItAndNotifiesTheParent) {
    CTabCtrl* tabs = MakeTabs();
    ASSERT_NE(tabs, nullptr);
    RecordingDialog* dlg = dialog_.get();
    EXPECT_EQ(tabs->GetCurSel(), 0);
    ClickItem(tabs, 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    // A click sends TCN_SELCHANGING first and then TCN_SELCHANGE.
    ASSERT_GE(dlg->notifications.size(), 2u);
    EXPECT_EQ(dlg->notifications[0], TCN_SELCHANGING);
    EXPECT_EQ(dlg->notifications[1], TCN_SELCHANGE);

    // Clicking the selected tab again changes nothing.
    dlg->notifications.clear();
    ClickItem(tabs, 1);
    for (UINT code : dlg->notifications) EXPECT_NE(code, TCN_SELCHANGE);

    // The keyboard moves the selection while the control has the focus.
    tabs->SetFocus();
    tabs->SendMessage(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    // At the last tab, VK_RIGHT stays put rather than wrapping to 0.
    tabs->SendMessage(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(tabs->GetCurSel(), 2);
}

TEST_F(TabTest, SetCurSelDoesNotNotifyAndRefusalKeepsTheSelection) {
    CTabCtrl* tabs = MakeTabs();
    ASSERT_NE(tabs, nullptr);
    RecordingDialog* dlg = dialog_.get();
    // SetCurSel returns the previous selection, here 0. For an index out of range it returns -1
    // and leaves the selection as it was.
    EXPECT_EQ(tabs->SetCurSel(2), 0);
    EXPECT_EQ(tabs->SetCurSel(7), -1);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_TRUE(dlg->notifications.empty());

    // The dialog refuses TCN_SELCHANGING, so the click leaves tab 2 selected and sends no
    // TCN_SELCHANGE.
    dlg->refuseCode = TCN_SELCHANGING;
    ClickItem(tabs, 0);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    for (UINT code : dlg->notifications) EXPECT_NE(code, TCN_SELCHANGE);
}

TEST_F(TabTest, ItemRectsLineUpAndAdjustRectRoundTrips) {
    CTabCtrl* tabs = MakeTabs();
    ASSERT_NE(tabs, nullptr);
    CRect first, second;
    ASSERT_TRUE(tabs->GetItemRect(0, &first));
    ASSERT_TRUE(tabs->GetItemRect(1, &second));
    EXPECT_EQ(first.right, second.left);
    EXPECT_EQ(first.top, second.top);
    EXPECT_GT(first.Width(), 0);
    EXPECT_FALSE(tabs->GetItemRect(3, &second));

    // AdjustRect(FALSE) shrinks a window rectangle to its display area, and TRUE grows it back, so
    // the pair ends at the starting rectangle.
    CRect window(0, 0, 300, 200), display = window;
    tabs->AdjustRect(FALSE, &display);
    EXPECT_GT(display.top, first.bottom);  // the display area starts below the tabs
    EXPECT_LT(display.Width(), window.Width());
    tabs->AdjustRect(TRUE, &display);
    EXPECT_EQ(display, window);
}

TEST_F(TabTest, DeletingItemsKeepsTheSelectionOnAnExistingItem) {
    CTabCtrl* tabs = MakeTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->SetCurSel(2);
    // Deleting item 0 shifts the selected item from index 2 to 1. Deleting that selected item then
    // leaves index 0.
    EXPECT_TRUE(tabs->DeleteItem(0));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(tabs->DeleteItem(1));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_FALSE(tabs->DeleteItem(5));
    EXPECT_TRUE(tabs->DeleteAllItems());
    EXPECT_EQ(tabs->GetCurSel(), -1);
    // With no items left, HitTest finds no tab at this point.
    TCHITTESTINFO hit{{10, 10}, 0};
    EXPECT_EQ(tabs->HitTest(&hit), -1);
}

TEST_F(TabTest, ScriptLocatesTabsByIndex) {
    CTabCtrl* tabs = MakeTabs();
    ASSERT_NE(tabs, nullptr);
    POINT p{};
    // The point lies inside tab 2. Only the Tab kind with indexes 0 to 2 is located here.
    ASSERT_TRUE(tabs->LocateScriptItem(CWnd::ScriptItem::Tab, 2, p));
    TCHITTESTINFO hit{p, 0};
    EXPECT_EQ(tabs->HitTest(&hit), 2);
    EXPECT_FALSE(tabs->LocateScriptItem(CWnd::ScriptItem::Tab, 3, p));
    EXPECT_FALSE(tabs->LocateScriptItem(CWnd::ScriptItem::MenuCommand, 0, p));
}

}  // namespace
