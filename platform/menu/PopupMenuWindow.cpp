/*
 * A popup menu window that shows one menu's items, follows the mouse and keyboard, and runs its
 * own modal loop until an item is chosen or the menu is dismissed. Track copies the items from
 * MenuTable, lays them out with Measure, places and creates the window, then blocks in
 * RunModalLoop. It returns the chosen id only when m_finished is set. Each submenu is another
 * PopupMenuWindow on OpenSubmenu's stack, linked through m_parentPopup and running a nested loop;
 * the child's m_exit tells the parent whether to finish, close everything or resume. The owner
 * window is sent WM_MEASUREITEM, WM_DRAWITEM, WM_MENUSELECT and WM_MENUCHAR along the way.
 */
#include "platform/menu/PopupMenuWindow.h"

#include <algorithm>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/drawing/Utf8.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/WindowManager.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kBorder = 3;        // raised edge and one pixel of face
constexpr int kCheckColumn = 17;  // left of the text: check marks
constexpr int kArrowColumn = 17;  // right of the text: submenu arrows
constexpr int kAcceleratorGap = 12;
constexpr int kSeparatorHeight = 9;
constexpr int kItemExtra = 5;     // a text item's height beyond the text
constexpr int kTickSize = 7;      // the check mark
constexpr int kArrowColumns = 4;  // the submenu arrow's width
constexpr int kArrowInset = 2;    // the arrow left of the column's middle

// These helpers scale the 96-dpi constants to the current display.
int Border() { return DisplayScale::Scale(kBorder); }
int CheckColumn() { return DisplayScale::Scale(kCheckColumn); }

// "Label\tAccelerator": the label and the text after the last tab.
void SplitText(const std::string& text, std::string& label, std::string& accelerator) {
    // The label is the text before the first tab and the accelerator is the text after the last
    // tab. "Open\tCtrl+O" gives "Open" and "Ctrl+O"; "A\tB\tC" gives "A" and "C".
    size_t tab = text.find('\t');
    if (tab == std::string::npos) {
        label = text;
        accelerator.clear();
        return;
    }
    label = text.substr(0, tab);
    accelerator = text.substr(text.rfind('\t') + 1);
}

}  // namespace

// Only the handle and owner are stored here; Track fills in the items and layout.
PopupMenuWindow::PopupMenuWindow(HMENU menu, CWnd* owner) : m_menu(menu), m_owner(owner) {}

PopupMenuWindow::~PopupMenuWindow() = default;

// The owner is asked first with the item's id and data. A width and height both left at 0 fall
// back to the CMenu attached to the handle, if any. An owner answering 10000 by 20 ends up with
// 4096 by 20.
CSize PopupMenuWindow::MeasureOwnerDrawn(size_t i) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemID = UINT(m_items[i].id);
    measure.itemData = m_items[i].itemData;
    if (m_owner) m_owner->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    // An owner that does not measure leaves it to the menu object.
    if (measure.itemWidth == 0 && measure.itemHeight == 0)
        if (CMenu* object = CMenu::FromHandlePermanent(m_menu)) object->MeasureItem(&measure);
    // Keep hostile sizes within what a window can show.
    int width = int(std::min<UINT>(measure.itemWidth, 4096));
    int height = int(std::min<UINT>(measure.itemHeight, 1024));
    return CSize(width, height);
}

// Items are laid out in one column. Text items share one height (font height plus kItemExtra),
// separators get a fixed height, and owner-drawn items get their own size. For a 60-pixel label
// and a 40-pixel accelerator at 96 dpi: m_textWidth = 60 + 12 + 40 = 112, inner = 17 + 112 + 17 =
// 146, and the window is 146 + 6 = 152 wide.
CSize PopupMenuWindow::Measure() {
    CDC dc;
    // Measuring with the same stock font that Paint selects keeps measured and drawn widths equal.
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT)));
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    const int textHeight = metrics.tmHeight + DisplayScale::Scale(kItemExtra);
    int labelWidth = 0, acceleratorWidth = 0, ownerWidth = 0;
    std::vector<int> heights;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Owner-drawn separators are measured by their owner too.
        if (IsOwnerDrawn(i)) {
            CSize size = MeasureOwnerDrawn(i);
            ownerWidth = std::max(ownerWidth, int(size.cx));
            heights.push_back(size.cy);
        } else if (IsSeparator(i)) {
            heights.push_back(DisplayScale::Scale(kSeparatorHeight));
        } else {
            std::string label, accelerator;
            SplitText(m_items[i].text, label, accelerator);
            CRect r(0, 0, 0, 0);
            dc.DrawText(label, &r, DT_SINGLELINE | DT_CALCRECT);
            labelWidth = std::max(labelWidth, int(r.Width()));
            if (!accelerator.empty())
                acceleratorWidth = std::max(acceleratorWidth, int(dc.GetTextExtent(accelerator).cx));
            heights.push_back(textHeight);
        }
    }
    // The accelerator gap is added only when at least one item has an accelerator.
    m_textWidth = labelWidth + (acceleratorWidth ? DisplayScale::Scale(kAcceleratorGap) + acceleratorWidth : 0);
    int inner = std::max(CheckColumn() + m_textWidth + DisplayScale::Scale(kArrowColumn), ownerWidth);
    const int border = Border();
    int y = border;
    m_rects.clear();
    // Rects are stacked in client coordinates from the top border down; the returned height adds
    // the bottom border.
    for (int h : heights) {
        m_rects.emplace_back(border, y, border + inner, y + h);
        y += h;
    }
    return CSize(inner + 2 * border, y + border);
}

// An unknown or empty menu returns 0 without creating a window. m_items is a copy, so edits to the
// menu while it is open do not reach this window.
UINT PopupMenuWindow::Track(UINT flags, int x, int y) {
    const std::vector<MenuItem>* items = MenuTable::Items(m_menu);
    if (!items || items->empty()) return 0;
    m_items = *items;
    m_flags = flags;
    CSize size = Measure();
    // TPM_RIGHTALIGN is tested before TPM_CENTERALIGN and TPM_BOTTOMALIGN before TPM_VCENTERALIGN,
    // so when both are given the first one wins.
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    // Keep the menu on the screen: shift it left, and above the point when
    // there is no room below.
    SIZE screen = WindowManager::Instance().GetDriver().ScreenSize();
    // A menu taller or wider than the screen is cut at its edge.
    size.cx = std::min(size.cx, screen.cx);
    size.cy = std::min(size.cy, screen.cy);
    // On a 1024-wide screen, a 152-wide menu at x 950 moves to 872. A menu that fits neither below
    // nor above the point stays below it.
    if (x + size.cx > screen.cx) x = screen.cx - size.cx;
    if (y + size.cy > screen.cy && y - size.cy >= 0) y -= size.cy;
    x = std::max(x, 0);
    y = std::max(y, 0);

    // The window is owned by the owner's top-level window, not by the owner itself.
    CWnd* owner = m_owner ? m_owner->GetTopLevelParent() : nullptr;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, CRect(x, y, x + size.cx, y + size.cy),
                  owner, 0))
        return 0;
    // The focus is saved so it can be given back after the menu closes, but only if that window
    // still exists.
    CWnd* previousFocus = GetFocus();
    ShowWindow(SW_SHOWNA);
    SetFocus();
    // Capture sends mouse messages from outside the window here, which MouseOutside and the
    // outside-click handling depend on.
    SetCapture();
    int result = RunModalLoop();
    // The window may already be gone by the time the loop returns, so it is released and destroyed
    // only if it still exists.
    if (m_hWnd) {
        if (GetCapture() == this) ReleaseCapture();
        DestroyWindow();
    }
    if (previousFocus && CWnd::IsWindow(previousFocus)) previousFocus->SetFocus();
    // A dismissal also ends the loop with 0, and m_finished is what tells the two apart.
    return m_finished ? UINT(result) : 0;
}

// Each item is exposed with its rect. Separators carry only their role. Other items are named by
// their label without mnemonics, with states for hot, grayed, checked and popup.
void PopupMenuWindow::DescribeForAccessibility(AccessibleDescription& description) const {
    description.role = AccessibleRole::Menu;
    for (size_t i = 0; i < m_items.size() && i < m_rects.size(); ++i) {
        AccessibleDescription::Item entry;
        entry.rect = m_rects[i];
        if (IsSeparator(i)) {
            entry.role = AccessibleRole::Separator;
            description.items.push_back(entry);
            continue;
        }
        std::string label, accelerator;
        SplitText(m_items[i].text, label, accelerator);
        entry.role = AccessibleRole::MenuItem;
        entry.name = AccessibleDescription::WithoutMnemonics(label);
        entry.states = AccessibleDescription::Selectable;
        if (int(i) == m_hot) entry.states |= AccessibleDescription::Selected | AccessibleDescription::Focused;
        if (IsGrayed(i)) entry.states |= AccessibleDescription::Disabled;
        if (m_items[i].flags & MF_CHECKED)
            entry.states |= AccessibleDescription::Checkable | AccessibleDescription::Checked;
        if (m_items[i].flags & MF_POPUP) entry.states |= AccessibleDescription::HasPopup;
        entry.actions = {"click"};
        description.items.push_back(entry);
    }
}

// Script lookups find only commands. Separators and popup items are skipped, and the first item
// whose id equals value taken as a UINT gives its centre.
bool PopupMenuWindow::LocateScriptItem(ScriptItem kind, int value, POINT& clientPoint) const {
    if (kind != ScriptItem::MenuCommand) return false;
    for (size_t i = 0; i < m_items.size() && i < m_rects.size(); ++i) {
        if (IsSeparator(i) || (m_items[i].flags & MF_POPUP) || m_items[i].id != UINT_PTR(UINT(value))) continue;
        clientPoint = m_rects[i].CenterPoint();
        return true;
    }
    return false;
}

// A point over a separator counts as no item, so hovering one clears the hot item.
int PopupMenuWindow::ItemAt(CPoint point) const {
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].PtInRect(point)) return IsSeparator(i) ? -1 : int(i);
    return -1;
}

// WM_MENUSELECT carries the id in the low word and the item flags in the high word. With no item
// it sends flags 0xFFFF and a null menu.
void PopupMenuWindow::SetHot(int item) {
    if (item == m_hot) return;
    m_hot = item;
    Invalidate(FALSE);
    if (m_owner) {
        UINT itemFlags = item >= 0 ? m_items[size_t(item)].flags : 0xFFFF;
        UINT id = item >= 0 ? UINT(m_items[size_t(item)].id) : 0;
        m_owner->SendMessage(WM_MENUSELECT, MAKEWPARAM(id, itemFlags),
                             reinterpret_cast<LPARAM>(item >= 0 ? m_menu : nullptr));
    }
}

// The search steps cyclically, skipping separators and grayed items. With no hot item it starts
// just before the first or just after the last. With 4 items, hot 0 and step -1: ((0 - 1) % 4 + 4)
// % 4 = 3. If every item is skipped, the hot item stays as it was.
void PopupMenuWindow::MoveHot(int step) {
    int count = int(m_items.size());
    int start = m_hot < 0 ? (step > 0 ? -1 : count) : m_hot;
    for (int n = 0; n < count; ++n) {
        int i = ((start + step * (n + 1)) % count + count) % count;
        if (!IsSeparator(size_t(i)) && !IsGrayed(size_t(i))) {
            SetHot(i);
            return;
        }
    }
}

// Ignores -1, separators and grayed items, and opens submenus. Any other item ends the loop with
// its id as the result.
void PopupMenuWindow::Choose(int item) {
    if (item < 0 || IsSeparator(size_t(item)) || IsGrayed(size_t(item))) return;
    if (m_items[size_t(item)].flags & MF_POPUP) {
        OpenSubmenu(item);
        return;
    }
    m_finished = true;
    m_exit = Exit::Chosen;
    EndModalLoop(int(UINT(m_items[size_t(item)].id)));
}

// A submenu steps back only to its parent, while the top menu closes everything.
void PopupMenuWindow::Dismiss() { Leave(m_parentPopup ? Exit::Back : Exit::DismissAll); }

// m_exit is what the parent reads after the nested loop returns. Outside a loop the exit is
// recorded but nothing ends.
void PopupMenuWindow::Leave(Exit exit) {
    m_finished = false;
    m_exit = exit;
    if (IsInModalLoop()) EndModalLoop(0);
}

// The count of ancestors, so the top menu is at depth 0.
int PopupMenuWindow::Depth() const {
    int depth = 0;
    for (const PopupMenuWindow* p = m_parentPopup; p; p = p->m_parentPopup) ++depth;
    return depth;
}

// Nothing opens if a submenu from this menu is already open (m_openItem >= 0), if the item is not
// an enabled popup, or if the depth limit would be reached.
void PopupMenuWindow::OpenSubmenu(int item) {
    if (item < 0 || size_t(item) >= m_items.size() || !(m_items[size_t(item)].flags & MF_POPUP) ||
        IsGrayed(size_t(item)) || m_openItem >= 0 || Depth() + 1 >= kMaxDepth)
        return;
    SetHot(item);
    CRect r = m_rects[size_t(item)];
    ClientToScreen(&r);
    // The child lives in this stack frame. Its Track blocks in a nested modal loop while this
    // menu's loop waits beneath it.
    PopupMenuWindow child(m_items[size_t(item)].subMenu, m_owner);
    child.m_parentPopup = this;
    m_openItem = item;
    // The alignment flags are dropped so the child opens to the right of the item, raised by the
    // border so its first item lines up with this one.
    UINT command = child.Track(m_flags & ~(TPM_RIGHTALIGN | TPM_CENTERALIGN | TPM_BOTTOMALIGN | TPM_VCENTERALIGN),
                               r.right, r.top - Border());
    m_openItem = -1;
    // This window may have been destroyed while the child ran, and then nothing more is done.
    if (!m_hWnd) return;
    // A chosen command is passed upward and DismissAll cascades toward the top menu; Back resumes
    // this menu.
    switch (child.m_exit) {
        case Exit::Chosen:
            m_finished = true;
            m_exit = Exit::Chosen;
            EndModalLoop(int(command));
            return;
        case Exit::DismissAll: Leave(Exit::DismissAll); return;
        default: break;
    }
    // Back in this menu: it takes the mouse again and handles what made the
    // submenu close, when that happened over it.
    SetCapture();
    // The click or move that closed the child is replayed here, translated into this window's
    // client coordinates.
    if (child.m_forwardMessage) {
        CPoint p(child.m_forwardPoint);
        ScreenToClient(&p);
        SendMessage(child.m_forwardMessage, 0, MAKELPARAM(p.x, p.y));
    }
}

// This handles a point outside a submenu. Over an ancestor, this submenu steps back and forwards
// the message. When that parent is not under the point either, it repeats this step, so the chain
// unwinds one level at a time. Anywhere else, a move clears the hot item, a press closes
// everything and a release is ignored.
void PopupMenuWindow::MouseOutside(UINT message, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // The menus this one was opened from, nearest first.
    for (PopupMenuWindow* p = m_parentPopup; p; p = p->m_parentPopup) {
        CRect rect;
        p->GetWindowRect(&rect);
        if (!rect.PtInRect(screen)) continue;
        CPoint inParent = screen;
        p->ScreenToClient(&inParent);
        // Resting on the item that opened this submenu keeps it open.
        if (message == WM_MOUSEMOVE && p == m_parentPopup && p->ItemAt(inParent) == p->m_openItem) return;
        m_forwardMessage = message;
        m_forwardPoint = screen;
        Leave(Exit::Back);
        return;
    }
    if (message == WM_MOUSEMOVE)
        SetHot(-1);
    else if (message != WM_LBUTTONUP && message != WM_RBUTTONUP)
        Leave(Exit::DismissAll);
}

// The mnemonic is the character after the first single '&', since "&&" is a literal ampersand;
// "Save &As" matches 'a' in either case. One match is chosen at once, several are cycled through,
// and none hands the key to the owner.
void PopupMenuWindow::OnCharacter(UINT ch) {
    const char32_t lower = Utf8::ToLower(char32_t(ch));
    std::vector<int> matches;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const std::string& text = m_items[i].text;
        for (size_t k = 0; k + 1 < text.size(); ++k) {
            if (text[k] != '&') continue;
            if (text[k + 1] == '&') {
                ++k;
                continue;
            }
            size_t length = 0;
            if (Utf8::ToLower(Utf8::Decode(text, k + 1, &length)) == lower) matches.push_back(int(i));
            break;
        }
    }
    if (matches.size() == 1) {
        SetHot(matches[0]);
        Choose(matches[0]);
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press moves to the next one.
        auto next = std::upper_bound(matches.begin(), matches.end(), m_hot);
        SetHot(next == matches.end() ? matches.front() : *next);
        return;
    }
    if (!m_owner) return;
    LRESULT answer = m_owner->SendMessage(WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP), reinterpret_cast<LPARAM>(m_menu));
    // The high word is the action and the low word is the item position.
    switch (HIWORD(uintptr_t(answer))) {
        case MNC_CLOSE: Dismiss(); break;
        case MNC_EXECUTE: {
            int item = LOWORD(uintptr_t(answer));
            if (size_t(item) < m_items.size()) {
                SetHot(item);
                Choose(item);
            }
            break;
        }
        case MNC_SELECT: {
            int item = LOWORD(uintptr_t(answer));
            if (size_t(item) < m_items.size() && !IsSeparator(size_t(item))) SetHot(item);
            break;
        }
        default: break;
    }
}

LRESULT PopupMenuWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    CRect client;
    // Without a window the client rect stays empty, so each PtInRect test below fails.
    if (m_hWnd) GetClientRect(&client);
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEMOVE:
            // Hovering a popup item opens its submenu at once, and OpenSubmenu blocks until that
            // submenu closes.
            if (!client.PtInRect(point) && m_parentPopup) {
                MouseOutside(message, point);
                return 0;
            }
            SetHot(ItemAt(point));
            if (m_hot >= 0 && (m_items[size_t(m_hot)].flags & MF_POPUP)) OpenSubmenu(m_hot);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (client.PtInRect(point)) {
                SetHot(ItemAt(point));
                if (m_hot >= 0 && (m_items[size_t(m_hot)].flags & MF_POPUP)) OpenSubmenu(m_hot);
            } else if (m_parentPopup) {
                MouseOutside(message, point);
            } else {
                Leave(Exit::DismissAll);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // A release outside (the press that opened the menu) keeps it open.
            if (message == WM_RBUTTONUP && !(m_flags & TPM_RIGHTBUTTON)) return 0;
            // Choose ignores -1, so a release over a separator or a gap does nothing.
            if (client.PtInRect(point)) Choose(ItemAt(point));
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_UP: MoveHot(-1); break;
                case VK_DOWN: MoveHot(1); break;
                // Home and End clear the hot item first, so MoveHot starts from the matching end.
                case VK_HOME:
                    SetHot(-1);
                    MoveHot(1);
                    break;
                case VK_END:
                    SetHot(-1);
                    MoveHot(-1);
                    break;
                case VK_RETURN: Choose(m_hot); break;
                case VK_RIGHT: OpenSubmenu(m_hot); break;
                case VK_LEFT:
                    if (m_parentPopup) Leave(Exit::Back);
                    break;
                case VK_ESCAPE: Dismiss(); break;
                default: break;
            }
            return 0;
        case WM_CHAR:
            // Control characters, space and DEL are never treated as mnemonics.
            if (wParam > ' ' && wParam != 0x7F) OnCharacter(UINT(wParam));
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_CLOSE:
        case WM_CANCELMODE: Dismiss(); return 0;
        case WM_CAPTURECHANGED:
            // A submenu taking the mouse is part of this menu.
            if (reinterpret_cast<CWnd*>(lParam) != this && m_openItem < 0 && IsInModalLoop()) Dismiss();
            return 0;
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// The menu colour is filled and the raised edge drawn before the items, using the same font as
// Measure.
void PopupMenuWindow::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_MENU));
    CRect edge = client;
    ClassicLook::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    dc.SelectObject(static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT)));
    for (size_t i = 0; i < m_items.size() && i < m_rects.size(); ++i) PaintItem(dc, i);
}

// Draws a right-pointing triangle of one-pixel columns, each 2 shorter than the last. At 96 dpi
// the four columns are 7, 5, 3 and 1 pixels tall, centred on row ay.
void PopupMenuWindow::DrawSubmenuArrow(CDC& dc, const CRect& r, COLORREF colour) {
    const int columns = DisplayScale::Scale(kArrowColumns);
    const int ax = r.right - DisplayScale::Scale(kArrowColumn) / 2 - DisplayScale::Scale(kArrowInset);
    const int ay = r.top + r.Height() / 2;
    for (int k = 0; k < columns; ++k)
        dc.FillSolidRect(ax + k, ay - (columns - 1) + k, 1, 2 * (columns - k) - 1, colour);
}

// Owner-drawn items go to WM_DRAWITEM, clipped to the item's rect and carrying the menu handle and
// state bits. SaveDC and RestoreDC undo whatever the owner left selected in the DC.
void PopupMenuWindow::PaintItem(CDC& dc, size_t i) {
    const MenuItem& item = m_items[i];
    const CRect& r = m_rects[i];
    const bool hot = int(i) == m_hot;
    const bool grayed = IsGrayed(i);
    if (IsOwnerDrawn(i)) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = UINT(item.id);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = (hot ? ODS_SELECTED : 0u) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0u) |
                         ((item.flags & MF_DISABLED) ? ODS_DISABLED : 0u) |
                         ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0u);
        draw.hwndItem = reinterpret_cast<HWND>(m_menu);
        draw.hDC = &dc;
        draw.rcItem = r;
        draw.itemData = item.itemData;
        dc.SaveDC();
        dc.IntersectClipRect(r);
        if (m_owner) m_owner->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
        // The submenu arrow is the menu's own, in the colour the owner left
        // for the item's text.
        if (item.flags & MF_POPUP) DrawSubmenuArrow(dc, r, dc.GetTextColor());
        dc.RestoreDC(-1);
        return;
    }
    if (IsSeparator(i)) {
        const int width = ClassicLook::LineWidth();
        // A separator is an etched line across the middle of its rect, inset by the line width.
        CRect line(r.left + width, r.top + r.Height() / 2 - width, r.right - width, r.top + r.Height() / 2 + width);
        ClassicLook::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (hot) dc.FillSolidRect(r, GetSysColor(COLOR_HIGHLIGHT));
    COLORREF ink = hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    // A grayed hot item uses gray ink on the highlight; a grayed item that is not hot is engraved
    // below instead.
    if (grayed && hot) ink = GetSysColor(COLOR_GRAYTEXT);

    if (item.flags & MF_CHECKED) {
        // The tick of a check mark, centred in the check column; at a larger
        // scale each of its seven columns is stretched to whole pixels.
        const int size = DisplayScale::Scale(kTickSize);
        const int ox = r.left + (CheckColumn() - size) / 2, oy = r.top + (r.Height() - size) / 2;
        // Maps a 7-unit grid position to pixels with rounding. At size 14, at(1) = (14 + 3) / 7 =
        // 2 and at(3) = (42 + 3) / 7 = 6.
        auto at = [size](int v) { return (v * size + kTickSize / 2) / kTickSize; };
        static const int tickTop[kTickSize] = {2, 3, 4, 3, 2, 1, 0};
        COLORREF tick = grayed ? GetSysColor(COLOR_GRAYTEXT) : ink;
        for (int k = 0; k < kTickSize; ++k)
            dc.FillSolidRect(ox + at(k), oy + at(tickTop[k]), at(k + 1) - at(k), at(tickTop[k] + 3) - at(tickTop[k]),
                             tick);
    }
    if (item.flags & MF_POPUP) DrawSubmenuArrow(dc, r, ink);

    std::string label, accelerator;
    SplitText(item.text, label, accelerator);
    // Every item's text box has the same width after the check column, so accelerators right-align
    // to a shared edge across items.
    CRect text(r.left + CheckColumn(), r.top, r.left + CheckColumn() + m_textWidth, r.bottom);
    UINT format = DT_SINGLELINE | DT_VCENTER;
    dc.SetBkMode(TRANSPARENT);
    if (grayed && !hot) {
        ClassicLook::DrawEngravedText(dc, label, text, format | DT_LEFT);
        if (!accelerator.empty()) ClassicLook::DrawEngravedText(dc, accelerator, text, format | DT_RIGHT);
        return;
    }
    dc.SetTextColor(ink);
    CRect left = text, right = text;
    dc.DrawText(label, &left, format | DT_LEFT);
    if (!accelerator.empty()) dc.DrawText(accelerator, &right, format | DT_RIGHT);
}
