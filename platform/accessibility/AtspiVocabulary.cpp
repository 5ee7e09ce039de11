/*
 * Translates between the framework's accessibility model and the numbers the bus uses. RoleOf maps
 * a framework role to a bus role number. RoleName and StateName give the words used for bus
 * numbers. StatesOf turns a description's flag word into a 64-bit set in which each bus state
 * number is a bit position, through StateBit. ChangeTracker tests such sets bit by bit and names
 * the bits that differ with StateName.
 */
#include "platform/accessibility/AtspiVocabulary.h"

// Each framework role is mapped case by case. RoleApplication is never returned here, although
// RoleName has a word for it.
AtspiVocabulary::Role AtspiVocabulary::RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Dialog: return RoleDialog;
        case AccessibleRole::Alert: return RoleAlert;
        case AccessibleRole::Window: return RoleWindow;
        case AccessibleRole::Panel: return RolePanel;
        case AccessibleRole::PushButton: return RolePushButton;
        case AccessibleRole::CheckBox: return RoleCheckBox;
        case AccessibleRole::RadioButton: return RoleRadioButton;
        case AccessibleRole::Text: return RoleText;
        case AccessibleRole::Label: return RoleLabel;
        case AccessibleRole::Link: return RoleLink;
        case AccessibleRole::Image: return RoleImage;
        case AccessibleRole::Separator: return RoleSeparator;
        case AccessibleRole::PageTabList: return RolePageTabList;
        case AccessibleRole::PageTab: return RolePageTab;
        case AccessibleRole::List: return RoleList;
        case AccessibleRole::ListItem: return RoleListItem;
        case AccessibleRole::Menu: return RoleMenu;
        case AccessibleRole::MenuItem: return RoleMenuItem;
        case AccessibleRole::ToolTip: return RoleToolTip;
    }
    // This is reached only for a role value that no case names, such as a number cast into the
    // enum. Such a node is reported as a panel rather than left without a role.
    return RolePanel;
}

// This takes a plain number, so any value can be passed. A number outside the Role enum gets
// "unknown", never null, so the result can always be printed.
const char* AtspiVocabulary::RoleName(uint32_t role) {
    switch (role) {
        case RoleAlert: return "alert";
        case RoleCheckBox: return "check box";
        case RoleDialog: return "dialog";
        case RoleImage: return "image";
        case RoleLabel: return "label";
        case RoleList: return "list";
        case RoleListItem: return "list item";
        case RoleMenu: return "menu";
        case RoleMenuItem: return "menu item";
        case RolePageTab: return "page tab";
        case RolePageTabList: return "page tab list";
        case RolePanel: return "panel";
        case RolePushButton: return "push button";
        case RoleRadioButton: return "radio button";
        case RoleSeparator: return "separator";
        case RoleText: return "text";
        case RoleToolTip: return "tool tip";
        case RoleWindow: return "window";
        case RoleApplication: return "application";
        case RoleLink: return "link";
        default: return "unknown";
    }
}

// Unlike RoleName, this returns null for unlisted numbers. That includes StateHasTooltip, which is
// in the State enum but has no case, so callers must check for null before using the text.
const char* AtspiVocabulary::StateName(uint32_t state) {
    switch (state) {
        case StateActive: return "active";
        case StateChecked: return "checked";
        case StateEditable: return "editable";
        case StateEnabled: return "enabled";
        case StateFocusable: return "focusable";
        case StateFocused: return "focused";
        case StateModal: return "modal";
        case StatePressed: return "pressed";
        case StateSelectable: return "selectable";
        case StateSelected: return "selected";
        case StateSensitive: return "sensitive";
        case StateShowing: return "showing";
        case StateSingleLine: return "single-line";
        case StateSelectableText: return "selectable-text";
        case StateVisible: return "visible";
        case StateIsDefault: return "is-default";
        case StateCheckable: return "checkable";
        case StateHasPopup: return "has-popup";
        default: return nullptr;
    }
}

// Only the twelve description flags in the table are translated, and any other bit of d is
// ignored. For example, d with Focusable and Checked set gives (1 << 11) | (1 << 4) = 0x810.
// States such as Enabled or Showing never come out of this function.
uint64_t AtspiVocabulary::StatesOf(uint32_t d) {
    struct Pair {
        uint32_t description;
        uint32_t state;
    };
    static const Pair pairs[] = {
        {AccessibleDescription::Focusable, StateFocusable},   {AccessibleDescription::Checkable, StateCheckable},
        {AccessibleDescription::Checked, StateChecked},       {AccessibleDescription::Editable, StateEditable},
        {AccessibleDescription::IsDefault, StateIsDefault},   {AccessibleDescription::Modal, StateModal},
        {AccessibleDescription::Selectable, StateSelectable}, {AccessibleDescription::Selected, StateSelected},
        {AccessibleDescription::HasPopup, StateHasPopup},     {AccessibleDescription::Focused, StateFocused},
        {AccessibleDescription::SingleLine, StateSingleLine}, {AccessibleDescription::Pressed, StatePressed},
    };
    // With d equal to 0 no flag matches, and the result is the empty set 0.
    uint64_t states = 0;
    for (const Pair& p : pairs)
        if (d & p.description) states |= StateBit(p.state);
    return states;
}
