#pragma once

// One object a screen reader sees: the application (no window), a window,
// or an item a window draws itself (a tab, a list entry, a menu entry).

class CWnd;

struct AccessibleNode {
    CWnd* wnd = nullptr;  // null: the application
    int item = -1;        // -1: the window itself

    bool IsApplication() const { return wnd == nullptr; }
    bool IsItem() const { return wnd != nullptr && item >= 0; }
    bool operator==(const AccessibleNode& other) const { return wnd == other.wnd && item == other.item; }
    bool operator!=(const AccessibleNode& other) const { return !(*this == other); }
};
