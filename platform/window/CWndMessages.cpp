// Message dispatch of CWnd: message maps, commands, notifications,
// reflection to controls, and the default behaviour of a window.

#include <cstring>

#include "platform/drawing/CDC.h"
#include "platform/drawing/SysColors.h"
// The one include of a higher layer: the default procedure hands an
// owner-drawn menu item to the menu that owns it, as the classic framework
// does, because a menu is not a window that could be sent the request.
#include "platform/menu/CMenu.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowManager.h"

// Ends every map chain. Its only entry has a null handler, which stops FindEntry's scan at once,
// and its base pointer is null, so a plain CWnd handles nothing through its map.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

// Derived classes override this so that FindEntry starts at the most derived map.
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Only these four kinds of entry also match on notification code and identifier range; every other
// entry matches on the message number alone.
static bool IsCommandEntry(UINT message) {
    return message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
           message == WM_REFLECT_BASE + WM_NOTIFY;
}

// Walks the maps from the most derived class to its bases, each in entry order. The first matching
// entry is called and the search stops, so a derived entry hides a base entry for the same message
// even when it declines. Returns 1 handled, 0 declined, -1 no match; *pResult takes the handler's
// result in both of the first two cases. Example: a WM_COMMAND entry with BN_CLICKED and ids
// 100..105 matches a click from id 103 but not from 106.
int CWnd::FindEntry(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message) continue;
            if (IsCommandEntry(message) && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
            LRESULT result = 0;
            const bool handled = e->pfn(this, wParam, lParam, &result);
            if (pResult) *pResult = result;
            return handled ? 1 : 0;
        }
    }
    return -1;
}

// Treats this contiguous range as the colour requests; the offset from WM_CTLCOLORMSGBOX is passed
// on as the kind of control.
static bool IsColourRequest(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// A declined entry still falls through to DefWindowProc, the same as an unmatched message.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Commands and notifications go through the virtual OnCommand and OnNotify, so the sending control
// gets its reflected turn before this map. All colour requests are folded into one WM_CTLCOLOR
// entry. pResult is written only when something handled the message.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if (IsColourRequest(message)) {
        // Lives on this stack frame; a handler gets its address only for the duration of the call.
        AFX_CTLCOLOR colour{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        handled = FindEntry(WM_CTLCOLOR, 0, 0, wParam, reinterpret_cast<LPARAM>(&colour), &result) == 1;
    } else {
        handled = FindEntry(message, 0, 0, wParam, lParam, &result) == 1;
    }
    if (handled && pResult) *pResult = result;
    return handled;
}

// lParam is taken as the sending control. It gets the command first only when it is an existing
// window other than this one, so a zero or stale lParam goes straight to the map.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    CWnd* control = reinterpret_cast<CWnd*>(lParam);
    if (control && WindowManager::Instance().Exists(control) && control != this) {
        LRESULT ignored = 0;
        if (control->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
    }
    // LOWORD is the identifier and HIWORD the notification code, as built by MAKEWPARAM(1001,
    // BN_CLICKED).
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnCmdMsg(UINT nID, UINT nCode, LRESULT* pResult) {
    // Rebuilt so that handlers reached through OnCmdMsg directly see the same wParam as from
    // WM_COMMAND; lParam is 0.
    const WPARAM wParam = MAKEWPARAM(nID, nCode);
    return FindEntry(WM_COMMAND, nCode, nID, wParam, 0, pResult) == 1 ? TRUE : FALSE;
}

// Same order as OnCommand, but the NMHDR header supplies everything: hwndFrom picks the control,
// and code and idFrom pick the map entry. A null header is reported as unhandled.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return FALSE;
    CWnd* control = header->hwndFrom;
    if (control && WindowManager::Instance().Exists(control) && control != this) {
        if (control->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    }
    return FindEntry(WM_NOTIFY, header->code, UINT(header->idFrom), wParam, lParam, pResult) == 1 ? TRUE : FALSE;
}

// Reflected entries are keyed by WM_REFLECT_BASE plus the message. Commands and notifications pass
// id 0, so a reflected entry's identifier range must include 0 to match.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    int found = -1;
    if (message == WM_COMMAND) {
        found = FindEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, pResult);
    } else if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header) found = FindEntry(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0, wParam, lParam, pResult);
    } else if (IsColourRequest(message)) {
        // Here the control is this window, so it names itself in the request.
        AFX_CTLCOLOR colour{this, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        found = FindEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, wParam, reinterpret_cast<LPARAM>(&colour), pResult);
        // A reflected colour handler that returns no brush leaves the parent's answer.
        if (found == 1 && pResult && *pResult == 0) found = 0;
    } else {
        found = FindEntry(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, pResult);
    }
    return found == 1 ? TRUE : FALSE;
}

// ---- default behaviour ----

LRESULT CWnd::DefaultColour(UINT message, WPARAM wParam, LPARAM lParam) {
    // The control named in lParam answers first, through its reflected colour entry. Otherwise
    // system colours apply: edits and list boxes get the window background, all other kinds the
    // button face, both with window text. The result is the matching system brush.
    CWnd* control = reinterpret_cast<CWnd*>(lParam);
    if (control && control != this && WindowManager::Instance().Exists(control)) {
        LRESULT result = 0;
        if (control->OnChildNotify(message, wParam, lParam, &result)) return result;
    }
    CDC* dc = reinterpret_cast<CDC*>(wParam);
    const bool edit = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const int background = edit ? COLOR_WINDOW : COLOR_BTNFACE;
    if (dc) {
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(background));
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// Each ancestor is asked first, and a nonzero answer ends the search. Example: over a button in a
// dialog, the dialog sees wParam naming the button, not itself, so it returns FALSE; the button
// then sets the arrow if the hit test is HTCLIENT.
LRESULT CWnd::DefaultSetCursor(WPARAM wParam, LPARAM lParam) {
    // The parent has the first say over its children's cursor.
    if (m_parent && m_parent->SendMessage(WM_SETCURSOR, wParam, lParam)) return TRUE;
    if (reinterpret_cast<CWnd*>(wParam) != this) return FALSE;
    // LOWORD of lParam is the hit-test code.
    if (LOWORD(uintptr_t(lParam)) == HTCLIENT) {
        ::SetCursor(LoadStockCursor(IDC_ARROW));
        return TRUE;
    }
    return FALSE;
}

// For owner-drawn menu items, hwndItem carries the menu handle, looked up as a CMenu. Measuring a
// menu item is left unhandled. For controls, a draw request names the window directly. A measure
// request names only an identifier, which is looked up among this window's direct children; the
// control then answers through its reflected entries.
static bool ReflectOwnerDraw(CWnd* parent, UINT message, WPARAM wParam, LPARAM lParam) {
    UINT type = 0;
    HWND item = nullptr;
    HMENU menu = nullptr;
    if (message == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!dis) return false;
        type = dis->CtlType;
        item = dis->hwndItem;
        menu = reinterpret_cast<HMENU>(dis->hwndItem);
    } else {
        const MEASUREITEMSTRUCT* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        if (!mis) return false;
        type = mis->CtlType;
        item = parent->GetDlgItem(int(mis->CtlID));
    }
    if (type == ODT_MENU) {
        // Menus are not windows: the menu object itself measures and draws.
        CMenu* owner = message == WM_DRAWITEM ? CMenu::FromHandlePermanent(menu) : nullptr;
        if (message == WM_DRAWITEM && owner) {
            owner->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return true;
        }
        return false;
    }
    if (!item || !WindowManager::Instance().Exists(item) || item == parent) return false;
    LRESULT ignored = 0;
    return item->OnChildNotify(message, wParam, lParam, &ignored) != FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint validate the update rectangle even though nothing is drawn.
            CDC* dc = BeginPaint(&ps);
            EndPaint(&ps);
            (void)dc;
            return 0;
        }
        // Zero tells the caller that the background was not erased.
        case WM_ERASEBKGND: return 0;
        // A top-level window with a driver window also passes the text to the driver as its
        // caption.
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            m_text = text ? text : "";
            if (!m_parent && m_driverWindow) WindowManager::Instance().GetDriver().SetCaption(m_driverWindow, m_text);
            Invalidate();
            return TRUE;
        }
        case WM_GETTEXTLENGTH: return LRESULT(m_text.size());
        // wParam is the buffer size including the terminator. Example: "Hello" with wParam 4
        // copies "Hel" and returns 3.
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            const size_t n = std::min(m_text.size(), size_t(wParam) - 1);
            std::memcpy(buffer, m_text.data(), n);
            buffer[n] = '\0';
            return LRESULT(n);
        }
        // LOWORD of lParam is the redraw flag. The font pointer is stored, not owned.
        case WM_SETFONT:
            m_font = reinterpret_cast<CFont*>(wParam);
            if (LOWORD(uintptr_t(lParam))) Invalidate();
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
        // A WM_CLOSE handler that does not call Default keeps the window alive.
        case WM_CLOSE: DestroyWindow(); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off before the comparison.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
            return 0;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_SETCURSOR: return DefaultSetCursor(wParam, lParam);
        case WM_CANCELMODE:
            if (WindowManager::Instance().Capture() == this) WindowManager::Instance().ReleaseCapture();
            return 0;
        case WM_DRAWITEM:
        case WM_MEASUREITEM: return ReflectOwnerDraw(this, message, wParam, lParam) ? TRUE : FALSE;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return DefaultColour(message, wParam, lParam);
        // lParam carries the callback given to SetTimer. It is called with the timer identifier
        // and the driver clock in milliseconds, cut to a DWORD. Without a callback nothing
        // happens.
        case WM_TIMER: {
            TIMERPROC proc = reinterpret_cast<TIMERPROC>(lParam);
            if (proc) proc(this, WM_TIMER, UINT_PTR(wParam), DWORD(WindowManager::Instance().GetDriver().NowMs()));
            return 0;
        }
        default: return 0;
    }
}

// ---- handlers: the ordinary handling ----

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
// DefWindowProc has no case for WM_GETDLGCODE, so a plain window answers 0 and never counts as
// DLGC_STATIC.
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
// Reaches HTCLIENT for every point, since the whole rectangle is client area.
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
// Through Default this reaches ReflectOwnerDraw, so the control, or for menus the CMenu, does the
// drawing.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
// The arguments are ignored; Default uses the message currently being handled, so the answer is
// DefaultColour's brush.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
