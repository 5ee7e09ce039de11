/*
 * Tests for the stock list box control. Each test builds a dialog holding one list through
 * MakeList, then drives the list with key, character, mouse and wheel messages. It checks the
 * selection, the top index, the notifications the recording dialog counted, and the pixels
 * painted. ItemPoint reads the current top index, so it has to be called again after any scroll to
 * hit the intended row.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/drawing/SysColors.h"
#include "platform/stock/CListBox.h"
#include "test_controls_fixture.h"

namespace {

// Control id of the list in every dialog, and the id the notification counts filter on.
constexpr int kList = 40;

class ListBoxTest : public ControlsTest {
protected:
    // A list of `count` items "item 0".."item N-1" about ten rows high.
    CListBox* MakeList(int count, DWORD style = LBS_NOTIFY) {
        CListBox::RegisterWindowClass();
        RecordingDialog* dialog =
            MakeDialog({DialogItemTemplate{kList, "ListBox", "", 5, 5, 120, 100, WS_BORDER | WS_TABSTOP | style}});
        if (!dialog) return nullptr;
        auto* list = dynamic_cast<CListBox*>(dialog->GetDlgItem(kList));
        for (int i = 0; i < count; ++i) list->AddString(("item " + std::to_string(i)).c_str());
        list->SetFocus();
        // Counting starts from zero here, so adding items and giving focus never shows up in a
        // test's notification count.
        dialog->commands.clear();
        return list;
    }
    // lParam 1 is a repeat count of one key press.
    static void Key(CWnd* wnd, UINT key) { wnd->SendMessage(WM_KEYDOWN, key, 1); }
    // The client point of item `index` of the list as it is scrolled now.
    static CPoint ItemPoint(CListBox* list, int index) {
        const int height = list->GetItemHeight();
        // For example, with an item height of 16 and a top index of 2, item 3 maps to y = 2 + 16 +
        // 8 = 26, the middle of its row.
        return CPoint(10, 2 + (index - list->GetTopIndex()) * height + height / 2);
    }
};

TEST_F(ListBoxTest, KeysMoveTheSelectionWithinTheItemsAndNotifyOnlyChanges) {
    CListBox* list = MakeList(50);
    ASSERT_NE(list, nullptr);
    // PageDown and PageUp move by one less than the visible rows, so page is the index reached
    // from 0.
    const int page = list->VisibleRows() - 1;
    ASSERT_GT(page, 2);
    struct Step {
        UINT key;
        int selected;
    };
    // The first Down with nothing selected selects item 0. Up at 0 and Down at 49 leave the
    // selection where it is.
    const Step steps[] = {
        {VK_DOWN, 0},  {VK_DOWN, 1},          {VK_UP, 0},   {VK_UP, 0},   {VK_NEXT, page}, {VK_END, 49},
        {VK_DOWN, 49}, {VK_PRIOR, 49 - page}, {VK_HOME, 0}, {VK_END, 49},
    };
    int changes = 0, previous = -1;
    for (const Step& s : steps) {
        Key(list, s.key);
        EXPECT_EQ(list->GetCurSel(), s.selected) << "key " << s.key;
        // Only steps that move the selection count, so 8 of these 10 steps should each send one
        // LBN_SELCHANGE.
        changes += s.selected != previous;
        previous = s.selected;
        // The selection is always in view.
        EXPECT_GE(s.selected, list->GetTopIndex());
        EXPECT_LT(s.selected, list->GetTopIndex() + list->VisibleRows());
    }
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_SELCHANGE), changes);
    // After the final End the last item sits on the bottom row.
    EXPECT_EQ(list->GetTopIndex(), 50 - list->VisibleRows());
}

TEST_F(ListBoxTest, TypedLetterFindsTheNextItemStartingWithIt) {
    CListBox* list = MakeList(0);
    for (const char* text : {"apple", "Banana", "berry", "cherry"}) list->AddString(text);
    // Matching ignores case, goes on past the current item, and wraps from "berry" back to
    // "Banana".
    for (int expected : {1, 2, 1}) {
        list->SendMessage(WM_CHAR, 'b');
        EXPECT_EQ(list->GetCurSel(), expected);
    }
    // A letter that starts no item leaves the selection unchanged.
    list->SendMessage(WM_CHAR, 'z');
    EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(ListBoxTest, LettersTypedTogetherFindTheItemStartingWithThemAll) {
    // The clock stands still here: every letter follows the last at once.
    CListBox* list = MakeList(0);
    for (const char* text : {"report", "resume", "Readme", "rest"}) list->AddString(text);
    struct Step {
        const char* typed;
        int selected;
    };
    const Step steps[] = {
        {"re", 0},  // "r" finds the first, "e" still fits it
        {"s", 1},   // "res" goes on to the next that fits
        {"t", 3},   // "rest", past "Readme"
        {"x", 3},   // nothing starts with "restx": the selection stays
    };
    for (const Step& s : steps) {
        // Characters are sent one by one, so each one extends the prefix typed so far.
        for (const char* c = s.typed; *c; ++c) list->SendMessage(WM_CHAR, WPARAM(*c));
        EXPECT_EQ(list->GetCurSel(), s.selected) << s.typed;
    }
}

TEST_F(ListBoxTest, TabStopsShowColumnsEachCutAtTheNext) {
    CListBox* list = MakeList(0);
    list->AddString("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\tWWWW");
    const int stop = 60;
    // The stop is compared with pixel x positions below, so it is treated here as a pixel offset.
    list->SetTabStops({stop});
    const int y = ItemPoint(list, 0).y;
    // Counts the pixels on the item's middle row, between from and to, that differ from the window
    // background.
    auto inked = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) count += PixelOf(list, x, y) != GetSysColor(COLOR_WINDOW);
        return count;
    };
    // The long first part ends with an ellipsis before the stop; the second
    // begins right after it.
    EXPECT_GT(inked(4, stop - 6), 0);
    // A blank band around the stop shows that the first column was cut short and the second has
    // not started yet.
    EXPECT_EQ(inked(stop - 2, stop + 2), 0);
    EXPECT_GT(inked(stop + 2, stop + 12), 0);
}

TEST_F(ListBoxTest, ClicksSelectAndDoubleClicksNotify) {
    CListBox* list = MakeList(5);
    ClickAt(list, ItemPoint(list, 3).x, ItemPoint(list, 3).y);
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_SELCHANGE), 1);
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_DBLCLK), 0);
    // Reported as a double click, or as a second press in time.
    list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(ItemPoint(list, 3).x, ItemPoint(list, 3).y));
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_DBLCLK), 1);
    ClickAt(list, ItemPoint(list, 1).x, ItemPoint(list, 1).y);
    ClickAt(list, ItemPoint(list, 1).x, ItemPoint(list, 1).y);
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_DBLCLK), 2);
    // A third press is a single click again; a press below the items nothing.
    ClickAt(list, ItemPoint(list, 1).x, ItemPoint(list, 1).y);
    EXPECT_EQ(dialog_->CountCommands(kList, LBN_DBLCLK), 2);
    // The row of item 8 is below the five items, so the click leaves item 1 selected.
    ClickAt(list, 10, ItemPoint(list, 8).y);
    EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(ListBoxTest, WithoutNotifyStyleTheParentHearsNothing) {
    // Style 0 leaves out LBS_NOTIFY.
    CListBox* list = MakeList(5, 0);
    Key(list, VK_DOWN);
    ClickAt(list, ItemPoint(list, 2).x, ItemPoint(list, 2).y);
    ClickAt(list, ItemPoint(list, 2).x, ItemPoint(list, 2).y);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_TRUE(dialog_->commands.empty());
}

TEST_F(ListBoxTest, ScrollBarArrowsTrackAndWheelScroll) {
    CListBox* list = MakeList(40);
    CRect client;
    list->GetClientRect(&client);
    // The arrow clicks use the same 2 plus 8 offsets from the right edge as from the top and
    // bottom.
    const int barX = client.right - 2 - 8;
    const int rows = list->VisibleRows();
    ClickAt(list, barX, client.bottom - 2 - 8);  // down arrow
    EXPECT_EQ(list->GetTopIndex(), 1);
    ClickAt(list, barX, 2 + 8);  // up arrow
    EXPECT_EQ(list->GetTopIndex(), 0);
    ClickAt(list, barX, client.bottom - 2 - 20);  // track below the thumb
    // Clicking the track below the thumb scrolls one page, rows - 1, from the top.
    EXPECT_EQ(list->GetTopIndex(), rows - 1);
    // A delta of -120 is one notch down, put into the 16-bit high word. It scrolls three rows,
    // from rows - 1 to rows + 2.
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(-120) & 0xFFFF), 0);
    EXPECT_EQ(list->GetTopIndex(), rows + 2);
    // Ten notches up would pass the first item, so the top index stops at 0.
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 10 * 120), 0);
    EXPECT_EQ(list->GetTopIndex(), 0);
    // Dragging the thumb to the bottom shows the last items.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 2 + 16 + 2));
    list->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX, client.bottom + 50));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(barX, client.bottom + 50));
    // Dragging far past the bottom stops at the last full page.
    EXPECT_EQ(list->GetTopIndex(), 40 - rows);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);  // scrolling selects nothing
}

TEST_F(ListBoxTest, ItemsDataAndBadIndexes) {
    CListBox* list = MakeList(3);
    // SetItemData returns 0 on success.
    EXPECT_EQ(list->SetItemData(1, 77), 0);
    EXPECT_EQ(list->GetItemData(1), 77u);
    list->SetCurSel(2);
    // DeleteString returns the number of items left. The selection and the item data move down one
    // index along with the items.
    EXPECT_EQ(list->DeleteString(0), 2);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetItemData(0), 77u);
    EXPECT_EQ(list->DeleteString(1), 1);
    // Deleting the selected item leaves nothing selected.
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    std::string text;
    // One item is left, so 1 is just past the end. SetCurSel is tried with 5 instead of -1,
    // because -1 is the index that clears the selection.
    for (int bad : {-1, 1, 1000}) {
        EXPECT_EQ(list->GetText(bad, text), LB_ERR) << bad;
        EXPECT_EQ(list->SetCurSel(bad == -1 ? 5 : bad), LB_ERR) << bad;
        EXPECT_EQ(list->SetItemData(bad, 1), LB_ERR) << bad;
        EXPECT_EQ(list->DeleteString(bad), LB_ERR) << bad;
    }
    // On an empty list neither keys nor letters select anything.
    list->ResetContent();
    Key(list, VK_DOWN);
    list->SendMessage(WM_CHAR, 'i');
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    EXPECT_EQ(list->SendMessage(LB_GETCOUNT), 0);
}

TEST_F(ListBoxTest, SelectedRowIsPaintedInTheHighlightWhileFocused) {
    CListBox* list = MakeList(5);
    list->SetCurSel(1);
    const CPoint inRow(list->GetItemHeight() > 0 ? 60 : 0, ItemPoint(list, 1).y);
    EXPECT_EQ(PixelOf(list, inRow.x, inRow.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelOf(list, inRow.x, ItemPoint(list, 3).y), GetSysColor(COLOR_WINDOW));
    // Once focus leaves the list, the selected row is painted in the button face colour instead of
    // the highlight.
    dialog_->SetFocus();
    EXPECT_EQ(PixelOf(list, inRow.x, inRow.y), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
