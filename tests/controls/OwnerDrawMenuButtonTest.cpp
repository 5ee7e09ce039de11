// The owner-drawn menu an icon button carries: the converter window's
// buttons, which hold no menu, leave every menu request to the ordinary
// handling; a button with a loaded menu opens it below itself and answers
// the menu's measuring and mnemonic requests. Snapshots of both looks are
// written to the working directory for a look by eye.

#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "controls/COwnerDrawMenu.h"
#include "platform/menu/MenuTemplate.h"
#include "platform/system/SystemInfo.h"

namespace {

// kMenuButtonId is the dialog item added by the fixture, and kMenuResource is the menu resource
// number registered in SetUp. The rest are the commands of the menu items.
enum : UINT {
    kMenuButtonId = 1060,
    kMenuResource = 3101,
    kPrevious = 2101,
    kNext = 2102,
    kConvert = 2103,
    kGrid = 2104,
    kClose = 2105,
    kAbout = 2106,
    kContents = 2107,
};

const std::vector<unsigned char>& MenuBytes() {
    // Built once and kept for the program's life, so its bytes stay in place while the resource
    // table refers to them. The separator is item 3 and the Help popup is item 6.
    static const std::vector<unsigned char> bytes = MenuTemplate::Build({
        {0, kPrevious, L"&Previous Page\tPgUp", {}},
        {MF_CHECKED, kNext, L"&Next Page\tPgDn", {}},
        {0, kConvert, L"&Convert\tCtrl+Enter", {}},
        {0, 0, L"", {}},
        {MF_CHECKED, kGrid, L"Show &Grid", {}},
        {MF_GRAYED, kClose, L"C&lose Document", {}},
        {MF_POPUP, 0, L"&Help", {{0, kAbout, L"&About", {}}, {0, kContents, L"C&ontents\tF1", {}}}},
    });
    return bytes;
}

// An icon button that notes where its menu showed and what it measured.
class RecordingIconButton : public CIconButton {
public:
    // Field popupRect is the screen rectangle of the popup window that was visible during the
    // button's last WM_DRAWITEM. Field measured holds a copy of each measuring request after the
    // button answered it.
    CRect popupRect;
    std::vector<MEASUREITEMSTRUCT> measured;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The base class runs first, so the recorded measuring request carries the sizes the
        // button's menu filled in.
        const LRESULT result = CIconButton::WindowProc(message, wParam, lParam);
        if (message == WM_MEASUREITEM) measured.push_back(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        // While an item is being drawn the menu is open, so the visible popup top-level window
        // shows where it opened.
        if (message == WM_DRAWITEM)
            for (CWnd* top : WindowManager::Instance().VisibleTopLevels())
                if (dynamic_cast<PopupMenuWindow*>(top)) top->GetWindowRect(&popupRect);
        return result;
    }
};

class OwnerDrawMenuButtonTest : public ControlsTest {
protected:
    OwnerDrawMenuButtonTest() {
        // Added in the constructor, which runs before SetUp, so the item is there when
        // SubclassDlgItem looks it up.
        template_.items.push_back(Item(kMenuButtonId, "Button", "Menu", 6, 26, 40, 14, BS_PUSHBUTTON | WS_TABSTOP));
    }
    void SetUp() override {
        ControlsTest::SetUp();
        ResourceTable::Instance().Add(RT_MENU, kMenuResource, MenuBytes().data(), MenuBytes().size());
        // Shared images are class-wide, so they are added only when a command has none yet.
        // kPrevious gets the previous-page icon, while kNext and kClose get the next-page icon.
        for (UINT id : {kPrevious, kNext, kClose})
            if (COwnerDrawMenu::SharedImageIndex(id) < 0)
                COwnerDrawMenu::AddSharedImage(id == kPrevious ? IDI_PREVIOUS_PAGE : IDI_NEXT_PAGE, id);
        if (COwnerDrawMenu::SharedImageIndex(kConvert) < 0)
            COwnerDrawMenu::AddSharedImage(IDB_CONVERT, kConvert, RGB(255, 255, 255));
        if (COwnerDrawMenu::SharedImageIndex(kAbout) < 0)
            COwnerDrawMenu::AddSharedImage(IDB_HELP, kAbout, RGB(255, 0, 255));
        ASSERT_TRUE(button_.SubclassDlgItem(kMenuButtonId, &Dialog()));
    }
    void TearDown() override {
        // The default report is restored and read back before the menu resource goes, so later
        // tests see the default look.
        SystemInfo::ResetReport();
        COwnerDrawMenu::ReadSystemReport();
        ResourceTable::Instance().Remove(RT_MENU, kMenuResource);
        ControlsTest::TearDown();
    }
    void UseXpLook() {
        SystemInfo::Report report;
        report.version = SystemInfo::Version{true, SystemInfo::Family::NT, 5, 1};
        // An NT 5.1 report with the Luna theme file. ReadSystemReport must follow SetReport for
        // the menu to take the look up.
        report.themeFile = "C:\\WINDOWS\\Resources\\Themes\\Luna.theme";
        SystemInfo::SetReport(report);
        COwnerDrawMenu::ReadSystemReport();
    }
    // Clicks the button with a script ready for the menu it opens.
    void ClickWithScript(const std::string& script) {
        // The script is loaded before the click, because the menu opens and runs it while the
        // click is handled. PumpPending then delivers the messages posted on the way.
        driver_->LoadScriptText(script);
        ClickAt(button_, 5, 5);
        WindowManager::Instance().PumpPending();
    }

    RecordingIconButton button_;
};

TEST_F(OwnerDrawMenuButtonTest, ConverterButtonsLeaveMenuRequestsToTheOrdinaryHandling) {
    ControlsDialog& dlg = Dialog();
    CMenu foreign;
    foreign.CreatePopupMenu();
    foreign.AppendMenu(MF_STRING, 1, "&Foreign");
    // A static variable gives the requests a stable item-data pointer that no menu record owns.
    static int data;
    for (CIconButton* button : {&dlg.previous, &dlg.next, &dlg.convert}) {
        MEASUREITEMSTRUCT m{};
        m.CtlType = ODT_MENU;
        m.itemID = 1;
        m.itemData = reinterpret_cast<ULONG_PTR>(&data);
        // Each converter button answers FALSE, leaves the sizes at zero, and returns 0 for a
        // mnemonic, even on a menu that does hold an &F item.
        EXPECT_FALSE(button->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
        EXPECT_EQ(m.itemWidth, 0u);
        EXPECT_EQ(m.itemHeight, 0u);
        EXPECT_EQ(
            button->SendMessage(WM_MENUCHAR, MAKEWPARAM('f', MF_POPUP), reinterpret_cast<LPARAM>(foreign.m_hMenu)), 0);
    }
    // A click without a menu is an ordinary click.
    dlg.convert.EnableWindow(TRUE);
    ClickAt(dlg.convert, 5, 5);
    WindowManager::Instance().PumpPending();
    // The convert button sends IDOK, and that is the only event.
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDOK, BN_CLICKED), 1);
    EXPECT_EQ(dlg.events.size(), 1u);
}

TEST_F(OwnerDrawMenuButtonTest, LoadedMenuOpensBelowTheButtonAndItsCommandReachesTheParent) {
    ASSERT_TRUE(button_.GetMenu().LoadMenu(kMenuResource));
    // The script chooses command 2103, kConvert. The button's own BN_CLICKED and the menu command
    // with code 0 both reach the parent.
    ClickWithScript("menu 2103\n");
    ControlsDialog& dlg = Dialog();
    EXPECT_EQ(dlg.Count(WM_COMMAND, kMenuButtonId, BN_CLICKED), 1);
    EXPECT_EQ(dlg.Count(WM_COMMAND, kConvert, 0), 1);

    CRect window;
    button_.GetWindowRect(&window);
    // The popup's top-left corner sits at the button's bottom-left corner.
    EXPECT_EQ(button_.popupRect.left, window.left);
    EXPECT_EQ(button_.popupRect.top, window.bottom);
    // Every item, the separator too, was measured by the button's menu.
    ASSERT_EQ(button_.measured.size(), 7u);
    for (const MEASUREITEMSTRUCT& m : button_.measured) EXPECT_GT(m.itemHeight, 0u);
    // Index 3 is the separator.
    EXPECT_EQ(button_.measured[3].itemHeight, 9u);

    // Dismissed, the menu sends nothing.
    ClickWithScript("key Escape\n");
    EXPECT_EQ(dlg.Count(WM_COMMAND, kMenuButtonId, BN_CLICKED), 2);
    // The events are the two button clicks plus the one command from the first script.
    EXPECT_EQ(dlg.events.size(), 3u);
}

TEST_F(OwnerDrawMenuButtonTest, MnemonicsChooseItemsInTheMenuAndItsSubmenu) {
    ASSERT_TRUE(button_.GetMenu().LoadMenu(kMenuResource));
    ControlsDialog& dlg = Dialog();
    const struct {
        const char* script;
        UINT command;
    } cases[] = {
        {"key N\n", kNext},         {"key g\n", kGrid}, {"key h\nkey o\n", kContents},  // through the Help submenu
        {"key l\nkey Escape\n", 0},                                                     // grayed: not chosen
        {"key x\nkey Escape\n", 0},                                                     // "x" has no ampersand anywhere
    };
    for (const auto& c : cases) {
        dlg.events.clear();
        ClickWithScript(c.script);
        int commands = 0;
        // Counts only the commands that came from menu items, leaving out the button's own click.
        for (const auto& e : dlg.events) commands += e.message == WM_COMMAND && e.id != int(kMenuButtonId);
        EXPECT_EQ(commands, c.command ? 1 : 0) << c.script;
        if (c.command) {
            EXPECT_EQ(dlg.Count(WM_COMMAND, int(c.command), 0), 1) << c.script;
        }
    }
}

class OwnerDrawMenuSnapshotTest : public OwnerDrawMenuButtonTest {
protected:
    // The menu with its first item hovered, then with the Help submenu open.
    void SnapshotBothStates(const std::string& prefix) {
        ASSERT_TRUE(button_.GetMenu().LoadMenu(kMenuResource));
        // Down hovers the first item. End moves to Help, Right opens its submenu and Down hovers
        // its first item. The two Escapes close the submenu and then the menu.
        ClickWithScript("key Down\nsnapshot " + prefix + "-menu.png\nkey End\nkey Right\nkey Down\nsnapshot " + prefix +
                        "-submenu.png\nkey Escape\nkey Escape\n");
        // The log must hold no entry mentioning a script line.
        EXPECT_EQ(log_.str().find("script line"), std::string::npos) << log_.str();
        // Both snapshot files must exist in the working directory afterwards.
        for (const char* state : {"-menu.png", "-submenu.png"})
            EXPECT_TRUE(std::ifstream(prefix + state).good()) << prefix << state;
    }
};

TEST_F(OwnerDrawMenuSnapshotTest, ClassicLook) { SnapshotBothStates("owner-drawn-classic"); }

TEST_F(OwnerDrawMenuSnapshotTest, XpLook) {
    // TearDown restores the default look after this test.
    UseXpLook();
    SnapshotBothStates("owner-drawn-xp");
}

}  // namespace
