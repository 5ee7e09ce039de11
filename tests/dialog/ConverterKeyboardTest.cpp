// The converter window by keyboard alone: Tab and Shift+Tab reach the shown
// page's controls (its radio groups through their checked button) as well as
// the window's own buttons, and the arrows move within a radio group.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/test_win_fixture.h"
#include "TempFolder.h"
#include "dialog/CPDFtoDWG3Dlg.h"
#include "platform/stock/CTabCtrl.h"
#include "resources/ConverterResources.h"
#include "resources/ResourceIds.h"

namespace {

int FocusId() { return CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0; }

class ConverterKeyboardTest : public WinTest {
protected:
    TempFolder folder;
    std::unique_ptr<CPDFtoDWG3Dlg> converter;

    void SetUp() override {
        WinTest::SetUp();
        ConverterResources::Register();
        converter = std::make_unique<CPDFtoDWG3Dlg>(nullptr, folder.File("ImageSet.dat"));
        ASSERT_TRUE(converter->Create(IDD_CONVERTER, nullptr));
        converter->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        converter->DestroyWindow();
        WinTest::TearDown();
    }

    CWnd& Control(int id) {
        CWnd* control = converter->FindDescendant(id);
        EXPECT_NE(control, nullptr) << id;
        return control ? *control : *converter;
    }

    // The focus after each of `count` presses of Tab (or Shift+Tab), from Exit.
    std::vector<int> Cycle(size_t count, bool backwards = false) {
        converter->GotoDlgCtrl(&Control(IDCANCEL));
        std::vector<int> order;
        for (size_t i = 0; i < count; ++i) {
            Press(VK_TAB, backwards ? MK_SHIFT : 0, '\t');
            order.push_back(FocusId());
        }
        return order;
    }

    void ClickTab(int index) {
        auto& tabs = static_cast<CTabCtrl&>(Control(IDC_TAB));
        CRect item;
        tabs.GetItemRect(index, &item);
        CPoint point = item.CenterPoint();
        tabs.ClientToScreen(&point);
        converter->ScreenToClient(&point);
        Mouse(converter.get(), InputEvent::Type::MouseDown, point.x, point.y);
        Mouse(converter.get(), InputEvent::Type::MouseUp, point.x, point.y);
    }
};

// The pages are created with the window, before the controls of its
// template, so their controls come first; the focus starts in the path edit.
TEST_F(ConverterKeyboardTest, TabReachesTheShownPageAndTheWindowsButtons) {
    EXPECT_EQ(FocusId(), IDC_PDF_PATH) << "a path can be typed at once";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<int> order;  // from Exit, once round
    };
    const Case cases[] = {
        {"fresh window", [] {}, {IDOK, IDC_HELP_BUTTON, IDC_PDF_PATH, IDC_BROWSE, IDC_ALL_PAGES, IDCANCEL}},
        {"page list chosen: its edit follows the checked radio button",
         [this] { Control(IDC_PAGES).SendMessage(BM_CLICK); },
         {IDOK, IDC_HELP_BUTTON, IDC_PDF_PATH, IDC_BROWSE, IDC_PAGES, IDC_PAGE_RANGE, IDCANCEL}},
        {"steps enabled by a document of several pages",
         [this] {
             Control(IDC_PREVIOUS_PAGE).EnableWindow(TRUE);
             Control(IDC_NEXT_PAGE).EnableWindow(TRUE);
         },
         {IDOK, IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_HELP_BUTTON, IDC_PDF_PATH, IDC_BROWSE, IDC_PAGES, IDC_PAGE_RANGE,
          IDCANCEL}},
        {"Advanced tab",
         [this] { ClickTab(1); },
         {IDOK, IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_HELP_BUTTON, IDC_SCALE, IDC_SCALE_TO_FIT, IDC_SOLID,
          IDC_KEEP_WIDTH, IDCANCEL}},
        {"General tab again",
         [this] { ClickTab(0); },
         {IDOK, IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_HELP_BUTTON, IDC_PDF_PATH, IDC_BROWSE, IDC_PAGES, IDC_PAGE_RANGE,
          IDCANCEL}},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Cycle(c.order.size()), c.order) << c.name;
    }
}

TEST_F(ConverterKeyboardTest, ShiftTabGoesBack) {
    EXPECT_EQ(Cycle(6, true),
              (std::vector<int>{IDC_ALL_PAGES, IDC_BROWSE, IDC_PDF_PATH, IDC_HELP_BUTTON, IDOK, IDCANCEL}));
}

// Left and Right choose within a radio group (Up and Down step the pages),
// and the group's tab stop moves with the check.
TEST_F(ConverterKeyboardTest, ArrowsChooseWithinARadioGroup) {
    converter->GotoDlgCtrl(&Control(IDC_ALL_PAGES));
    Press(VK_RIGHT);
    EXPECT_EQ(FocusId(), IDC_CURRENT_PAGE);
    EXPECT_EQ(Control(IDC_CURRENT_PAGE).SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Control(IDC_ALL_PAGES).SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Cycle(6),
              (std::vector<int>{IDOK, IDC_HELP_BUTTON, IDC_PDF_PATH, IDC_BROWSE, IDC_CURRENT_PAGE, IDCANCEL}));
}

}  // namespace
