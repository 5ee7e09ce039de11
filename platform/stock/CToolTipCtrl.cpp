/*
 * Keeps a list of tools, each a window plus an id with a rectangle or the whole client area, and
 * runs one popup window that shows the text of the tool under the pointer. RelayEvent turns the
 * owner's mouse messages into the hovered tool and a show timer. The show timer calls Show, which
 * sizes and places the popup and starts the hide timer. m_hoverTool, m_shown and m_suppressed are
 * shared by RelayEvent, the timers and Paint, and decide whether and what the popup draws.
 */
#include "platform/stock/CToolTipCtrl.h"

#include <algorithm>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CClientDC.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/WindowManager.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kMarginX = 3;
constexpr int kMarginY = 2;
// Added to the pointer's y, after scaling, to place the tip's top edge.
constexpr int kCursorHeight = 20;  // the tip appears below the pointer

// The text's distance from the tip's edge: the frame line and the margin.
CSize TextInset() {
    const int frame = ClassicLook::LineWidth();
    return CSize(frame + DisplayScale::Scale(kMarginX), frame + DisplayScale::Scale(kMarginY));
}

}  // namespace

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
    // The window starts 1 by 1 pixel and hidden; Show gives it its real size and position each
    // time it appears.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "tooltips_class32", "", WS_POPUP | style, CRect(0, 0, 1, 1),
                    owner, 0);
}

// Returns a pointer into m_tools, which is only valid until the next AddTool grows the vector.
CToolTipCtrl::Tool* CToolTipCtrl::FindTool(CWnd* wnd, UINT_PTR toolId) {
    for (Tool& tool : m_tools)
        if (tool.wnd == wnd && tool.id == toolId) return &tool;
    return nullptr;
}

void CToolTipCtrl::GetText(std::string& text, CWnd* wnd, UINT_PTR toolId) const {
    text.clear();
    // AddTool refuses a second tool with the same window and id, so at most one tool matches here.
    for (const Tool& tool : m_tools)
        if (tool.wnd == wnd && tool.id == toolId) text = tool.text;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, LPCRECT rect, UINT_PTR toolId) {
    // A null window or an existing window and id pair fails without changing anything.
    if (!wnd || FindTool(wnd, toolId)) return FALSE;
    Tool tool;
    tool.wnd = wnd;
    tool.id = toolId;
    tool.wholeClient = rect == nullptr;
    if (rect) tool.rect = *rect;
    tool.text = text ? text : "";
    m_tools.push_back(tool);
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId) {
    Tool* tool = FindTool(wnd, toolId);
    if (!tool) return;
    tool->text = text ? text : "";
    // Showing again re-measures and moves the tip for the new text and restarts its display time.
    if (m_shown && m_hoverTool >= 0 && &m_tools[size_t(m_hoverTool)] == tool) Show();
}

void CToolTipCtrl::Activate(BOOL activate) {
    m_active = activate != FALSE;
    if (!m_active) Hide();
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    int previous = m_maxWidth;
    m_maxWidth = width;
    return previous;
}

std::string CToolTipCtrl::GetShownText() const {
    return m_shown && m_hoverTool >= 0 ? m_tools[size_t(m_hoverTool)].text : std::string();
}

void CToolTipCtrl::DescribeForAccessibility(AccessibleDescription& description) const {
    description.role = AccessibleRole::ToolTip;
    description.name = GetShownText();
}

// Tools are tested in the order they were added, so where rectangles overlap the earlier tool
// wins.
int CToolTipCtrl::ToolAt(CWnd* wnd, POINT clientPoint) const {
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const Tool& tool = m_tools[i];
        if (tool.wnd != wnd) continue;
        CRect rect = tool.rect;
        // For a whole-client tool the rectangle is read now, so a window resized after AddTool is
        // still covered exactly.
        if (tool.wholeClient) wnd->GetClientRect(&rect);
        if (rect.PtInRect(clientPoint)) return int(i);
    }
    return -1;
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
    if (!msg || !m_hWnd) return;
    switch (msg->message) {
        case WM_MOUSEMOVE: {
            int tool = ToolAt(msg->hwnd, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
            // Moves within the same tool, or over no tool twice, return here, so the initial delay
            // counts from entering the tool rather than from the last move.
            if (tool == m_hoverTool) return;
            Hide();
            m_hoverTool = tool;
            // Reaching a different tool, or none, ends the block left by a button press or the
            // display timeout.
            m_suppressed = false;
            if (tool >= 0 && m_active) SetTimer(kShowTimer, kInitialDelayMs);
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
            Hide();
            // Suppression only applies when the press happens over a tool; it lasts until the
            // pointer reaches another tool.
            m_suppressed = m_hoverTool >= 0;
            return;
        case WM_MOUSELEAVE:
            Hide();
            // m_suppressed stays set here, but the next move onto a tool differs from -1 and
            // clears it.
            m_hoverTool = -1;
            return;
        default: return;
    }
}

CSize CToolTipCtrl::TextSize(const std::string& text) const {
    CClientDC dc(const_cast<CToolTipCtrl*>(this));
    dc.SelectObject(ControlPaint::ControlFont(this));
    // With no maximum the measuring rectangle is 4096 pixels wide and DT_SINGLELINE keeps the text
    // on one line; with one, lines wrap at m_maxWidth.
    CRect rect(0, 0, m_maxWidth > 0 ? m_maxWidth : 4096, 0);
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    dc.DrawText(text, &rect, format);
    return CSize(rect.Width(), rect.Height());
}

void CToolTipCtrl::Show() {
    // Killed first so a Show called directly, as from UpdateTipText, leaves no pending timer to
    // show again.
    KillTimer(kShowTimer);
    if (!m_active || m_suppressed || m_hoverTool < 0) return;
    const std::string& text = m_tools[size_t(m_hoverTool)].text;
    // An empty text shows nothing, and the show timer is already killed.
    if (text.empty()) return;
    CSize size = TextSize(text);
    const CSize inset = TextInset();
    int width = size.cx + 2 * inset.cx;
    int height = size.cy + 2 * inset.cy;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    SIZE screen = WindowManager::Instance().GetDriver().ScreenSize();
    width = std::min(width, int(screen.cx));
    height = std::min(height, int(screen.cy));
    // For a 108 by 19 tip with the pointer at x 1900 on a 1920-pixel screen, x becomes min(1900,
    // 1812) = 1812, so the tip stays on screen.
    int x = std::max(0, std::min(int(cursor.x), int(screen.cx) - width));
    int y = cursor.y + DisplayScale::Scale(kCursorHeight);
    // When the tip would pass the bottom of the screen it goes above the pointer instead, but not
    // above the top.
    if (y + height > screen.cy) y = std::max(0, int(cursor.y) - height);
    MoveWindow(x, y, width, height, TRUE);
    // SW_SHOWNA shows the popup without activating it, so focus stays in the owner.
    ShowWindow(SW_SHOWNA);
    Invalidate(TRUE);
    m_shown = true;
    SetTimer(kHideTimer, kAutoPopMs);
}

void CToolTipCtrl::Hide() {
    // Both timers are killed even when nothing is shown, which also cancels a pending show.
    KillTimer(kShowTimer);
    KillTimer(kHideTimer);
    if (!m_shown) return;
    m_shown = false;
    ShowWindow(SW_HIDE);
}

LRESULT CToolTipCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kShowTimer) {
                Show();
                return 0;
            }
            if (wParam == kHideTimer) {
                Hide();
                // After the display time the tip stays hidden until the pointer moves to another
                // tool.
                m_suppressed = true;
                return 0;
            }
            break;
        case WM_PAINT: Paint(); return 0;
        // Paint fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        // HTTRANSPARENT passes clicks and hit tests through to the window beneath.
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
            // The pointer reached the tip itself: it gets out of the way.
            Hide();
            return 0;
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CToolTipCtrl::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_INFOBK));
    CBrush frame(GetSysColor(COLOR_INFOTEXT));
    ClassicLook::FrameRect(dc, client, &frame);
    if (m_hoverTool < 0) return;
    dc.SelectObject(ControlPaint::ControlFont(this));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    CRect text = client;
    const CSize inset = TextInset();
    text.DeflateRect(inset.cx, inset.cy);
    // The same flags as TextSize apart from DT_CALCRECT, so the text breaks where it was measured.
    UINT format = DT_NOPREFIX | DT_EXPANDTABS | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    dc.DrawText(m_tools[size_t(m_hoverTool)].text, &text, format);
}
