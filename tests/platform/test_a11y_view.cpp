// What a screen reader is told about the stock controls (role, name, states,
// relations, items), what its actions and edits do to them, how text and its
// offsets go to the bus, and which events a listener's registration wants.
// No bus is needed: these are the answers the provider sends.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/accessibility/AccessibleObjects.h"
#include "platform/accessibility/AccessibleView.h"
#include "platform/accessibility/AtspiEvents.h"
#include "platform/accessibility/AtspiVocabulary.h"
#include "platform/accessibility/BusConnection.h"
#include "platform/accessibility/BusText.h"
#include "platform/stock/CEdit.h"
#include "platform/stock/CTabCtrl.h"
#include "test_controls_fixture.h"

namespace {

// Builds a dialog of stock controls through the controls fixture and checks, with no bus, what
// AccessibleView reports for each control and tab item: role, name, sorted state names, relations,
// children, parent, selection and caret. It also drives the controls' accessible actions and text
// edits, then checks the window text and the commands and notifications the dialog records.
// BusText's mapping between byte positions and character offsets is tested case by case. So is how
// AtspiEvents matches each client's registered event names against emitted ones. StateNames turns
// a state bit mask into the comma-joined string that the rows compare against.
constexpr DWORD kTabStop = WS_TABSTOP;

// Each of the 64 bits that is set gets its vocabulary name, or "#n" when StateName returns null.
// The names are sorted and joined, so bits for visible and enabled give "enabled,visible", and 0
// gives "".
std::string StateNames(uint64_t states) {
    std::vector<std::string> names;
    for (uint32_t state = 0; state < 64; ++state)
        if (states & (uint64_t(1) << state)) {
            const char* name = AtspiVocabulary::StateName(state);
            names.push_back(name ? name : "#" + std::to_string(state));
        }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

class AccessibleViewTest : public ControlsTest {
protected:
    // Controls are placed so that names can come from neighbours: a label before edit 10, and
    // radio 11 before edit 12. Button 14 has no text and follows a check box, Cancel is disabled,
    // edit 15 is read-only, and 17 is a tab control whose items the tests insert.
    RecordingDialog* MakeForm() {
        return MakeDialog({
            {IDC_STATIC, "Static", "&Name:", 5, 5, 40, 8, SS_LEFT},
            {10, "Edit", "", 50, 5, 80, 12, WS_BORDER | kTabStop},
            {11, "Button", "&Pages", 5, 20, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP},
            {12, "Edit", "", 50, 20, 80, 12, WS_BORDER | kTabStop},
            {13, "Button", "Keep widths", 5, 35, 60, 10, BS_AUTOCHECKBOX | kTabStop},
            {14, "Button", "", 70, 35, 15, 15, BS_PUSHBUTTON | kTabStop},
            {IDOK, "Button", "OK", 5, 55, 40, 14, BS_DEFPUSHBUTTON | kTabStop},
            {IDCANCEL, "Button", "Cancel", 50, 55, 40, 14, BS_PUSHBUTTON | kTabStop | WS_DISABLED},
            {15, "Edit", "fixed", 95, 55, 40, 12, WS_BORDER | ES_READONLY},
            {IDC_STATIC, "Static", "", 5, 72, 150, 1, SS_ETCHEDHORZ},
            {IDC_STATIC, "Button", "Options", 5, 75, 150, 20, BS_GROUPBOX},
            {16, "Static", "never shown", 5, 100, 60, 8, SS_LEFT, 0, 0, true},
            {17, "SysTabControl32", "Tab1", 100, 75, 90, 30, 0},
        });
    }
    // Item -1 is the window itself; other values address an item inside the control, such as a tab
    // index.
    static AccessibleView::Info Of(CWnd* wnd, int item = -1) { return AccessibleView::Of(AccessibleNode{wnd, item}); }
};

TEST_F(AccessibleViewTest, ControlsHaveTheRoleNameAndStatesAReaderExpects) {
    RecordingDialog* dialog = MakeForm();
    ASSERT_NE(dialog, nullptr);
    // The "&" of "&General" is dropped from the tab's name, as later checks show.
    static_cast<CTabCtrl*>(dialog->GetDlgItem(17))->InsertItem(0, "&General");
    static_cast<CTabCtrl*>(dialog->GetDlgItem(17))->InsertItem(1, "Advanced");
    static_cast<CTabCtrl*>(dialog->GetDlgItem(17))->SetCurSel(0);
    // A range from 11 to 11 checks the lone radio button 11.
    dialog->CheckRadioButton(11, 11, 11);
    dialog->CheckDlgButton(13, BST_CHECKED);
    // The focus goes to edit 10, so only its row expects "focused".
    dialog->GetDlgItem(10)->SetFocus();
    struct Row {
        int id;
        uint32_t role;
        const char* name;
        const char* states;
    };
    const Row rows[] = {
        // A textless edit is named by the label before it, mnemonic dropped.
        {10, AtspiVocabulary::RoleText,
         "Name:", "editable,enabled,focusable,focused,selectable-text,sensitive,showing,single-line,visible"},
        // ... or by the radio button it belongs to.
        {12, AtspiVocabulary::RoleText, "Pages",
         "editable,enabled,focusable,selectable-text,sensitive,showing,single-line,visible"},
        {11, AtspiVocabulary::RoleRadioButton, "Pages",
         "checkable,checked,enabled,focusable,sensitive,showing,visible"},
        {13, AtspiVocabulary::RoleCheckBox, "Keep widths",
         "checkable,checked,enabled,focusable,sensitive,showing,visible"},
        // A button after a check box takes no name from it.
        {14, AtspiVocabulary::RolePushButton, "", "enabled,focusable,sensitive,showing,visible"},
        {IDOK, AtspiVocabulary::RolePushButton, "OK", "enabled,focusable,is-default,sensitive,showing,visible"},
        {IDCANCEL, AtspiVocabulary::RolePushButton, "Cancel", "focusable,showing,visible"},
        {15, AtspiVocabulary::RoleText, "", "enabled,focusable,selectable-text,sensitive,showing,single-line,visible"},
        {16, AtspiVocabulary::RoleLabel, "never shown", "enabled,sensitive"},
        // A label that is never shown names nothing.
        {17, AtspiVocabulary::RolePageTabList, "", "enabled,focusable,sensitive,showing,visible"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const AccessibleView::Info info = Of(dialog->GetDlgItem(row.id));
        EXPECT_EQ(info.role, row.role);
        EXPECT_EQ(info.name, row.name);
        EXPECT_EQ(StateNames(info.states), row.states);
    }
    const AccessibleView::Info window = Of(dialog);
    EXPECT_EQ(window.role, AtspiVocabulary::RoleDialog);
    // The dialog is a dialog by role and is named by its caption.
    EXPECT_EQ(window.name, "Test");

    // The separator and the group box, which have no id.
    std::vector<uint32_t> roles;
    // GetChildren also returns the controls without ids, which are then found by role instead.
    for (CWnd* child : dialog->GetChildren()) roles.push_back(Of(child).role);
    EXPECT_NE(std::find(roles.begin(), roles.end(), AtspiVocabulary::RoleSeparator), roles.end());
    // The group box is reported as a panel.
    EXPECT_NE(std::find(roles.begin(), roles.end(), AtspiVocabulary::RolePanel), roles.end());

    // The tabs are the tab row's children; the chosen one is selected.
    CWnd* tabs = dialog->GetDlgItem(17);
    // The tab control's node with item -1 has one child node per inserted tab.
    const std::vector<AccessibleNode> children = AccessibleView::Children(AccessibleNode{tabs, -1});
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(Of(tabs, 0).role, AtspiVocabulary::RolePageTab);
    EXPECT_EQ(Of(tabs, 0).name, "General");
    EXPECT_EQ(StateNames(Of(tabs, 0).states), "enabled,selectable,selected,sensitive,showing,visible");
    EXPECT_EQ(StateNames(Of(tabs, 1).states), "enabled,selectable,sensitive,showing,visible");
    EXPECT_EQ(AccessibleView::IndexInParent(AccessibleNode{tabs, 1}), 1);
    // The parent of a tab is the same window with item -1.
    EXPECT_EQ(AccessibleView::Parent(AccessibleNode{tabs, 1}), (AccessibleNode{tabs, -1}));
}

TEST_F(AccessibleViewTest, LabelAndControlPointAtEachOther) {
    RecordingDialog* dialog = MakeForm();
    ASSERT_NE(dialog, nullptr);
    // The first child is the "&Name:" label, which comes first in the template.
    CWnd* label = dialog->GetChildren().front();
    CWnd* edit = dialog->GetDlgItem(10);
    const AccessibleView::Info editInfo = Of(edit);
    ASSERT_EQ(editInfo.relations.size(), 1u);
    EXPECT_EQ(editInfo.relations[0].type, AtspiVocabulary::RelationLabelledBy);
    // Relation targets are nodes; only their window is compared here.
    EXPECT_EQ(editInfo.relations[0].target.wnd, label);
    const AccessibleView::Info labelInfo = Of(label);
    ASSERT_EQ(labelInfo.relations.size(), 1u);
    EXPECT_EQ(labelInfo.relations[0].type, AtspiVocabulary::RelationLabelFor);
    EXPECT_EQ(labelInfo.relations[0].target.wnd, edit);
    // A control with a name of its own has no label.
    EXPECT_TRUE(Of(dialog->GetDlgItem(IDOK)).relations.empty());
}

TEST_F(AccessibleViewTest, ActionsGoThroughTheClickOfTheControl) {
    RecordingDialog* dialog = MakeForm();
    ASSERT_NE(dialog, nullptr);
    CTabCtrl* tabs = static_cast<CTabCtrl*>(dialog->GetDlgItem(17));
    tabs->InsertItem(0, "General");
    tabs->InsertItem(1, "Advanced");
    tabs->SetCurSel(0);

    // Item -1 with action 0 clicks the control itself. The check box toggles to checked and
    // BN_CLICKED is sent exactly once.
    EXPECT_TRUE(dialog->GetDlgItem(13)->DoAccessibleAction(-1, 0));
    EXPECT_EQ(dialog->IsDlgButtonChecked(13), UINT(BST_CHECKED));
    EXPECT_EQ(dialog->CountCommands(13, BN_CLICKED), 1);
    EXPECT_TRUE(dialog->GetDlgItem(14)->DoAccessibleAction(-1, 0));
    EXPECT_EQ(dialog->CountCommands(14, BN_CLICKED), 1);
    // A disabled button takes no click, and there is no second action.
    EXPECT_FALSE(dialog->GetDlgItem(IDCANCEL)->DoAccessibleAction(-1, 0));
    // An action index of 1 fails, even on an enabled button.
    EXPECT_FALSE(dialog->GetDlgItem(14)->DoAccessibleAction(-1, 1));
    EXPECT_EQ(dialog->CountCommands(IDCANCEL, BN_CLICKED), 0);
    // A tab is chosen as a click on it chooses it, with the notification.
    EXPECT_TRUE(tabs->DoAccessibleAction(1, 0));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_NE(std::find(dialog->notifications.begin(), dialog->notifications.end(), UINT(TCN_SELCHANGE)),
              dialog->notifications.end());
    // Item 2 is out of range with two tabs.
    EXPECT_FALSE(tabs->DoAccessibleAction(2, 0));
}

TEST_F(AccessibleViewTest, EditsTakeTextAndSelectionsAsTypingWould) {
    RecordingDialog* dialog = MakeForm();
    ASSERT_NE(dialog, nullptr);
    CWnd* edit = dialog->GetDlgItem(10);
    edit->SetWindowText("plan.pdf");
    struct Case {
        int start, end;
        const char* text;
        const char* result;
    };
    // Start and end are byte positions, with the end exclusive. Cutting 5 to 9 from
    // "/tmp/plan.pdf" removes "plan", and 0 to 9 then replaces the nine bytes of "/tmp/.pdf".
    const Case cases[] = {
        {0, 0, "/tmp/", "/tmp/plan.pdf"},      // insert
        {5, 9, "", "/tmp/.pdf"},               // delete
        {0, 9, "Données.pdf", "Données.pdf"},  // replace all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_TRUE(edit->EditAccessibleText(c.start, c.end, c.text));
        EXPECT_EQ(edit->GetWindowText(), c.result);
    }
    // At least one EN_CHANGE per edit; GE allows an edit to send more than one.
    EXPECT_GE(dialog->CountCommands(10, EN_CHANGE), 3);
    // Byte positions: "Donn" and the two bytes of "é".
    ASSERT_TRUE(edit->SelectAccessibleText(2, 6));
    const AccessibleView::Info info = Of(edit);
    EXPECT_EQ(info.selectionStart, 2);
    EXPECT_EQ(info.selectionEnd, 6);
    // The caret sits at the end of the selection.
    EXPECT_EQ(info.caret, 6);
    // A read-only edit refuses.
    CWnd* fixed = dialog->GetDlgItem(15);
    // Refused edits return false and leave the text as it was.
    EXPECT_FALSE(fixed->EditAccessibleText(0, 5, "x"));
    EXPECT_EQ(fixed->GetWindowText(), "fixed");
}

TEST(BusTextTest, OffsetsCountCharactersOfTheText) {
    struct Case {
        const char* text;  // the framework's UTF-8, perhaps with bytes that are no UTF-8
        int bytePosition;
        int offset;
        int count;
        const char* bus;
    };
    // In "Données", byte 6 follows the two-byte "é", which gives offset 5. In "中文.pdf", each CJK
    // character takes 3 bytes, so byte 6 is offset 2.
    const Case cases[] = {
        {"plan.pdf", 4, 4, 8, "plan.pdf"},
        {"Données", 6, 5, 7, "Données"},
        {"中文.pdf", 6, 2, 6, "中文.pdf"},
        {"a\xFF"
         "b",
         2, 2, 3,
         "a\xEF\xBF\xBD"
         "b"},              // a raw byte is one character, U+FFFD on the bus
        {"", 3, 0, 0, ""},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BusText::OffsetOfPosition(c.text, c.bytePosition), c.offset);
        // The expected position is clamped to the text's size, so the empty case with position 3
        // expects 0.
        EXPECT_EQ(BusText::PositionOfOffset(c.text, c.offset),
                  std::min<int>(c.bytePosition, int(std::string(c.text).size())));
        EXPECT_EQ(BusText::CharacterCount(c.text), c.count);
        EXPECT_EQ(BusText::ToBus(c.text), c.bus);
        // Splitting the bus text gives the same character count as the original.
        EXPECT_EQ(int(BusText::Characters(c.bus).size()), c.count);
    }
}

// Registrations in either CamelCase or the lower-case dashed form match the emitted event names. A
// registration ending in ":", or an empty one, covers every event under it. "Object:TextChanged"
// does not cover text-caret-moved.
TEST(AtspiEventsTest, AListenerWantsTheEventsItsRegistrationCovers) {
    BusConnection bus;
    AccessibleObjects objects;
    AtspiEvents events(bus, objects);
    // With no registrations at all, no event is wanted.
    EXPECT_FALSE(events.AnyoneListens());
    EXPECT_FALSE(events.Wants("focus:"));
    struct Case {
        const char* registered;  // as the registry passes it on, or as a client wrote it
        const char* event;
        bool wanted;
    };
    const Case cases[] = {
        {"Object:StateChanged:Focused", "object:state-changed:focused", true},
        {"Object:StateChanged:Focused", "object:state-changed:checked", false},
        {"Object:StateChanged:", "object:state-changed:checked", true},
        {"Object:PropertyChange:AccessibleName", "object:property-change:accessible-name", true},
        {"Object:", "object:text-caret-moved", true},
        {"Object:TextChanged", "object:text-caret-moved", false},
        {"Focus:", "focus:", true},
        {"Window:Activate", "window:activate", true},
        {"Window:Activate", "window:deactivate", false},
        {"window:", "window:create", true},
        {"", "object:children-changed:add", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.registered) + " / " + c.event);
        // Each case registers for one client, checks, then unregisters the same string. Afterwards
        // nothing is wanted.
        events.Listen(":1.9", c.registered);
        EXPECT_EQ(events.Wants(c.event), c.wanted);
        events.StopListening(":1.9", c.registered);
        EXPECT_FALSE(events.Wants(c.event));
    }
    events.Listen(":1.9", "Focus:");
    events.Listen(":1.7", "Focus:");
    // The same registration held by two clients stays wanted until both clients are forgotten.
    events.ForgetClient(":1.9");
    EXPECT_TRUE(events.Wants("focus:"));
    events.ForgetClient(":1.7");
    EXPECT_FALSE(events.AnyoneListens());
}

}  // namespace
