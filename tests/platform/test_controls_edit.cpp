/*
 * Exercises the single-line edit control through window messages: typed keys, mouse selection,
 * horizontal scrolling, change notifications, read-only and password styles, SetSel's argument
 * rules and disabled painting. Each test gets a focused edit with ID 70 from MakeEdit. It then
 * drives the edit with Press, which turns a key script into WM_KEYDOWN, WM_KEYUP and WM_CHAR
 * messages. Text and selection are read back with GetWindowText, GetSel and GetCaretIndex, and
 * notifications come from the dialog's command record. TearDown clears keyboard modifiers before
 * the base teardown, so a Shift left down by one script cannot reach the next test.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/drawing/SysColors.h"
#include "platform/stock/CEdit.h"
#include "platform/window/Clipboard.h"
#include "platform/window/KeyboardState.h"
#include "test_controls_fixture.h"

namespace {

class EditTest : public ControlsTest {
protected:
    // Returns null if the dialog fails or item 70 is not a CEdit. Focus is set so that later keys
    // and clicks act on the edit. The style is ORed onto border and tab stop, so 0 means no
    // ES_AUTOHSCROLL.
    CEdit* MakeEdit(DWORD style = ES_AUTOHSCROLL, int cx = 80) {
        RecordingDialog* dlg =
            MakeDialog({DialogItemTemplate{70, "Edit", "", 5, 5, cx, 12, WS_BORDER | WS_TABSTOP | style}});
        if (!dlg) return nullptr;
        auto* edit = dynamic_cast<CEdit*>(dlg->GetDlgItem(70));
        if (edit) edit->SetFocus();
        return edit;
    }

    // Keys in a small language: plain characters are typed; '<' '>' arrows,
    // 'H' Home, 'E' End, 'B' Backspace, 'D' Delete, '[' and ']' press and
    // release Shift, '^' Ctrl+A, 'C' 'X' 'V' Ctrl+C, Ctrl+X, Ctrl+V.
    static void Press(CWnd* edit, const std::string& keys) {
        for (char k : keys) {
            switch (k) {
                case '<': edit->SendMessage(WM_KEYDOWN, VK_LEFT); break;
                case '>': edit->SendMessage(WM_KEYDOWN, VK_RIGHT); break;
                case 'H': edit->SendMessage(WM_KEYDOWN, VK_HOME); break;
                case 'E': edit->SendMessage(WM_KEYDOWN, VK_END); break;
                case 'D': edit->SendMessage(WM_KEYDOWN, VK_DELETE); break;
                // Backspace goes as a character message, as do the control-key shortcuts below.
                // Arrows, Home, End and Delete go as key-downs.
                case 'B': edit->SendMessage(WM_CHAR, VK_BACK); break;
                // Shift is held only between '[' and ']', so a script such as '[>>]' extends the
                // selection by two.
                case '[': edit->SendMessage(WM_KEYDOWN, VK_SHIFT); break;
                case ']': edit->SendMessage(WM_KEYUP, VK_SHIFT); break;
                case '^': edit->SendMessage(WM_CHAR, 0x01); break;
                case 'C': edit->SendMessage(WM_CHAR, 0x03); break;
                case 'X': edit->SendMessage(WM_CHAR, 0x18); break;
                case 'V': edit->SendMessage(WM_CHAR, 0x16); break;
                // Casting through unsigned char keeps bytes above 0x7F from sign-extending into a
                // huge WPARAM.
                default: edit->SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(k))); break;
            }
        }
    }
    void TearDown() override {
        KeyboardState::SetModifiers(0);
        ControlsTest::TearDown();
    }
};

// One table row: starting text, key script, expected text, and expected selection start and end.
struct EditCase {
    const char* start;
    const char* keys;
    const char* text;
    int selStart, selEnd;
};

class EditKeys : public EditTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, GiveTextAndSelection) {
    const EditCase& c = GetParam();
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(c.start);
    Press(edit, c.keys);
    EXPECT_EQ(edit->GetWindowText(), c.text) << "keys " << c.keys;
    int s = -1, e = -1;
    edit->GetSel(s, e);
    EXPECT_EQ(s, c.selStart) << "keys " << c.keys;
    EXPECT_EQ(e, c.selEnd) << "keys " << c.keys;
}

// Worked rows: 'H>>[>>]' goes Home, right to 2, then Shift-right twice, selecting 2..4. 'E[<<]<'
// selects 4..6, and the plain Left collapses it to 4. 'H>D>B' deletes 'b', moves to 2 and
// backspaces over 'c', leaving adef with the caret at 1. 'H[>>]CEV' copies ab and pastes it at the
// end, putting the caret at 8.
INSTANTIATE_TEST_SUITE_P(
    Table, EditKeys,
    ::testing::Values(EditCase{"", "hello", "hello", 5, 5}, EditCase{"abc", "Exy", "abcxy", 5, 5},
                      EditCase{"abc", "HB", "abc", 0, 0}, EditCase{"abcdef", "H>>[>>]", "abcdef", 2, 4},
                      EditCase{"abcdef", "H>>[>>]B", "abef", 2, 2}, EditCase{"abcdef", "H>>[>>]D", "abef", 2, 2},
                      EditCase{"abcdef", "H>>[>>]Z", "abZef", 3, 3}, EditCase{"abcdef", "E[HH]", "abcdef", 0, 6},
                      EditCase{"abcdef", "E[<<]<", "abcdef", 4, 4}, EditCase{"abcdef", "^Q", "Q", 1, 1},
                      EditCase{"abcdef", "H>D>B", "adef", 1, 1}, EditCase{"abcdef", "H[>>]CEV", "abcdefab", 8, 8},
                      EditCase{"abcdef", "H[>>]XEV", "cdefab", 6, 6}, EditCase{"abcdef", "^XV", "abcdef", 6, 6}));

// Ten narrow i's keep x=200 beyond the end of the text, so that point maps to position 10 and x=1
// maps to 0.
TEST_F(EditTest, ClickPlacesTheCaretAndShiftClickSelects) {
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("iiiiiiiiii");
    edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 5));
    EXPECT_EQ(edit->GetCaretIndex(), 0);
    edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(200, 5));
    edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    int s = -1, e = -1;
    edit->GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 10);
    // Dragging back selects from the press point.
    edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 5));
    edit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 5));
    edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 5));
    edit->GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 10);
    EXPECT_EQ(edit->GetCaretIndex(), 0);
}

// Sixty w's cannot fit in an edit 40 wide. With ES_AUTOHSCROLL all are kept and the view scrolls;
// without it only part is kept and the offset stays 0.
TEST_F(EditTest, LongTextScrollsWithAutoHScrollAndIsRefusedWithout) {
    CEdit* scrolling = MakeEdit(ES_AUTOHSCROLL, 40);
    ASSERT_NE(scrolling, nullptr);
    std::string typed(60, 'w');
    Press(scrolling, typed);
    EXPECT_EQ(scrolling->GetWindowText(), typed);
    EXPECT_GT(scrolling->GetScrollOffset(), 0);
    Press(scrolling, "H");
    EXPECT_EQ(scrolling->GetScrollOffset(), 0);
    // Restarting the fixture gives a fresh dialog for the second edit.
    TearDown();
    SetUp();

    CEdit* fixed = MakeEdit(0, 40);
    ASSERT_NE(fixed, nullptr);
    Press(fixed, typed);
    std::string kept = fixed->GetWindowText();
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_GT(kept.size(), 0u);
    EXPECT_EQ(fixed->GetScrollOffset(), 0);
}

TEST_F(EditTest, TellsTheParentOfUserChangesOnly) {
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    RecordingDialog* dlg = dialog_.get();
    Press(edit, "ab");
    // Each typed character sends one EN_CHANGE, so two characters give two.
    EXPECT_EQ(dlg->CountCommands(70, EN_CHANGE), 2);
    Press(edit, "<H");  // moving the caret changes nothing
    EXPECT_EQ(dlg->CountCommands(70, EN_CHANGE), 2);
}

TEST_F(EditTest, SetWindowTextResetsCaretAndReadOnlyRefusesTyping) {
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    Press(edit, "typed");
    edit->SetWindowText("replaced");
    // Replacing the text from code moves the caret back to 0.
    EXPECT_EQ(edit->GetCaretIndex(), 0);
    edit->SetReadOnly(TRUE);
    // Read-only refuses both typed characters and Backspace.
    Press(edit, "xB");
    EXPECT_EQ(edit->GetWindowText(), "replaced");
}

TEST_F(EditTest, PasswordsNeverReachTheClipboard) {
    CEdit* edit = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD);
    ASSERT_NE(edit, nullptr);
    Clipboard::SetText("before");
    edit->SetWindowText("secret");
    // In the key script, '^C^X' is select all, copy, select all, cut. The clipboard keeps its
    // earlier text, and the cut removes nothing.
    Press(edit, "^C^X");
    EXPECT_EQ(Clipboard::GetText(), "before");
    EXPECT_EQ(edit->GetWindowText(), "secret");
}

TEST_F(EditTest, SetSelFollowsTheClassicRules) {
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("abcdef");
    struct SelCase {
        int start, end, wantStart, wantEnd;
    };
    // Rows give start, end, expected start and expected end. (0,-1) selects all 6 characters, a
    // reversed (4,2) comes back as 2..4, an end of 99 clamps to 6, and a start of -1 leaves an
    // empty selection at the end, 6..6.
    const SelCase cases[] = {{0, -1, 0, 6}, {4, 2, 2, 4}, {1, 99, 1, 6}, {-1, 0, 6, 6}};
    for (const SelCase& c : cases) {
        edit->SetSel(c.start, c.end);
        int s = -1, e = -1;
        edit->GetSel(s, e);
        EXPECT_EQ(s, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.start << "," << c.end;
    }
}

TEST_F(EditTest, DisabledEditHasAGreyBackgroundAndGreyText) {
    CEdit* edit = MakeEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("HHHH");
    // Pixel (4,3) samples the background: window colour when enabled, button face when disabled.
    EXPECT_EQ(PixelOf(edit, 4, 3), GetSysColor(COLOR_WINDOW));
    edit->EnableWindow(FALSE);
    EXPECT_EQ(PixelOf(edit, 4, 3), GetSysColor(COLOR_BTNFACE));
    bool greyInk = false, blackInk = false;
    // Over a block covering the text, disabled ink must exactly match the grey text colour
    // somewhere, and no pixel may be near black.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 40; ++x) {
            COLORREF c = PixelOf(edit, x, y);
            greyInk |= c == GetSysColor(COLOR_GRAYTEXT);
            blackInk |= GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
        }
    EXPECT_TRUE(greyInk);
    EXPECT_FALSE(blackInk);
}

}  // namespace
