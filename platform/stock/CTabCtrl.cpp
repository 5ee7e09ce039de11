/*
 * Keeps the tabs (text, image index and parameter) and the index of the selected one, and draws
 * them as one row of tabs above a raised body. The tabs' rectangles are rebuilt by Layout from the
 * current font and image list each time they are needed: by GetItemRect, HitTest and Paint. A
 * mouse press and the Left and Right keys change the selection through SelectByUser, which asks
 * the parent with TCN_SELCHANGING and then reports TCN_SELCHANGE. SetCurSel and the item edits
 * change the selection without telling the parent. Sizes are given at 96 dpi and scaled to the
 * display.
 */
#include "platform/stock/CTabCtrl.h"

#include <algorithm>
#include <cstring>

#include "platform/drawing/CDC.h"
#include "platform/drawing/CImageList.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CClientDC.h"
#include "platform/window/CPaintDC.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kPadding = 6;     // left and right of an item's content
constexpr int kImageGap = 3;    // between picture and text
constexpr int kFirstItemX = 2;  // the selected tab grows 2 pixels to each side
constexpr int kRaise = 2;       // and 2 pixels up
constexpr int kItemExtra = 5;   // an item's height beyond its text or picture
constexpr int kBodyInset = 4;   // the display area inside the body's edges
constexpr int kFocusTop = 2;    // the focus rectangle below the tab's top

// The scaled raise sets both where the tabs sit and how far the selected one grows.
int Raise() { return DisplayScale::Scale(kRaise); }

}  // namespace

CTabCtrl::CTabCtrl() = default;
CTabCtrl::~CTabCtrl() = default;

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}

// Item rectangles are not copied, since Layout rebuilds them when needed. Only the image list
// pointer is taken over.
void CTabCtrl::TakeOverState(CWnd& previous) {
    if (auto* tabs = dynamic_cast<CTabCtrl*>(&previous)) {
        m_items = tabs->m_items;
        m_current = tabs->m_current;
        m_images = tabs->m_images;
    }
}

CImageList* CTabCtrl::SetImageList(CImageList* imageList) {
    CImageList* previous = m_images;
    m_images = imageList;
    Invalidate(FALSE);
    return previous;
}

int CTabCtrl::InsertItem(int nItem, const char* text, int image) {
    // Only text and image are set, so the item's parameter keeps its default.
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    return InsertItem(nItem, &item);
}

int CTabCtrl::InsertItem(int nItem, const TCITEM* source) {
    // A negative index is rejected; an index past the end appends. Example: inserting at 10 into
    // three tabs inserts at 3 and returns 3.
    if (!source || nItem < 0) return -1;
    Item item;
    if ((source->mask & TCIF_TEXT) && source->pszText) item.text = source->pszText;
    if (source->mask & TCIF_IMAGE) item.image = source->iImage;
    if (source->mask & TCIF_PARAM) item.param = source->lParam;
    size_t index = std::min(size_t(nItem), m_items.size());
    m_items.insert(m_items.begin() + long(index), item);
    // The first item becomes the selection; a selection after the new item moves up.
    if (m_current < 0)
        m_current = 0;
    else if (size_t(m_current) >= index)
        ++m_current;
    Invalidate(FALSE);
    return int(index);
}

BOOL CTabCtrl::DeleteItem(int nItem) {
    if (nItem < 0 || size_t(nItem) >= m_items.size()) return FALSE;
    m_items.erase(m_items.begin() + nItem);
    // Deleting the selected tab selects the one now at its index, or the new last one. Example:
    // with three tabs and the third selected, deleting it selects index 1. Deleting the only tab
    // leaves -1.
    if (m_current == nItem)
        m_current = m_items.empty() ? -1 : std::min(nItem, int(m_items.size()) - 1);
    else if (m_current > nItem)
        --m_current;
    Invalidate(FALSE);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
    m_items.clear();
    m_current = -1;
    Invalidate(FALSE);
    return TRUE;
}

int CTabCtrl::SetCurSel(int nItem) {
    // An out-of-range index returns -1 and keeps the selection. No notification is sent.
    if (nItem < 0 || size_t(nItem) >= m_items.size()) return -1;
    int previous = m_current;
    m_current = nItem;
    Invalidate(FALSE);
    return previous;
}

int CTabCtrl::ItemHeight() const {
    CClientDC dc(const_cast<CTabCtrl*>(this));
    dc.SelectObject(ControlPaint::ControlFont(this));
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    int content = metrics.tmHeight;
    // Example: a 13-pixel font with 16-pixel images gives 16 + 5 = 21 at 96 dpi, so RowBottom is
    // 23.
    if (m_images) content = std::max(content, int(m_images->GetImageSize().cy));
    return content + DisplayScale::Scale(kItemExtra);
}

int CTabCtrl::RowBottom() const { return Raise() + ItemHeight(); }

void CTabCtrl::Layout() const {
    CClientDC dc(const_cast<CTabCtrl*>(this));
    dc.SelectObject(ControlPaint::ControlFont(this));
    int height = ItemHeight();
    int x = DisplayScale::Scale(kFirstItemX);
    // Cleared first so that there is exactly one rectangle per item, in item order.
    m_itemRects.clear();
    for (const Item& item : m_items) {
        // Example at 96 dpi: 40 pixels of text gives 52; a 16-pixel image and the gap add 19, for
        // 71. The first tab then spans 2 to 73.
        int width = 2 * DisplayScale::Scale(kPadding) + dc.GetTextExtent(item.text).cx;
        if (m_images && item.image >= 0)
            width += m_images->GetImageSize().cx + (item.text.empty() ? 0 : DisplayScale::Scale(kImageGap));
        m_itemRects.emplace_back(x, Raise(), x + width, Raise() + height);
        x += width;
    }
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT rect) const {
    if (!rect || nItem < 0 || size_t(nItem) >= m_items.size()) return FALSE;
    // Layout runs first, so the rectangle follows the current font, images and items.
    Layout();
    *rect = m_itemRects[size_t(nItem)];
    return TRUE;
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
    if (!info) return -1;
    Layout();
    info->flags = TCHT_NOWHERE;
    // The selected tab is drawn larger and on top, so it is tested first.
    if (m_current >= 0) {
        CRect selected = m_itemRects[size_t(m_current)];
        // The tab grows by the raise to the left, right and top, but not down, as PaintItem draws
        // it. A point there that also lies in a neighbour's rectangle goes to the selection.
        selected.InflateRect(Raise(), Raise(), Raise(), 0);
        if (selected.PtInRect(info->pt)) {
            info->flags = TCHT_ONITEM;
            return m_current;
        }
    }
    // The first rectangle containing the point wins.
    for (size_t i = 0; i < m_itemRects.size(); ++i)
        if (m_itemRects[i].PtInRect(info->pt)) {
            info->flags = TCHT_ONITEM;
            return int(i);
        }
    return -1;
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) const {
    if (!rect) return;
    const int inset = DisplayScale::Scale(kBodyInset);
    // Example: with RowBottom 23 at 96 dpi, the top moves by 25, so a window rectangle
    // (0,0,200,150) becomes the display area (4,25,196,146).
    const int top = RowBottom() + DisplayScale::Scale(kRaise);
    if (larger) {
        rect->left -= inset;
        rect->right += inset;
        rect->bottom += inset;
        rect->top -= top;
    } else {
        rect->left += inset;
        rect->right -= inset;
        rect->bottom -= inset;
        rect->top += top;
    }
}

void CTabCtrl::DescribeForAccessibility(AccessibleDescription& description) const {
    // The row of tabs never shows its window text: it has no name.
    description.role = AccessibleRole::PageTabList;
    description.states |= AccessibleDescription::Focusable;
    // Only the selected tab is marked focused, and only while the control itself has the focus.
    const bool focused = GetFocus() == this;
    for (int i = 0; i < GetItemCount(); ++i) {
        AccessibleDescription::Item tab;
        tab.role = AccessibleRole::PageTab;
        tab.name = AccessibleDescription::WithoutMnemonics(m_items[size_t(i)].text);
        tab.states = AccessibleDescription::Selectable;
        if (i == m_current) tab.states |= AccessibleDescription::Selected;
        if (i == m_current && focused) tab.states |= AccessibleDescription::Focused;
        GetItemRect(i, &tab.rect);
        tab.actions = {"click"};
        description.items.push_back(tab);
    }
}

bool CTabCtrl::LocateScriptItem(ScriptItem kind, int value, POINT& clientPoint) const {
    CRect rect;
    // Only tabs can be located, with value as the tab index. The point is the centre of the
    // unraised tab rectangle.
    if (kind != ScriptItem::Tab || !GetItemRect(value, &rect)) return false;
    clientPoint = rect.CenterPoint();
    return true;
}

LRESULT CTabCtrl::Notify(UINT code) {
    CWnd* parent = GetParent();
    if (!parent) return 0;
    NMHDR header{this, UINT_PTR(GetDlgCtrlID()), code};
    return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

void CTabCtrl::SelectByUser(int nItem) {
    // The same tab or an out-of-range index does nothing, so Left on the first tab and Right on
    // the last send no notifications.
    if (nItem < 0 || size_t(nItem) >= m_items.size() || nItem == m_current) return;
    // A nonzero answer to TCN_SELCHANGING keeps the old selection and sends nothing more.
    if (Notify(TCN_SELCHANGING)) return;  // the parent refused
    m_current = nItem;
    // The selection is stored before TCN_SELCHANGE, so the parent reads the new index.
    Invalidate(FALSE);
    Notify(TCN_SELCHANGE);
}

LRESULT CTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            TCHITTESTINFO info{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
            int hit = HitTest(&info);
            // A press outside every tab neither takes the focus nor notifies.
            if (hit < 0) return 0;
            SetFocus();
            SelectByUser(hit);
            // NM_CLICK follows even when the selection did not change or the parent refused it.
            Notify(NM_CLICK);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_RIGHT) {
                // With no selection the arrow keys do nothing, but they are still consumed.
                if (m_current >= 0) SelectByUser(m_current + (wParam == VK_LEFT ? -1 : 1));
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        // Focus, enabled state and font change how tabs are drawn, so the control repaints; the
        // base still handles these messages.
        case WM_SETFONT: Invalidate(FALSE); break;
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CTabCtrl::PaintItem(CDC& dc, int index, bool selected) const {
    const int line = ClassicLook::LineWidth();
    CRect r = m_itemRects[size_t(index)];
    // The selected tab also covers the body's top line below it.
    if (selected) r.InflateRect(Raise(), Raise(), Raise(), line);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    dc.FillSolidRect(r, face);
    // Left and top in highlight with a cut corner, right in shadow and dark
    // shadow; every line and the corner's step `line` pixels wide.
    dc.FillSolidRect(r.left, r.top + 2 * line, line, r.Height() - 2 * line, highlight);
    dc.FillSolidRect(r.left + line, r.top + line, line, line, highlight);
    dc.FillSolidRect(r.left + 2 * line, r.top, r.Width() - 4 * line, line, highlight);
    dc.FillSolidRect(r.right - 2 * line, r.top + 2 * line, line, r.Height() - 2 * line, shadow);
    dc.FillSolidRect(r.right - line, r.top + 2 * line, line, r.Height() - 2 * line, dark);
    dc.FillSolidRect(r.right - 2 * line, r.top + line, line, line, dark);

    const Item& item = m_items[size_t(index)];
    // Content sits in the tab's own rectangle, not the grown one. A selected tab's content moves
    // up one line.
    CRect content = m_itemRects[size_t(index)];
    content.DeflateRect(DisplayScale::Scale(kPadding), 0);
    if (selected) content.OffsetRect(0, -line);
    if (m_images && item.image >= 0) {
        SIZE size = m_images->GetImageSize();
        // The image is centred vertically and the text starts after it and the gap.
        m_images->Draw(&dc, item.image, CPoint(content.left, content.top + (content.Height() - size.cy) / 2),
                       ILD_TRANSPARENT);
        content.left += size.cx + DisplayScale::Scale(kImageGap);
    }
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    dc.SetBkMode(TRANSPARENT);
    if (!IsWindowEnabled()) {
        ClassicLook::DrawEngravedText(dc, item.text, content, format);
    } else {
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        CRect text = content;
        dc.DrawText(item.text, &text, format);
    }
    if (selected && GetFocus() == this) {
        CRect measured = content;
        // DT_CALCRECT measures the text, so the focus rectangle fits the text but never goes past
        // the content's right edge.
        dc.DrawText(item.text, &measured, format | DT_CALCRECT);
        CRect focus(content.left - line, content.top + DisplayScale::Scale(kFocusTop),
                    std::min(measured.right, content.right) + line, content.bottom - line);
        ClassicLook::DrawFocusRect(dc, focus);
    }
}

void CTabCtrl::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(ControlPaint::ControlFont(this));
    ControlPaint::PaintBackground(this, dc, client, WM_CTLCOLORSTATIC, GetSysColor(COLOR_BTNFACE));
    Layout();
    // The body starts where the row of tabs ends, so the selected tab's extra line covers the
    // body's top edge.
    CRect body(client.left, RowBottom(), client.right, client.bottom);
    if (body.Height() > 0) ClassicLook::DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (int(i) != m_current) PaintItem(dc, int(i), false);
    if (m_current >= 0) PaintItem(dc, m_current, true);
}
