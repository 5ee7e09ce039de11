/*
 * Draws and runs the static control. DefWindowProc handles the window messages: it keeps the
 * bitmap and icon pointers that STM_SETIMAGE and STM_SETICON change, resizes the window to each
 * new picture, and reports clicks to the parent when SS_NOTIFY is set. Paint chooses by the
 * style's type: the parent draws, or the control draws text, a picture, or a rectangle, frame or
 * etched line. The border is drawn first and the content stays inside it. A picture named in the
 * dialog template is loaded at WM_CREATE and held through shared pointers; pictures set later are
 * only pointed to.
 */
#include "platform/stock/CStatic.h"

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drawing/SysColors.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CPaintDC.h"

// Routes the reflected drawing request of an owner-drawn static to DrawItem.
BEGIN_MESSAGE_MAP(CStatic, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

CStatic::CStatic() = default;
CStatic::~CStatic() = default;

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}

void CStatic::DescribeForAccessibility(AccessibleDescription& description) const {
    switch (Type()) {
        case SS_ICON:
        case SS_BITMAP:
        case SS_OWNERDRAW: description.role = AccessibleRole::Image; return;
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT: description.role = AccessibleRole::Separator; return;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_ETCHEDFRAME: {
            // A rectangle a line thin is drawn as a rule between parts.
            CRect client;
            GetClientRect(&client);
            // Example: with a line width of 1, a frame 200 by 2 pixels is no more than 3 pixels
            // thin, so it counts as a Separator; a frame 200 by 40 is a Panel.
            const int thin = 3 * ClassicLook::LineWidth();
            const bool line = client.Width() <= thin || client.Height() <= thin;
            description.role = line ? AccessibleRole::Separator : AccessibleRole::Panel;
            return;
        }
        default: break;
    }
    description.role = AccessibleRole::Label;
    const std::string text = GetWindowText();
    // Without SS_NOPREFIX an ampersand marks a mnemonic when the text is drawn, so it is taken out
    // of the spoken name.
    description.name = (GetStyle() & SS_NOPREFIX) ? text : AccessibleDescription::WithoutMnemonics(text);
}

void CStatic::TakeOverState(CWnd& previous) {
    // Only another static hands over its pictures. Copying the owning pointers shares the loaded
    // images, so they stay alive while either control holds them.
    if (auto* other = dynamic_cast<CStatic*>(&previous)) {
        m_bitmap = other->m_bitmap;
        m_icon = other->m_icon;
        m_ownBitmap = other->m_ownBitmap;
        m_ownIcon = other->m_ownIcon;
    }
}

CBitmap* CStatic::SetBitmap(CBitmap* bitmap) {
    // Goes through the message, so a bitmap set here takes the same path as one set by
    // STM_SETIMAGE, including the resize.
    return reinterpret_cast<CBitmap*>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

CBitmap* CStatic::GetBitmap() const {
    return reinterpret_cast<CBitmap*>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}

HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}

// Does nothing here. Paint's owner-drawn path sends WM_DRAWITEM to the parent, and a derived class
// overrides this to draw.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

int CStatic::BorderWidth() const {
    // Matches what PaintBorder draws: a client edge is two lines and wins over a static edge or
    // SS_SUNKEN, which are one line.
    if (GetExStyle() & WS_EX_CLIENTEDGE) return 2 * ClassicLook::LineWidth();
    if ((GetExStyle() & WS_EX_STATICEDGE) || (GetStyle() & SS_SUNKEN)) return ClassicLook::LineWidth();
    return 0;
}

void CStatic::LoadTemplateImage(UINT resourceId) {
    // Resource number 0 means the template names no picture.
    if (resourceId == 0) return;
    if (Type() == SS_BITMAP) {
        auto bitmap = std::make_shared<CBitmap>();
        if (!ResourceTable::Instance().LoadBitmap(resourceId, bitmap.get())) return;
        // The owning pointer is set before SetBitmap so that the bitmap outlives the plain pointer
        // m_bitmap. A failed load leaves the control without a picture.
        m_ownBitmap = bitmap;
        SetBitmap(bitmap.get());
    } else if (Type() == SS_ICON) {
        HICON icon = ResourceTable::Instance().LoadIcon(resourceId);
        if (!icon) return;
        // DestroyIcon runs when the last owner lets go of the icon.
        m_ownIcon.reset(icon, [](Icon* i) { DestroyIcon(i); });
        SetIcon(icon);
    }
}

void CStatic::FitToImage(SIZE image) {
    // With SS_CENTERIMAGE the control keeps its size, and PaintImage centres the picture in it.
    if (GetStyle() & SS_CENTERIMAGE) return;
    int border = BorderWidth();
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
    // Example: a 32 by 32 icon with a client edge and a line width of 1 makes the window 36 by 36.
    // SWP_NOMOVE keeps the position, so only the size changes.
    SetWindowPos(nullptr, rect.left, rect.top, image.cx + 2 * border, image.cy + 2 * border,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            auto* create = reinterpret_cast<LPCREATESTRUCT>(lParam);
            // Without a create structure no template picture is loaded.
            if (create) LoadTemplateImage(create->resourceId);
            return 0;
        }
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        // HTTRANSPARENT lets a click on a control without SS_NOTIFY go to whatever lies under it.
        case WM_NCHITTEST: return (GetStyle() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if ((GetStyle() & SS_NOTIFY) && GetParent())
                GetParent()->SendMessage(
                    WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK),
                    reinterpret_cast<LPARAM>(this));
            return 0;
        case WM_ENABLE: Invalidate(FALSE); return 0;
        case WM_SETTEXT: {
            // The base stores the text before the repaint is requested, so the new text is what
            // gets drawn.
            LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            Invalidate(FALSE);
            return result;
        }
        case STM_SETIMAGE:
            if (wParam == IMAGE_BITMAP) {
                CBitmap* previous = m_bitmap;
                m_bitmap = reinterpret_cast<CBitmap*>(lParam);
                // Only a created bitmap resizes the control. A null or uncreated one is still
                // stored, and the previous pointer is returned.
                if (m_bitmap && m_bitmap->IsCreated()) FitToImage(m_bitmap->GetSize());
                Invalidate(FALSE);
                return reinterpret_cast<LRESULT>(previous);
            }
            // An icon given through STM_SETIMAGE takes the STM_SETICON path. Any other kind is
            // ignored and returns 0.
            if (wParam == IMAGE_ICON) return SendMessage(STM_SETICON, WPARAM(lParam));
            return 0;
        case STM_GETIMAGE:
            if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(m_bitmap);
            if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(m_icon);
            return 0;
        case STM_SETICON: {
            HICON previous = m_icon;
            m_icon = reinterpret_cast<HICON>(wParam);
            // A null icon clears the picture without resizing.
            if (m_icon) FitToImage(SIZE{m_icon->width, m_icon->height});
            Invalidate(FALSE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(m_icon);
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

CRect CStatic::PaintBorder(CDC& dc, CRect client) {
    // BF_ADJUST shrinks the rectangle by the edge drawn, so the area returned lies inside the
    // border; with no border it is the whole client area.
    if (GetExStyle() & WS_EX_CLIENTEDGE)
        ClassicLook::DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if ((GetExStyle() & WS_EX_STATICEDGE) || (GetStyle() & SS_SUNKEN))
        ClassicLook::DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    return client;
}

void CStatic::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The parent draws the whole control, background and border included, into the device context
    // and rectangle passed in the structure.
    if (Type() == SS_OWNERDRAW) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = UINT(GetDlgCtrlID());
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = IsWindowEnabled() ? 0u : ODS_DISABLED;
        item.hwndItem = this;
        item.hDC = &dc;
        item.rcItem = client;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item));
        return;
    }
    dc.SelectObject(ControlPaint::ControlFont(this));
    ControlPaint::PaintBackground(this, dc, client, WM_CTLCOLORSTATIC, GetSysColor(COLOR_BTNFACE));
    // Everything drawn after the border goes inside it.
    CRect area = PaintBorder(dc, client);
    switch (Type()) {
        case SS_BITMAP:
        case SS_ICON: PaintImage(dc, area); break;
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: PaintText(dc, area); break;
        // Rectangles, frames, etched lines and any type not listed go to PaintShape, which draws
        // nothing for unknown types.
        default: PaintShape(dc, area); break;
    }
}

void CStatic::PaintText(CDC& dc, const CRect& area) {
    UINT format = 0;
    switch (Type()) {
        case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
        case SS_LEFTNOWORDWRAP: format = DT_LEFT | DT_EXPANDTABS; break;
        default: format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS; break;
    }
    if (GetStyle() & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (GetStyle() & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    // SS_CENTERIMAGE makes the text one vertically centred line and drops any word break.
    if (GetStyle() & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    std::string text = GetWindowText();
    CRect rect = area;
    // A label one line high shows as much of its one line as fits: wrapping
    // would move the last word onto a line no one can see.
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // Example: an area 20 pixels high with a 13-pixel font is less than 26, so the text stays on
    // one line.
    if ((format & DT_WORDBREAK) && area.Height() < 2 * int(metrics.tmHeight))
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE;
    if (!IsWindowEnabled()) {
        // Disabled text takes the engraved look instead of the normal text colour.
        ClassicLook::DrawEngravedText(dc, text, rect, format);
        return;
    }
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &rect, format);
}

void CStatic::PaintImage(CDC& dc, const CRect& area) {
    SIZE size{0, 0};
    // When the type has no created bitmap or no icon, the area keeps the background alone.
    if (Type() == SS_BITMAP && m_bitmap && m_bitmap->IsCreated())
        size = m_bitmap->GetSize();
    else if (Type() == SS_ICON && m_icon)
        size = SIZE{m_icon->width, m_icon->height};
    else
        return;
    int x = area.left, y = area.top;
    if (GetStyle() & SS_CENTERIMAGE) {
        // Example: a 32-pixel image in an area 40 pixels wide starts 4 pixels in. An image larger
        // than the area starts before it and is cut by the clip below.
        x += (area.Width() - size.cx) / 2;
        y += (area.Height() - size.cy) / 2;
    }
    // The clip keeps the picture inside the border, and RestoreDC(-1) removes the clip again.
    dc.SaveDC();
    dc.IntersectClipRect(area);
    if (Type() == SS_ICON) {
        dc.DrawIcon(x, y, m_icon);
    } else {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        // The bitmap is copied from a memory context. The old object is selected back before that
        // context goes away.
        CBitmap* old = memory.SelectObject(m_bitmap);
        dc.BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    dc.RestoreDC(-1);
}

void CStatic::PaintShape(CDC& dc, const CRect& area) {
    CRect r = area;
    switch (Type()) {
        case SS_BLACKRECT: dc.FillSolidRect(r, GetSysColor(COLOR_WINDOWFRAME)); break;
        case SS_GRAYRECT: dc.FillSolidRect(r, GetSysColor(COLOR_BTNSHADOW)); break;
        case SS_WHITERECT: dc.FillSolidRect(r, GetSysColor(COLOR_WINDOW)); break;
        case SS_BLACKFRAME: {
            CBrush brush(GetSysColor(COLOR_WINDOWFRAME));
            ClassicLook::FrameRect(dc, r, &brush);
            break;
        }
        case SS_GRAYFRAME: {
            CBrush brush(GetSysColor(COLOR_BTNSHADOW));
            ClassicLook::FrameRect(dc, r, &brush);
            break;
        }
        case SS_WHITEFRAME: {
            CBrush brush(GetSysColor(COLOR_WINDOW));
            ClassicLook::FrameRect(dc, r, &brush);
            break;
        }
        // Etched lines draw only the top or left edge of the area, so a tall horizontal line shows
        // at its top.
        case SS_ETCHEDHORZ: ClassicLook::DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
        case SS_ETCHEDVERT: ClassicLook::DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
        case SS_ETCHEDFRAME: ClassicLook::DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
        default: break;
    }
}
