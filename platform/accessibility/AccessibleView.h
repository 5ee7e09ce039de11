#pragma once

// What a screen reader is told about one node: role, name, description,
// states, actions, relations and where it is on the screen. Windows describe
// themselves; this adds what every window has (enabled, visible, showing,
// focused, active) and names controls without text by the label before
// them in the template.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CRect.h"
#include "platform/accessibility/AccessibleNode.h"
#include "platform/window/AccessibleDescription.h"

class AccessibleView {
public:
    struct Relation {
        uint32_t type;
        AccessibleNode target;
    };
    struct Info {
        uint32_t role = 0;
        std::string name;  // the framework's text
        std::string description;
        uint64_t states = 0;  // bus state bits
        std::vector<std::string> actions;
        std::vector<Relation> relations;
        // Edits.
        bool hasText = false;
        std::string text;
        int caret = 0, selectionStart = 0, selectionEnd = 0;
    };

    static AccessibleDescription Describe(const CWnd* wnd);
    static Info Of(const AccessibleNode& node);
    // Every item of a window that draws its items, in order, from one
    // description of it (Of on each item would describe the window again).
    static std::vector<Info> ItemsOf(const AccessibleNode& node);
    // The info of each of Children(node), in that order, the items among
    // them from one description.
    static std::vector<Info> OfChildren(const AccessibleNode& node);
    // The node's rectangle on the desktop, in its pixels.
    static CRect ScreenRect(const AccessibleNode& node);
    // The label that names a control without text, and the other way round.
    static CWnd* LabelOf(const CWnd* wnd);
    static CWnd* ControlLabelledBy(const CWnd* label);
    // The visible top-level windows, bottom first: the application's children.
    static std::vector<CWnd*> TopLevelWindows();
    static std::vector<AccessibleNode> Children(const AccessibleNode& node);
    static AccessibleNode Parent(const AccessibleNode& node);
    static int IndexInParent(const AccessibleNode& node);
    // The node the keyboard is on inside a focused window: the focused item
    // of a window that draws its items, else the window.
    static AccessibleNode FocusedNodeOf(CWnd* wnd);
    // The application's name: the program's.
    static std::string ApplicationName();

private:
    static Info OfApplication();
    static Info OfItem(const AccessibleNode& node);
    static Info OfItem(const CWnd* owner, const AccessibleDescription::Item& item);
    static void AddWindowStates(const CWnd* wnd, Info& info);
};
