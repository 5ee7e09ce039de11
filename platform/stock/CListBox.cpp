/*
 * Implements a self-drawn list box that keeps its items (text plus a data value), the selected
 * index, the top visible row and pixel tab stops. Every geometry helper is recomputed from the
 * client rectangle, the border style and the control font's height on each call, so size or font
 * changes need no cached state. DefWindowProc sends keys, characters and mouse input to handlers
 * that all end in SelectByUser or ScrollTo. Those two keep m_top within MaxTop, repaint, and tell
 * the parent of changes only under LBS_NOTIFY. Painting draws the sunken edge, the background, the
 * visible rows split at tab stops, and a scroll bar when the items overflow.
 */
#include "platform/stock/CListBox.h"

#include <algorithm>
#include <cstdlib>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/drawing/Utf8.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CClientDC.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/WindowClassRegistry.h"
#include "platform/window/WindowManager.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kScrollBarWidth = 16;
// The thumb is never shorter than this once scaled, unless the whole track is shorter, because
// ThumbRect takes the smaller of the two.
constexpr int kMinThumb = 8;
constexpr int kTextMargin = 2;
constexpr int kItemExtra = 2;  // an item's height beyond its text
constexpr int kWheelLines = 3;
// One wheel notch in the WM_MOUSEWHEEL delta; a partial notch truncates to zero in the integer
// division.
constexpr int kWheelDelta = 120;
// The classic defaults of the double-click time and rectangle.
constexpr DWORD kDoubleClickMs = 500;
// A second press counts as a double click only if it lies within this many scaled pixels of the
// first on both axes.
constexpr int kDoubleClickSlop = 2;
// Letters typed within this time of each other make one prefix.
constexpr DWORD kTypeAheadMs = 1000;

// Whether `text` starts with `prefix`, letter case of every alphabet ignored.
bool StartsWithFolded(const std::string& text, const std::u32string& prefix) {
    // `at` is the byte offset into text; Decode reports through `length` how many bytes the
    // decoded character used.
    size_t at = 0, length = 0;
    for (char32_t wanted : prefix) {
        // Text that runs out before the prefix ends fails; each decoded character is lowercased
        // and compared with the prefix, which the caller has already folded.
        if (at >= text.size() || Utf8::ToLower(Utf8::Decode(text, at, &length)) != wanted) return false;
        at += length;
    }
    return true;
}

std::u32string Folded(const std::string& text) {
    // Decodes all of the UTF-8 into code points and lowercases each one, so prefixes and the
    // repeated-letter test compare folded characters.
    std::u32string folded = Utf8::Decode(text);
    for (char32_t& c : folded) c = Utf8::ToLower(c);
    return folded;
}

// The same letter typed again and again.
bool OneLetterRepeated(const std::u32string& typed) {
    // "aaa" gives true; "a" gives false because its size is 1; "ab" gives false.
    return typed.size() > 1 && typed.find_first_not_of(typed[0]) == std::u32string::npos;
}

int ScrollBarWidth() { return DisplayScale::Scale(kScrollBarWidth); }

}  // namespace

CListBox::CListBox() = default;
CListBox::~CListBox() = default;

// Registers a factory under the class name "ListBox", so that Create, which passes that name,
// builds a CListBox.
void CListBox::RegisterWindowClass() {
    WindowClassRegistry::Register("ListBox", []() -> CWnd* { return new CListBox; });
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ListBox", "", style, rect, parent, id);
}

void CListBox::TakeOverState(CWnd& previous) {
    // Copies items, selection, top row and tab stops only from another CListBox. Press history,
    // the typed prefix and the drag flags start fresh.
    if (auto* list = dynamic_cast<CListBox*>(&previous)) {
        m_items = list->m_items;
        m_selected = list->m_selected;
        m_top = list->m_top;
        m_tabStops = list->m_tabStops;
    }
}

// ---- items ----

int CListBox::AddString(const char* text) {
    // A null text is stored as empty. Items are always appended, so the returned index is the last
    // position.
    m_items.push_back(Item{text ? text : "", 0});
    Invalidate(FALSE);
    return int(m_items.size()) - 1;
}

int CListBox::DeleteString(int index) {
    if (!Valid(index)) return LB_ERR;
    m_items.erase(m_items.begin() + index);
    // The selection follows its item. Deleting the selected item clears it, and deleting one above
    // shifts it. For example, with selection 5, deleting 2 leaves 4.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    // Clamps the top row after the list shrinks, so the view cannot stay scrolled past the new
    // end.
    m_top = std::min(m_top, MaxTop());
    Invalidate(FALSE);
    return GetCount();
}

void CListBox::ResetContent() {
    m_items.clear();
    m_selected = -1;
    m_top = 0;
    Invalidate(FALSE);
}

int CListBox::GetCount() const { return int(m_items.size()); }

void CListBox::SetTabStops(const std::vector<int>& stops) {
    m_tabStops = stops;
    Invalidate(FALSE);
}

int CListBox::GetCurSel() const { return Valid(m_selected) ? m_selected : LB_ERR; }

int CListBox::SetCurSel(int index) {
    // -1 clears the selection. Unlike SelectByUser, this sends no notification.
    if (index != -1 && !Valid(index)) return LB_ERR;
    m_selected = index;
    if (index >= 0) EnsureVisible(index);
    Invalidate(FALSE);
    return index;
}

int CListBox::GetText(int index, std::string& text) const {
    if (!Valid(index)) return LB_ERR;
    text = m_items[size_t(index)].text;
    // Returns the UTF-8 byte length, not a count of characters.
    return int(text.size());
}

DWORD_PTR CListBox::GetItemData(int index) const {
    return Valid(index) ? m_items[size_t(index)].data : DWORD_PTR(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    if (!Valid(index)) return LB_ERR;
    m_items[size_t(index)].data = data;
    return 0;
}

int CListBox::GetTopIndex() const { return m_top; }

int CListBox::SetTopIndex(int index) {
    if (!Valid(index)) return LB_ERR;
    // ScrollTo clamps to MaxTop, so a request near the end leaves a lower top than asked.
    ScrollTo(index);
    return 0;
}

// ---- assistive technology ----

void CListBox::DescribeForAccessibility(AccessibleDescription& description) const {
    description.role = AccessibleRole::List;
    description.states |= AccessibleDescription::Focusable;
    const bool focused = GetFocus() == this;
    const CRect area = ListArea();
    const int height = GetItemHeight();
    const int rows = VisibleRows();
    for (int i = 0; i < GetCount(); ++i) {
        AccessibleDescription::Item entry;
        entry.role = AccessibleRole::ListItem;
        // An item is named by its first column; the others (a file's size
        // and date) are details of it.
        const std::string& text = m_items[size_t(i)].text;
        // The name runs up to the first tab, or is the whole text when there is none.
        entry.name = text.substr(0, text.find('\t'));
        entry.states = AccessibleDescription::Selectable;
        if (i == m_selected) entry.states |= AccessibleDescription::Selected;
        if (i == m_selected && focused) entry.states |= AccessibleDescription::Focused;
        // Rows outside the visible window are marked Hidden but still get a rectangle, above or
        // below the list area.
        const int row = i - m_top;
        if (row < 0 || row >= rows) entry.states |= AccessibleDescription::Hidden;
        entry.rect = CRect(area.left, area.top + row * height, area.right, area.top + (row + 1) * height);
        entry.actions = {"click"};
        description.items.push_back(entry);
    }
}

bool CListBox::DoAccessibleAction(int item, int action) {
    // Scrolls the item into view first, then leaves the action itself to CWnd.
    if (Valid(item)) EnsureVisible(item);
    return CWnd::DoAccessibleAction(item, action);
}

// ---- geometry ----

int CListBox::GetItemHeight() const {
    // Measures with a client DC and the control font on every call. The result is the font height
    // plus 2 scaled pixels, and at least 1.
    CClientDC dc(const_cast<CListBox*>(this));
    dc.SelectObject(ControlPaint::ControlFont(this));
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    return std::max(1, int(metrics.tmHeight) + DisplayScale::Scale(kItemExtra));
}

int CListBox::Border() const {
    // The sunken edge is two lines.
    return (GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? 2 * ClassicLook::LineWidth() : 0;
}

int CListBox::VisibleRows() const {
    CRect client;
    GetClientRect(&client);
    const int height = client.Height() - 2 * Border();
    // Rounds down, with at least one row. For example, a 100-pixel client, a 2-pixel line (so 4
    // per side) and a row height of 16 give 92/16 = 5 rows.
    return std::max(1, height / GetItemHeight());
}

bool CListBox::HasScrollBar() const { return GetCount() > VisibleRows(); }

CRect CListBox::ListArea() const {
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(Border(), Border());
    // Clamped so that a very narrow control gets an empty area rather than an inverted one.
    if (HasScrollBar()) area.right = std::max(area.left, area.right - ScrollBarWidth());
    return area;
}

// Computed whether or not the bar is shown; callers check HasScrollBar first.
CRect CListBox::ScrollBarRect() const {
    CRect bar;
    GetClientRect(&bar);
    bar.DeflateRect(Border(), Border());
    bar.left = std::max(bar.left, bar.right - ScrollBarWidth());
    return bar;
}

CRect CListBox::ThumbRect() const {
    const CRect bar = ScrollBarRect();
    const int arrow = std::min(ScrollBarWidth(), bar.Height() / 2);
    const int track = bar.Height() - 2 * arrow;
    const int count = std::max(1, GetCount());
    // The thumb is proportional to the visible share of the items. For example, a 100-pixel track,
    // 6 rows and 20 items give 100*6/20 = 30 pixels. The count is at least 1 so the division never
    // sees zero.
    const int thumb = std::min(track, std::max(DisplayScale::Scale(kMinThumb), track * VisibleRows() / count));
    const int maxTop = MaxTop();
    // The thumb moves linearly over the free track. Continuing the example, a MaxTop of 14 and
    // m_top of 7 give an offset of 70*7/14 = 35. When nothing can scroll, the offset is 0.
    const int offset = maxTop > 0 ? (track - thumb) * m_top / maxTop : 0;
    return CRect(bar.left, bar.top + arrow + offset, bar.right, bar.top + arrow + offset + thumb);
}

int CListBox::MaxTop() const { return std::max(0, GetCount() - VisibleRows()); }

void CListBox::ScrollTo(int top) {
    // Clamps to [0, MaxTop]; an unchanged top causes no repaint.
    top = std::max(0, std::min(top, MaxTop()));
    if (top == m_top) return;
    m_top = top;
    Invalidate(FALSE);
}

void CListBox::EnsureVisible(int index) {
    // An item above the view becomes the top row, and one below becomes the last row. For example,
    // with top 0, 6 rows and index 9, the top becomes 4.
    if (index < m_top)
        ScrollTo(index);
    else if (index >= m_top + VisibleRows())
        ScrollTo(index - VisibleRows() + 1);
}

int CListBox::ItemAt(CPoint point) const {
    const CRect area = ListArea();
    if (!area.PtInRect(point)) return -1;
    // Rows below the last item give -1 rather than an index past the end.
    const int index = m_top + (point.y - area.top) / GetItemHeight();
    return Valid(index) ? index : -1;
}

CListBox::BarPart CListBox::BarPartAt(CPoint point) const {
    if (!HasScrollBar()) return BarPart::None;
    const CRect bar = ScrollBarRect();
    if (!bar.PtInRect(point)) return BarPart::None;
    const int arrow = std::min(ScrollBarWidth(), bar.Height() / 2);
    // The arrows are tested first, then the track is split by where the thumb currently lies.
    if (point.y < bar.top + arrow) return BarPart::Up;
    if (point.y >= bar.bottom - arrow) return BarPart::Down;
    const CRect thumb = ThumbRect();
    if (point.y < thumb.top) return BarPart::PageUp;
    if (point.y >= thumb.bottom) return BarPart::PageDown;
    return BarPart::Thumb;
}

// ---- user actions ----

void CListBox::Notify(UINT code) {
    // Without LBS_NOTIFY the parent hears nothing, not even LBN_DBLCLK.
    if (!(GetStyle() & LBS_NOTIFY)) return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), code), reinterpret_cast<LPARAM>(this));
}

void CListBox::SelectByUser(int index) {
    if (!Valid(index)) return;
    // Scrolls even when the item is already selected, but notifies only on a real change.
    EnsureVisible(index);
    if (index == m_selected) return;
    m_selected = index;
    Invalidate(FALSE);
    Notify(LBN_SELCHANGE);
}

bool CListBox::OnKeyDown(UINT key) {
    // Returning false for an empty list or for keys not handled here lets DefWindowProc pass the
    // key on to CWnd.
    if (m_items.empty()) return false;
    const int last = GetCount() - 1;
    const int current = Valid(m_selected) ? m_selected : -1;
    // A page is one row less than the view. With no selection, Down lands on 0 (which is -1 + 1)
    // and Page Down lands on the page size.
    const int page = std::max(1, VisibleRows() - 1);
    int target = current;
    switch (key) {
        case VK_UP: target = current < 0 ? 0 : current - 1; break;
        case VK_DOWN: target = current + 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = last; break;
        case VK_PRIOR: target = current < 0 ? 0 : current - page; break;
        case VK_NEXT: target = current < 0 ? page : current + page; break;
        default: return false;
    }
    // Every target is clamped to the list, so Up from item 0 stays at 0.
    SelectByUser(std::max(0, std::min(target, last)));
    return true;
}

void CListBox::OnCharacter(UINT ch) {
    // Control characters are ignored, and the character value is encoded as one code point.
    if (ch < 0x20 || m_items.empty()) return;
    const DWORD now = GetTickCount();
    // The unsigned DWORD subtraction still gives the right gap when the tick count wraps.
    const bool continued = !m_typed.empty() && now - m_lastTypedTime < kTypeAheadMs;
    m_lastTypedTime = now;
    m_typed = (continued ? m_typed : std::string()) + Utf8::Encode(char32_t(ch));
    const int current = Valid(m_selected) ? m_selected : -1;
    // A longer prefix may still fit the selected item; a repeated letter or
    // a new prefix looks from the next one on.
    const bool repeated = OneLetterRepeated(Folded(m_typed));
    const std::string prefix = repeated ? Utf8::Encode(char32_t(ch)) : m_typed;
    // Example with items apple, avocado and banana, and apple selected. Typing "a" searches from 1
    // and finds avocado. Typing "v" within a second gives "av", searched from avocado itself,
    // which stays selected without notifying. Typing "aa" searches "a" from the next item, cycling
    // through the a-items.
    const int start = continued && !repeated && current >= 0 ? current : current + 1;
    const int found = FindPrefix(prefix, start);
    if (found >= 0) SelectByUser(found);
}

int CListBox::FindPrefix(const std::string& prefix, int start) const {
    const std::u32string wanted = Folded(prefix);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        // Wraps around the list. A start of count (one past the last item) begins again at 0, and
        // a start of 0 comes from having no selection.
        const int index = (start + i) % count;
        if (StartsWithFolded(m_items[size_t(index)].text, wanted)) return index;
    }
    return -1;
}

void CListBox::OnButtonDown(CPoint point, bool doubleClick) {
    // Any press, including on the scroll bar, takes the focus.
    if (GetFocus() != this) SetFocus();
    const BarPart part = BarPartAt(point);
    if (part != BarPart::None) {
        OnScrollBarDown(part, point);
        return;
    }
    const int index = ItemAt(point);
    if (index < 0) return;
    const DWORD now = GetTickCount();
    const int slop = DisplayScale::Scale(kDoubleClickSlop);
    // A double click comes either from the system message or from this control's own timing: the
    // same item, within 500 ms, within the slop on both axes.
    doubleClick = doubleClick ||
                  (index == m_lastPressItem && now - m_lastPressTime <= kDoubleClickMs &&
                   std::abs(point.x - m_lastPressPoint.x) <= slop && std::abs(point.y - m_lastPressPoint.y) <= slop);
    // A third press starts over rather than making a second double click.
    m_lastPressItem = doubleClick ? -1 : index;
    m_lastPressTime = now;
    m_lastPressPoint = point;
    SelectByUser(index);
    if (doubleClick) {
        Notify(LBN_DBLCLK);
        return;
    }
    m_selecting = true;
    // Capture keeps mouse moves arriving while the press drags outside the control.
    SetCapture();
}

void CListBox::OnScrollBarDown(BarPart part, CPoint point) {
    const int page = std::max(1, VisibleRows() - 1);
    switch (part) {
        case BarPart::Up: ScrollTo(m_top - 1); break;
        case BarPart::Down: ScrollTo(m_top + 1); break;
        case BarPart::PageUp: ScrollTo(m_top - page); break;
        case BarPart::PageDown: ScrollTo(m_top + page); break;
        case BarPart::Thumb:
            m_draggingThumb = true;
            // Remembers where inside the thumb the press landed, so dragging keeps that point
            // under the cursor.
            m_dragOffset = point.y - ThumbRect().top;
            SetCapture();
            break;
        case BarPart::None: break;
    }
}

void CListBox::OnMouseMove(CPoint point) {
    if (m_draggingThumb) {
        const CRect bar = ScrollBarRect();
        const CRect thumb = ThumbRect();
        const int arrow = std::min(ScrollBarWidth(), bar.Height() / 2);
        // The free track is the track minus the thumb; when the thumb fills the track there is
        // nowhere to drag.
        const int room = bar.Height() - 2 * arrow - thumb.Height();
        if (room <= 0) return;
        const int offset = std::max(0, std::min(room, point.y - m_dragOffset - (bar.top + arrow)));
        // Maps the offset linearly back to a top row, using 64-bit arithmetic for the product. For
        // example, room 70, MaxTop 14 and offset 35 give 7.
        ScrollTo(int((long long)offset * MaxTop() / room));
        return;
    }
    if (!m_selecting) return;
    // Dragging past the ends scrolls on, one item per move.
    const CRect area = ListArea();
    if (point.y < area.top)
        SelectByUser(std::max(0, m_top - 1));
    else if (point.y >= area.bottom)
        SelectByUser(std::min(GetCount() - 1, m_top + VisibleRows()));
    else {
        // Uses the list's left edge, so a drag sideways beyond the list still picks the row at the
        // cursor's height.
        const int index = ItemAt(CPoint(area.left, point.y));
        if (index >= 0) SelectByUser(index);
    }
}

// ---- painting ----

void CListBox::PaintScrollBar(CDC& dc) {
    const CRect bar = ScrollBarRect();
    const int arrow = std::min(ScrollBarWidth(), bar.Height() / 2);
    dc.FillSolidRect(bar, GetSysColor(COLOR_SCROLLBAR));
    CRect up(bar.left, bar.top, bar.right, bar.top + arrow);
    CRect down(bar.left, bar.bottom - arrow, bar.right, bar.bottom);
    // An arrow is drawn inactive when the view already sits at that end.
    dc.DrawFrameControl(&up, DFC_SCROLL, DFCS_SCROLLUP | (m_top == 0 ? DFCS_INACTIVE : 0));
    dc.DrawFrameControl(&down, DFC_SCROLL, DFCS_SCROLLDOWN | (m_top >= MaxTop() ? DFCS_INACTIVE : 0));
    CRect thumb = ThumbRect();
    dc.FillSolidRect(thumb, GetSysColor(COLOR_BTNFACE));
    ClassicLook::DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

void CListBox::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The edge covers the whole client; ListArea lies inside it.
    if (Border()) {
        CRect edge = client;
        ClassicLook::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    const bool enabled = IsWindowEnabled();
    const CRect area = ListArea();
    ControlPaint::PaintBackground(this, dc, area, WM_CTLCOLORLISTBOX,
                                  GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.SelectObject(ControlPaint::ControlFont(this));
    dc.SetBkMode(TRANSPARENT);
    // Clipping keeps row text off the border and the scroll bar. The clip is removed again before
    // the bar is painted.
    dc.IntersectClipRect(area);
    const int height = GetItemHeight();
    const bool focused = GetFocus() == this;
    // Stops at the end of the list or at the bottom of the area, so a partly visible last row is
    // drawn clipped.
    for (int index = m_top, y = area.top; index < GetCount() && y < area.bottom; ++index, y += height) {
        CRect row(area.left, y, area.right, y + height);
        const bool selected = index == m_selected;
        // A selected row in an unfocused list is filled with the button face color and keeps the
        // normal text color.
        if (selected) dc.FillSolidRect(row, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(!enabled              ? COLOR_GRAYTEXT
                                    : selected && focused ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_WINDOWTEXT));
        PaintColumns(dc, m_items[size_t(index)].text, row);
        if (selected && focused) ClassicLook::DrawFocusRect(dc, row);
    }
    if (HasScrollBar()) {
        dc.SelectClipRgn(nullptr);
        PaintScrollBar(dc);
    }
}

// Tab stops are pixel offsets from the row's left edge and are used unscaled. Column i spans from
// stop i-1 to stop i. Columns beyond the last stop start at the last stop and run to the row's
// right edge.
void CListBox::PaintColumns(CDC& dc, const std::string& text, const CRect& row) {
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const int margin = DisplayScale::Scale(kTextMargin);
    if (m_tabStops.empty()) {
        CRect cell(row.left + margin, row.top, row.right, row.bottom);
        dc.DrawText(text, &cell, format);
        return;
    }
    size_t start = 0;
    // The `<=` also draws the empty column after a trailing tab; the loop ends once start passes
    // the text's end.
    for (size_t column = 0; start <= text.size(); ++column) {
        const size_t tab = std::min(text.find('\t', start), text.size());
        const int left = row.left + (column == 0 ? 0 : m_tabStops[std::min(column, m_tabStops.size()) - 1]);
        const int right = column < m_tabStops.size() ? row.left + m_tabStops[column] : row.right;
        // The right edge is clamped so that a cell never has negative width.
        CRect cell(left + margin, row.top, std::max(left + margin, right - margin), row.bottom);
        dc.DrawText(text.substr(start, tab - start), &cell, format | DT_END_ELLIPSIS);
        start = tab + 1;
    }
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Decoded for every message, but meaningful only for the mouse messages.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;  // painting covers the whole control
        // Asks the dialog to deliver arrow keys and characters to the list.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        // Focus, enabled state and size all change colors or geometry, so the whole control is
        // repainted.
        case WM_SIZE: Invalidate(FALSE); return 0;
        case WM_KEYDOWN: return OnKeyDown(UINT(wParam)) ? 0 : CWnd::DefWindowProc(message, wParam, lParam);
        case WM_CHAR: OnCharacter(UINT(wParam)); return 0;
        case WM_LBUTTONDOWN: OnButtonDown(point, false); return 0;
        case WM_LBUTTONDBLCLK: OnButtonDown(point, true); return 0;
        case WM_MOUSEMOVE: OnMouseMove(point); return 0;
        case WM_LBUTTONUP:
            // Releases capture only when a selection drag or thumb drag took it.
            if (m_selecting || m_draggingThumb) ::ReleaseCapture();
            m_selecting = m_draggingThumb = false;
            return 0;
        case WM_CAPTURECHANGED:
            // Losing capture to another window ends any drag without a button-up.
            if (reinterpret_cast<CWnd*>(lParam) != this) m_selecting = m_draggingThumb = false;
            return 0;
        case WM_MOUSEWHEEL: {
            // The delta is signed, and a positive value scrolls up. For example, 240 is 2 notches,
            // which moves the view 6 lines up.
            const int notches = int(int16_t(HIWORD(wParam))) / kWheelDelta;
            ScrollTo(m_top - notches * kWheelLines);
            return 0;
        }
        case LB_ADDSTRING: return AddString(reinterpret_cast<const char*>(lParam));
        case LB_DELETESTRING: return DeleteString(int(wParam));
        case LB_RESETCONTENT: ResetContent(); return 0;
        case LB_SETCURSEL: return SetCurSel(int(wParam));
        case LB_GETCURSEL: return GetCurSel();
        // Reports the item's UTF-8 byte length.
        case LB_GETTEXTLEN: return Valid(int(wParam)) ? LRESULT(m_items[wParam].text.size()) : LB_ERR;
        case LB_GETCOUNT: return GetCount();
        case LB_GETTOPINDEX: return GetTopIndex();
        case LB_SETTOPINDEX: return SetTopIndex(int(wParam));
        case LB_GETITEMDATA: return LRESULT(GetItemData(int(wParam)));
        case LB_SETITEMDATA: return SetItemData(int(wParam), DWORD_PTR(lParam));
        case LB_GETITEMHEIGHT: return GetItemHeight();
        default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
