/*
 * Checks that a text script can type into, click and switch tabs on stock controls of a modal
 * dialog. ScriptedDialog adds two tabs once its controls exist, and in OnOK copies the edit text,
 * the check box state and the tab selection into its fields before the base class ends the dialog.
 * The test loads the script before DoModal, then checks DoModal's result and those fields.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/stock/CTabCtrl.h"
#include "test_controls_fixture.h"

namespace {

// A modal dialog that keeps what its controls hold when it closes with OK.
class ScriptedDialog : public CDialog {
public:
    std::string editText;
    UINT checked = 0;
    int tab = -1;
    int clicks = 0;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The base OnInitDialog has built the controls from the template, so the tab item with id
        // 80 can be found and filled here.
        if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(80))) {
            tabs->InsertItem(0, "General");
            tabs->InsertItem(1, "Advanced");
        }
        return TRUE;
    }
    void OnOK() override {
        // Read before CDialog::OnOK ends the dialog, while the controls still hold what the script
        // left.
        GetDlgItemText(70, editText);
        checked = IsDlgButtonChecked(31);
        if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(80))) tab = tabs->GetCurSel();
        CDialog::OnOK();
    }
};

class ScriptTest : public ControlsTest {};

TEST_F(ScriptTest, ClickTypeAndTabWorkOnTheStockControls) {
    DialogTemplate t{
        0,
        "Scripted",
        WS_POPUP | WS_CAPTION | DS_SETFONT,
        0,
        10,
        10,
        220,
        140,
        "MS Sans Serif",
        8,
        {
            DialogItemTemplate{70, "Edit", "old text", 5, 5, 100, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            DialogItemTemplate{31, "Button", "Check", 5, 22, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
            DialogItemTemplate{80, "SysTabControl32", "", 110, 5, 100, 80, 0},
            DialogItemTemplate{IDOK, "Button", "OK", 5, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        }};
    ScriptedDialog dlg;
    dlg.InitModalIndirect(&t);
    // Its last step clicks id 1, which is IDOK, so DoModal returns IDOK through OnOK. The step
    // "tab 1" selects the second tab, "Advanced".
    driver_->LoadScriptText("type 70 typed, replacing\nclick 31\ntab 1\nclick 1\n");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.editText, "typed, replacing");
    EXPECT_EQ(dlg.checked, BST_CHECKED);
    EXPECT_EQ(dlg.tab, 1);
}

}  // namespace
