/*
 * Implements windows whose handle is the object itself, registered with the WindowManager
 * singleton from creation until destruction. Child windows sit in their parent's m_children, where
 * the front entry is topmost; top-level windows instead own a pixel Surface and a driver window,
 * and may have an owner. Every sent message goes through Dispatch, which pushes it as the
 * manager's current message, so Default inside a handler can forward it to DefWindowProc. Geometry
 * is kept in m_rect relative to the parent's client area, or in screen coordinates for top-level
 * windows. Destruction tears down owned windows, then children, then the driver window, and may
 * delete the object last.
 */
#include "platform/window/CWnd.h"

#include <algorithm>
#include <cstring>

#include "platform/window/AccessibleDescription.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/WindowManager.h"

// Sentinels compared only by address in SetWindowPos, to restack a window to the front or the
// back.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Too late for PostNcDestroy to delete the object: it is being deleted.
    m_autoDelete = false;
    // A window that still exists is destroyed here, so the manager and the parent no longer point
    // at this object.
    if (m_hWnd) DestroyWindow();
}

// A handle is a CWnd pointer here, so it maps to its object only while the manager still has it
// registered; otherwise the result is null.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return WindowManager::Instance().Exists(hWnd) ? hWnd : nullptr; }

// ---- creation and destruction ----

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    // The control ID travels in hMenu, and the size comes from the rectangle: rect (10,20,110,70)
    // gives x 10, y 20, cx 100, cy 50.
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hwndParent = pParentWnd;
    cs.hMenu = nID;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = dwStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    // Windows made through CreateEx go to the top of their parent's stacking order.
    return CreateWindowInternal(cs, false) ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// The driver popup kind comes from the class name; any other class counts as a dialog, which also
// decides whether showing it activates it.
static PopupKind PopupKindOfClass(const std::string& className) {
    if (className == "#32768") return PopupKind::Menu;
    if (className == "tooltips_class32") return PopupKind::Tooltip;
    return PopupKind::Dialog;
}

// Fails when this object is already a window, PreCreateWindow refuses, the parent is not
// registered, a child has no parent, or a top-level size is rejected by Surface.
bool CWnd::CreateWindowInternal(const CREATESTRUCT& csIn, bool atBottomOfZOrder) {
    if (m_hWnd) return false;
    // Works on a copy, so PreCreateWindow may adjust the values without touching the caller's
    // structure.
    CREATESTRUCT cs = csIn;
    if (!PreCreateWindow(cs)) return false;
    WindowManager& wm = WindowManager::Instance();
    CWnd* parent = cs.hwndParent;
    if (parent && !wm.Exists(parent)) return false;
    const bool child = (cs.style & WS_CHILD) != 0;
    if (child && !parent) return false;
    // Negative sizes become zero before the size check: cx -5 is treated as 0.
    if (cs.cx < 0) cs.cx = 0;
    if (cs.cy < 0) cs.cy = 0;
    if (!child && !Surface::SizeIsAcceptable(cs.cx, cs.cy)) return false;

    m_className = cs.lpszClass ? cs.lpszClass : "";
    m_text = cs.lpszName ? cs.lpszName : "";
    m_style = cs.style;
    m_exStyle = cs.dwExStyle;
    m_rect = CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    m_updateRect.SetRectEmpty();
    m_presentDirty.SetRectEmpty();
    // A child joins its parent's list at the front (topmost) unless atBottomOfZOrder asks for the
    // back; hit testing and GW_CHILD read from the front.
    if (child) {
        m_parent = parent;
        m_nID = cs.hMenu;
        if (atBottomOfZOrder)
            parent->m_children.push_back(this);
        else
            parent->m_children.insert(parent->m_children.begin(), this);
    } else {
        // A top-level window has no parent: a given parent becomes its owner, raised to that
        // parent's top-level ancestor, and the window gets its own surface of its size.
        m_parent = nullptr;
        m_owner = parent ? parent->GetTopLevelParent() : nullptr;
        m_nID = cs.hMenu;
        m_surface = std::make_unique<Surface>(cs.cx, cs.cy, 0xFFFFFFFFu);
    }
    // The handle is set before WM_CREATE is sent, because SendMessage does nothing while m_hWnd is
    // null.
    m_hWnd = this;
    wm.Register(this);
    if (wm.Observer()) wm.Observer()->WindowCreated(this);
    // Only top-level windows get a driver window, owned by the owner's driver window when there is
    // one.
    if (!child) {
        DriverWindowSpec spec;
        spec.caption = m_text;
        spec.rect = m_rect;
        spec.owner = m_owner ? m_owner->m_driverWindow : 0;
        spec.kind = PopupKindOfClass(m_className);
        m_driverWindow = wm.GetDriver().CreateWindow(spec);
    }

    const bool visible = (m_style & WS_VISIBLE) != 0;
    m_style &= ~WS_VISIBLE;  // shown below, once the window has been created
    cs.hwndParent = parent;
    // A WM_CREATE handler that returns -1 refuses the creation: the half-made window is destroyed
    // and creation fails.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return false;
    }
    if (!m_hWnd) return false;  // destroyed while being created
    // Showing waits until WM_CREATE has run, so WM_SHOWWINDOW and activation see a complete
    // window.
    if (visible) ShowWindow(SW_SHOW);
    return true;
}

BOOL CWnd::DestroyWindow() {
    // m_destroying makes a nested call, e.g. from a WM_DESTROY handler, return FALSE instead of
    // tearing down twice.
    if (!m_hWnd || m_destroying) return FALSE;
    m_destroying = true;
    WindowManager& wm = WindowManager::Instance();
    // A visible child leaves a hole in its parent, so the area it covered is repainted.
    if (m_parent && (m_style & WS_VISIBLE)) m_parent->InvalidateTree(m_rect, true, true);
    if (wm.Observer()) wm.Observer()->WindowDestroyed(this);
    SendMessage(WM_DESTROY);
    // Windows it owns go first, then its children.
    if (!m_parent) {
        // Works on a copy, because destroying owned windows changes the list; the Exists check
        // skips any already destroyed by an earlier one.
        const std::vector<CWnd*> tops = wm.TopLevels();
        for (CWnd* top : tops)
            if (wm.Exists(top) && top->m_owner == this) top->DestroyWindow();
    }
    // Each child removes itself from m_children as it is destroyed; when its DestroyWindow refuses
    // because it is already tearing down, Unlink removes it by hand so the loop still ends.
    while (!m_children.empty()) {
        CWnd* child = m_children.front();
        if (!child->DestroyWindow()) child->Unlink();
    }
    if (!m_parent && m_driverWindow) wm.GetDriver().DestroyWindow(m_driverWindow);
    m_driverWindow = 0;
    m_surface.reset();
    Unlink();
    // Read before unregistering, so that activation can pass to the owner afterwards.
    const bool wasActive = wm.Active() == this;
    wm.Unregister(this);
    m_hWnd = nullptr;
    // The owner becomes active again when its popup or dialog goes.
    if (wasActive && wm.Exists(m_owner) && m_owner->IsWindowVisible()) wm.SetActive(m_owner);
    // Cleared before PostNcDestroy, because the object may be deleted there and no member may be
    // touched after it.
    m_destroying = false;
    PostNcDestroy();  // may delete this
    return TRUE;
}

// Removes this window from its parent's child list; a top-level window has no list to leave.
void CWnd::Unlink() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

// The destructor clears m_autoDelete, so an object being deleted is never deleted a second time
// here.
void CWnd::PostNcDestroy() {
    if (m_autoDelete) delete this;
}

// ---- subclassing ----

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    // Only direct children of pParent are searched, by their control ID.
    if (!pParent || !pParent->m_hWnd) return FALSE;
    CWnd* existing = pParent->GetDlgItem(int(nID));
    if (!existing) return FALSE;
    return SubclassWindow(existing);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // This object must not be a window yet, and the target must be another registered window.
    if (m_hWnd || !hWnd || hWnd == this || !WindowManager::Instance().Exists(hWnd)) return FALSE;
    CWnd& previous = *hWnd;
    // The place is taken first, then TakeOverState reads the previous object while it still
    // exists, and only then is the previous object deleted when it auto-deletes; otherwise it is
    // left as an object without a window.
    TakeOverPlaceOf(previous);
    TakeOverState(previous);
    if (previous.m_autoDelete) delete &previous;
    PreSubclassWindow();
    Invalidate();
    return TRUE;
}

// Copies identity, geometry and family, re-parents the children, puts this object in the previous
// one's slot in the parent's list so the stacking order is kept, and moves the surface over.
void CWnd::TakeOverPlaceOf(CWnd& previous) {
    WindowManager& wm = WindowManager::Instance();
    m_nID = previous.m_nID;
    m_style = previous.m_style;
    m_exStyle = previous.m_exStyle;
    m_className = previous.m_className;
    m_text = previous.m_text;
    m_font = previous.m_font;
    m_owner = previous.m_owner;
    m_rect = previous.m_rect;
    m_updateRect = previous.m_updateRect;
    m_eraseNeeded = previous.m_eraseNeeded;
    m_parent = previous.m_parent;
    m_children.swap(previous.m_children);
    for (CWnd* child : m_children) child->m_parent = this;
    if (m_parent) std::replace(m_parent->m_children.begin(), m_parent->m_children.end(), &previous, this);
    m_driverWindow = previous.m_driverWindow;
    m_surface = std::move(previous.m_surface);
    m_presentDirty = previous.m_presentDirty;

    // The previous object loses its handle and driver window, so its destructor or DestroyWindow
    // no longer tears down the window now shared with this object.
    previous.m_parent = nullptr;
    previous.m_driverWindow = 0;
    previous.m_hWnd = nullptr;
    m_hWnd = this;
    // Handed over first, so that a top-level window keeps its one place in
    // the stacking order.
    wm.Transfer(&previous, this);
    // This object is registered before the previous one is unregistered.
    wm.Register(this);
    wm.Unregister(&previous);
}

void CWnd::PreSubclassWindow() {}

void CWnd::TakeOverState(CWnd&) {}

// ---- identity and attributes ----

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    // Visibility and the disabled bit stay as they are; ShowWindow and EnableWindow own them.
    // Removing WS_VISIBLE together with another bit removes only the other bit.
    const DWORD kept = WS_VISIBLE | WS_DISABLED;
    const DWORD style = (m_style & ~(dwRemove & ~kept)) | (dwAdd & ~kept);
    // Observers are told only when the style really changed; FALSE reports no change.
    if (style == m_style) return FALSE;
    m_style = style;
    NotifyChanged();
    if (nFlags & SWP_FRAMECHANGED) Invalidate();
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    // Unlike ModifyStyle, every extended bit may change, and observers are not notified.
    const DWORD style = (m_exStyle & ~dwRemove) | dwAdd;
    if (style == m_exStyle) return FALSE;
    m_exStyle = style;
    if (nFlags & SWP_FRAMECHANGED) Invalidate();
    return TRUE;
}

void CWnd::SetWindowText(const char* lpszString) {
    // A null text is sent as an empty string, so handlers always receive a valid pointer.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

std::string CWnd::GetWindowText() const {
    if (!m_hWnd) return std::string();
    CWnd* self = const_cast<CWnd*>(this);
    // Length and text are both asked for by message, so a window that answers WM_GETTEXT itself is
    // honored; the buffer has one more byte for the terminator.
    const int length = int(self->SendMessage(WM_GETTEXTLENGTH));
    if (length <= 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    const int copied = int(self->SendMessage(WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0])));
    // The copied count is clamped to 0..length: if length is 5 and a handler reports 9 copied, 5
    // characters are kept.
    text.resize(size_t(std::max(0, std::min(copied, length))));
    return text;
}

int CWnd::GetWindowText(char* buffer, int maxCount) const {
    // Copies at most maxCount - 1 characters and always terminates: "Hello" with maxCount 4 gives
    // "Hel" and returns 3.
    if (!buffer || maxCount <= 0) return 0;
    const std::string text = GetWindowText();
    const int n = std::min(int(text.size()), maxCount - 1);
    std::memcpy(buffer, text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    // The redraw flag travels in the low word of lParam.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont), MAKELPARAM(bRedraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const {
    // The font comes back as the message result and is cast back to a pointer; a window not yet
    // created has none.
    return m_hWnd ? reinterpret_cast<CFont*>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)) : nullptr;
}

// ---- family ----

CWnd* CWnd::GetParent() const { return m_parent ? m_parent : m_owner; }

// Follows parent links only, never the owner, so a top-level window returns itself.
CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    while (w->m_parent) w = w->m_parent;
    return const_cast<CWnd*>(w);
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    // GW_CHILD gives the topmost child; GW_HWNDNEXT moves toward the bottom of the stacking order
    // and GW_HWNDPREV toward the top.
    if (nCmd == GW_CHILD) return m_children.empty() ? nullptr : m_children.front();
    if (nCmd == GW_OWNER) return m_owner;
    // Sibling queries on a top-level window return null.
    if (!m_parent) return nullptr;
    const auto& siblings = m_parent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return nullptr;
    switch (nCmd) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

// Only direct children are searched, and the topmost one with the ID wins.
CWnd* CWnd::GetDlgItem(int nID) const {
    for (CWnd* child : m_children)
        if (int(child->m_nID) == nID) return child;
    return nullptr;
}

// Breadth-first, so a match at a shallower depth wins over a deeper one, and within one depth the
// first in stacking order wins.
CWnd* CWnd::FindDescendant(int nID) const {
    std::vector<const CWnd*> level{this};
    while (!level.empty()) {
        std::vector<const CWnd*> next;
        for (const CWnd* w : level)
            for (CWnd* child : w->m_children) {
                if (int(child->m_nID) == nID) return child;
                next.push_back(child);
            }
        level.swap(next);
    }
    return nullptr;
}

// TRUE only for strict descendants by parent links: the window itself, owned windows and null all
// give FALSE.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    for (const CWnd* w = pWnd ? pWnd->m_parent : nullptr; w; w = w->m_parent)
        if (w == this) return TRUE;
    return FALSE;
}

// clientPoint is in this window's client coordinates; children are tried from the top down and
// hidden ones are skipped.
CWnd* CWnd::DeepHit(POINT clientPoint) {
    for (CWnd* child : m_children) {
        if (!(child->m_style & WS_VISIBLE) || !child->m_rect.PtInRect(clientPoint)) continue;
        // Mouse input over a disabled control goes to its parent.
        if (child->m_style & WS_DISABLED) return this;
        // Coordinates move into the child's client area: point (30,40) over a child at (10,10)
        // becomes (20,30).
        CWnd* hit = child->DeepHit(CPoint(clientPoint) - child->m_rect.TopLeft());
        if (hit) return hit;
    }
    CPoint screen(clientPoint);
    ClientToScreen(&screen);
    // A window answering HTTRANSPARENT returns null, so the caller goes on with the next sibling
    // or with the parent itself.
    if (SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) return nullptr;
    return this;
}

// Top-level windows are tried from the end of the visible list, so later entries count as lying
// above earlier ones.
CWnd* CWnd::WindowFromPoint(POINT screenPoint) {
    const std::vector<CWnd*> tops = WindowManager::Instance().VisibleTopLevels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        CWnd* top = *it;
        if (!top->m_rect.PtInRect(screenPoint)) continue;
        if (top->m_style & WS_DISABLED) return top;
        CWnd* hit = top->DeepHit(CPoint(screenPoint) - top->m_rect.TopLeft());
        // A top-level window under the point is hit even when it reports itself transparent.
        return hit ? hit : top;
    }
    return nullptr;
}

// ---- geometry ----

void CWnd::GetClientRect(LPRECT lpRect) const {
    // The client area is the whole window with its origin at (0,0); no frame is taken off.
    if (lpRect) *lpRect = CRect(0, 0, m_rect.Width(), m_rect.Height());
}

// The window rectangle is given in screen coordinates.
void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!lpRect) return;
    CRect r(0, 0, m_rect.Width(), m_rect.Height());
    ClientToScreen(&r);
    *lpRect = r;
}

// Adds the top-left corner of this window and of every ancestor: a child at (5,5) inside a
// top-level window at (100,200) maps client (1,1) to (106,206).
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (!lpPoint) return;
    for (const CWnd* w = this; w; w = w->m_parent) {
        lpPoint->x += w->m_rect.left;
        lpPoint->y += w->m_rect.top;
    }
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    if (!lpRect) return;
    CPoint origin(0, 0);
    ClientToScreen(&origin);
    CRect r(*lpRect);
    r.OffsetRect(origin);
    *lpRect = r;
}

// Subtracts the same accumulated origin that ClientToScreen adds.
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (!lpPoint) return;
    CPoint origin(0, 0);
    ClientToScreen(&origin);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (!lpRect) return;
    CPoint origin(0, 0);
    ClientToScreen(&origin);
    CRect r(*lpRect);
    r.OffsetRect(-origin.x, -origin.y);
    *lpRect = r;
}

// Maps through screen coordinates; a null target leaves the result in screen coordinates.
void CWnd::MapWindowPoints(const CWnd* pwndTo, LPRECT lpRect) const {
    if (!lpRect) return;
    ClientToScreen(lpRect);
    if (pwndTo) pwndTo->ScreenToClient(lpRect);
}

void CWnd::MapWindowPoints(const CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    if (!lpPoint) return;
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    // Keeps the stacking order and activation; bRepaint FALSE suppresses the repaint.
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

// Negative sizes become zero; a top-level size rejected by Surface fails before anything changes.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    if (!m_hWnd) return FALSE;
    CRect rect = m_rect;
    if (!(nFlags & SWP_NOMOVE)) rect.MoveToXY(x, y);
    if (!(nFlags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(0, cx);
        rect.bottom = rect.top + std::max(0, cy);
    }
    if (!m_parent && !Surface::SizeIsAcceptable(rect.Width(), rect.Height())) return FALSE;
    const CRect old = m_rect;
    const bool moved = rect.TopLeft() != old.TopLeft();
    const bool sized = rect.Size() != old.Size();
    bool restacked = false;
    // wndBottom sends a child to the back, wndTop to the front, and any other window places it
    // directly below that sibling; a window not among the siblings sends it to the front.
    if (m_parent && !(nFlags & SWP_NOZORDER) && pWndInsertAfter) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (pWndInsertAfter == &wndBottom)
            siblings.push_back(this);
        else if (pWndInsertAfter == &wndTop)
            siblings.insert(siblings.begin(), this);
        else {
            auto it = std::find(siblings.begin(), siblings.end(), pWndInsertAfter);
            siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, this);
        }
        restacked = true;
    } else if (!m_parent && !(nFlags & SWP_NOZORDER) && pWndInsertAfter == &wndTop) {
        WindowManager::Instance().BringToTop(this);
    }
    m_rect = rect;
    // A visible child that moved, changed size or changed stacking repaints both its old and its
    // new area on the parent, unless SWP_NOREDRAW is given.
    if (m_parent) {
        if (!(nFlags & SWP_NOREDRAW) && (moved || sized || restacked) && (m_style & WS_VISIBLE)) {
            m_parent->InvalidateTree(old, true, true);
            m_parent->InvalidateTree(rect, true, true);
        }
    } else {
        // A top-level window that changes size gets its surface resized and repaints entirely; the
        // driver window follows any move or resize.
        if (sized) {
            m_surface->Resize(rect.Width(), rect.Height(), 0xFFFFFFFFu);
            Invalidate();
        }
        if (moved || sized) WindowManager::Instance().GetDriver().MoveWindow(m_driverWindow, rect);
    }
    // WM_MOVE and WM_SIZE are sent after m_rect has changed, so handlers read the new geometry.
    if (moved) SendMessage(WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (sized) SendMessage(WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
    if (nFlags & SWP_FRAMECHANGED) Invalidate();
    if (nFlags & SWP_SHOWWINDOW) ShowWindow((nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (nFlags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    return TRUE;
}

// ---- visibility and state ----

BOOL CWnd::ShowWindow(int nCmdShow) {
    // Returns the previous visibility; asking for the state the window is already in sends
    // nothing.
    if (!m_hWnd) return FALSE;
    const bool show = nCmdShow != SW_HIDE;
    const bool was = (m_style & WS_VISIBLE) != 0;
    if (show == was) return was;
    SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // A WM_SHOWWINDOW handler may destroy the window.
    if (!m_hWnd) return was;
    WindowManager& wm = WindowManager::Instance();
    if (show)
        m_style |= WS_VISIBLE;
    else
        m_style &= ~WS_VISIBLE;
    NotifyChanged();
    // A child being shown repaints itself entirely; a child being hidden repaints its area on the
    // parent.
    if (m_parent) {
        if (show)
            InvalidateTree(CRect(0, 0, m_rect.Width(), m_rect.Height()), true, true);
        else
            m_parent->InvalidateTree(m_rect, true, true);
    } else {
        if (show) {
            wm.BringToTop(this);
            Invalidate();
        }
        wm.GetDriver().ShowWindow(m_driverWindow, show);
        // Hiding the active top-level window hands activation back to its owner when the owner is
        // still visible.
        if (!show && wm.Active() == this && wm.Exists(m_owner) && m_owner->IsWindowVisible()) wm.SetActive(m_owner);
        // Only dialog-kind windows activate when shown, and not for SW_SHOWNA or
        // SW_SHOWNOACTIVATE; menus and tooltips never take activation.
        const bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                              PopupKindOfClass(m_className) == PopupKind::Dialog;
        if (show && activate) wm.SetActive(this);
    }
    return was;
}

// Visible only when this window and every ancestor have WS_VISIBLE; the owner is not consulted.
BOOL CWnd::IsWindowVisible() const {
    if (!m_hWnd) return FALSE;
    for (const CWnd* w = this; w; w = w->m_parent)
        if (!(w->m_style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    // Returns whether the window was disabled before; asking for the current state changes nothing
    // and sends nothing.
    const BOOL wasDisabled = (m_style & WS_DISABLED) ? TRUE : FALSE;
    if (!m_hWnd || (bEnable != FALSE) == !wasDisabled) return wasDisabled;
    WindowManager& wm = WindowManager::Instance();
    if (bEnable) {
        m_style &= ~WS_DISABLED;
    } else {
        m_style |= WS_DISABLED;
        // Disabling the window that holds the mouse capture sends it WM_CANCELMODE.
        if (wm.Capture() == this) SendMessage(WM_CANCELMODE);
    }
    if (!m_parent && m_driverWindow) wm.GetDriver().EnableWindow(m_driverWindow, bEnable != FALSE);
    SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    Invalidate();
    return wasDisabled;
}

// ---- messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A window that is not created, or already destroyed, answers 0 without any handler running.
    if (!m_hWnd) return 0;
    return Dispatch(this, message, wParam, lParam);
}

LRESULT CWnd::Dispatch(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = WindowManager::Instance();
    // The message is pushed as current with the time and cursor position, so Default within the
    // handler can forward it; nested sends stack and are popped in reverse order.
    MSG msg{wnd, message, wParam, lParam, DWORD(wm.GetDriver().NowMs()), wm.CursorPos()};
    wm.PushCurrent(msg);
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wm.PopCurrent();
    return result;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return FALSE;
    WindowManager& wm = WindowManager::Instance();
    // The time and cursor position are taken when the message is posted, not when it is delivered.
    wm.Post(MSG{this, message, wParam, lParam, DWORD(wm.GetDriver().NowMs()), wm.CursorPos()});
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    // Works on a copy, because handlers may create or destroy children; each child is checked
    // before the send and again before recursing.
    const std::vector<CWnd*> children = m_children;
    for (CWnd* child : children) {
        if (!WindowManager::Instance().Exists(child)) continue;
        child->SendMessage(message, wParam, lParam);
        if (bDeep && WindowManager::Instance().Exists(child))
            child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

LRESULT CWnd::Default() {
    // Replays the innermost message being dispatched; outside any dispatch the result is 0.
    const MSG* msg = WindowManager::Instance().Current();
    if (!msg) return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    WindowManager& wm = WindowManager::Instance();
    // Offers the message to its target and then to each ancestor until one consumes it, stopping
    // after hWndStop or at a window no longer registered.
    for (CWnd* w = pMsg->hwnd; w && wm.Exists(w); w = w->m_parent) {
        if (w->PreTranslateMessage(pMsg)) return TRUE;
        if (w == hWndStop) break;
    }
    return FALSE;
}

// ---- focus, capture, activation ----

CWnd* CWnd::SetFocus() { return WindowManager::Instance().SetFocus(this); }
CWnd* CWnd::GetFocus() { return WindowManager::Instance().Focus(); }
CWnd* CWnd::SetCapture() { return WindowManager::Instance().SetCapture(this); }
CWnd* CWnd::GetCapture() { return WindowManager::Instance().Capture(); }
CWnd* CWnd::GetActiveWindow() { return WindowManager::Instance().Active(); }

// ---- timers and modal loops ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    // A window not yet created gets no timer and 0 is returned.
    if (!m_hWnd) return 0;
    return WindowManager::Instance().SetTimer(this, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return WindowManager::Instance().KillTimer(this, nIDEvent) ? TRUE : FALSE; }

// The timeout argument is ignored; the manager runs the loop.
int CWnd::RunModalLoop(DWORD) { return WindowManager::Instance().RunModalLoop(this); }

void CWnd::EndModalLoop(int nResult) { WindowManager::Instance().EndModalLoop(this, nResult); }

bool CWnd::IsInModalLoop() const { return WindowManager::Instance().IsInModalLoop(this); }

int CWnd::MessageBox(const char* lpszText, const char* lpszCaption, UINT nType) {
    // The box belongs to the top-level ancestor; null texts are shown as empty strings.
    return MessageBoxService::Run(m_hWnd ? GetTopLevelParent() : nullptr, lpszText ? lpszText : "",
                                  lpszCaption ? lpszCaption : "", nType);
}

// By default a window has no script items to locate.
bool CWnd::LocateScriptItem(ScriptItem, int, POINT&) const { return false; }

// ---- assistive technology ----

void CWnd::DescribeForAccessibility(AccessibleDescription& description) const {
    // Children are described as panels; top-level windows are dialogs, marked modal while their
    // modal loop runs.
    description.name = m_text;
    if (m_parent) {
        description.role = AccessibleRole::Panel;
        return;
    }
    description.role = AccessibleRole::Dialog;
    if (IsInModalLoop()) description.states |= AccessibleDescription::Modal;
}

bool CWnd::DoAccessibleAction(int item, int action) {
    // Only action 0 exists; a negative item clicks the window's centre, e.g. (100,50) for a 200 by
    // 100 window.
    if (action != 0) return false;
    if (item < 0) return ClickAt(CRect(0, 0, m_rect.Width(), m_rect.Height()).CenterPoint());
    AccessibleDescription description;
    DescribeForAccessibility(description);
    // An item beyond the list, or one offering no actions, is refused.
    if (item >= int(description.items.size()) || description.items[size_t(item)].actions.empty()) return false;
    return ClickAt(description.items[size_t(item)].rect.CenterPoint());
}

bool CWnd::EditAccessibleText(int, int, const std::string&) { return false; }

bool CWnd::SelectAccessibleText(int, int) { return false; }

void CWnd::NotifyChanged() {
    if (WindowObserver* observer = WindowManager::Instance().Observer()) observer->WindowChanged(this);
}

bool CWnd::ClickAt(CPoint clientPoint) {
    // Refused for hidden or disabled windows; once input was sent, the result is true even if the
    // click closed the window.
    if (!m_hWnd || !IsWindowVisible() || !IsWindowEnabled()) return false;
    CWnd* top = GetTopLevelParent();
    CPoint point = clientPoint;
    ClientToScreen(&point);
    top->ScreenToClient(&point);
    WindowManager& wm = WindowManager::Instance();
    const POINT pointer = wm.CursorPos();
    // The click is sent as real input on the top-level driver window, in that window's client
    // coordinates.
    InputEvent event;
    event.window = top->m_driverWindow;
    event.x = point.x;
    event.y = point.y;
    // The pointer comes first: menus choose the item under it.
    event.type = InputEvent::Type::MouseMove;
    wm.DeliverInput(event);
    // A click can destroy the top-level window, e.g. by closing a dialog, so each step checks it
    // still exists.
    if (!wm.Exists(top)) return true;
    event.type = InputEvent::Type::MouseDown;
    wm.DeliverInput(event);
    if (!wm.Exists(top)) return true;
    event.type = InputEvent::Type::MouseUp;
    wm.DeliverInput(event);
    if (!wm.Exists(top)) return true;
    // Then back where the user's pointer is: the control does not stay lit
    // as hovered, and its tooltip comes when the pointer really does.
    event.type = InputEvent::Type::MouseMove;
    // The pointer position read before the click is mapped back into the top-level window's client
    // coordinates.
    event.x = pointer.x - top->m_rect.left;
    event.y = pointer.y - top->m_rect.top;
    wm.DeliverInput(event);
    return true;
}
