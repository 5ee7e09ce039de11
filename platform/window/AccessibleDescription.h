#pragma once

// What a window tells assistive technology (a screen reader) about itself:
// its role, name, the states its kind knows, what a user can do with it, its
// text with caret and selection when it is an edit, and the items it draws
// itself (tabs, list entries, menu entries). Windows fill it in
// CWnd::DescribeForAccessibility; the general states every window has
// (enabled, visible, focused) are read from the window by whoever asks.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CRect.h"

enum class AccessibleRole {
    Dialog,
    Alert,
    Window,
    Panel,
    PushButton,
    CheckBox,
    RadioButton,
    Text,
    Label,
    Link,
    Image,
    Separator,
    PageTabList,
    PageTab,
    List,
    ListItem,
    Menu,
    MenuItem,
    ToolTip,
};

class AccessibleDescription {
public:
    // States a window kind knows about itself, as bits.
    enum State : uint32_t {
        Focusable = 1u << 0,
        Checkable = 1u << 1,
        Checked = 1u << 2,
        Editable = 1u << 3,
        IsDefault = 1u << 4,
        Modal = 1u << 5,
        Selectable = 1u << 6,
        Selected = 1u << 7,
        HasPopup = 1u << 8,
        Focused = 1u << 9,    // items: the one the keyboard is on
        Disabled = 1u << 10,  // items: greyed out
        Hidden = 1u << 11,    // items: not on the screen now (a closed menu's entries)
        SingleLine = 1u << 12,
        Pressed = 1u << 13,
    };

    // A part of the window that the window draws itself.
    struct Item {
        AccessibleRole role = AccessibleRole::ListItem;
        std::string name;
        uint32_t states = 0;
        CRect rect;  // client coordinates of the window
        std::vector<std::string> actions;
    };

    AccessibleRole role = AccessibleRole::Panel;
    std::string name;
    std::string description;
    uint32_t states = 0;
    // Action names as screen readers know them ("click", "press", "activate").
    std::vector<std::string> actions;
    // Edits: the text, the caret and the selection, as positions in the text.
    bool hasText = false;
    std::string text;
    int caret = 0;
    int selectionStart = 0, selectionEnd = 0;
    std::vector<Item> items;

    bool Has(State state) const { return (states & state) != 0; }

    // A caption as it is read: "&Open" is "Open", "&&" one ampersand.
    static std::string WithoutMnemonics(const std::string& caption);
};
