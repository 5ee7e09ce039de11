/*
 * Implements the label's state and behaviour apart from painting. Each setter stores its value in
 * members such as m_fontSpec, rebuilds m_labelFont from that spec when a font field changes, and
 * calls RepaintWithParent so that the label and the parent area beneath it redraw.
 * PreSubclassWindow reads the control's own font into m_fontSpec, so font setters called before it
 * are overwritten. A single timer flips the blink phase, and a click either notifies the parent or
 * hands a link to the shell.
 */
#include "controls/CLinkLabel.h"

#include <algorithm>
#include <cstring>

#include "platform/drawing/SysColors.h"
#include "platform/system/Shell.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/WindowManager.h"

namespace {

constexpr int kMaxPoints = 1000;  // beyond any label; keeps font sizes sane

}  // namespace

BEGIN_MESSAGE_MAP(CLinkLabel, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CLinkLabel::CLinkLabel() : m_textColour(GetSysColor(COLOR_WINDOWTEXT)) {
    // Fills the background whenever no solid background brush is set.
    m_systemBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

CLinkLabel::~CLinkLabel() {
    if (m_timerStarted && GetSafeHwnd()) KillTimer(kBlinkTimer);
    m_labelFont.DeleteObject();
    m_systemBrush.DeleteObject();
    m_backgroundBrush.DeleteObject();
}

void CLinkLabel::DescribeForAccessibility(AccessibleDescription& description) const {
    CStatic::DescribeForAccessibility(description);
    if (m_linkKind == NoLink && !m_notifyParent) return;
    description.role = AccessibleRole::Link;
    description.actions = {"click"};
}

void CLinkLabel::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    const CFont* font = GetFont();
    if (!font || !font->IsCreated()) font = static_cast<const CFont*>(GetStockObject(SYSTEM_FONT));
    if (font) font->GetLogFont(&m_fontSpec);
    RebuildFont();
}

void CLinkLabel::RebuildFont() {
    // If creation fails, the font stays uncreated and painting uses the device context's own font.
    m_labelFont.DeleteObject();
    m_labelFont.CreateFontIndirect(&m_fontSpec);
}

void CLinkLabel::RepaintWithParent() {
    // Does nothing before the window exists, so setters called then only store their values.
    if (!GetSafeHwnd()) return;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CWnd* parent = GetParent();
    if (!parent) return;
    CRect covered;
    GetWindowRect(&covered);
    parent->ScreenToClient(&covered);
    // The parent redraws the label's rectangle, converted from screen to its client coordinates,
    // so that content beneath a transparent label is refreshed.
    parent->InvalidateRect(&covered, TRUE);
    parent->UpdateWindow();
}

// ---- colours ----

CLinkLabel& CLinkLabel::SetBackground(COLORREF colour, COLORREF gradientEnd, BOOL gradient) {
    m_backgroundColour = colour;
    m_gradientColour = gradientEnd;
    m_gradient = gradient != FALSE;
    m_backgroundBrush.DeleteObject();
    // A gradient leaves no solid brush, so painting calls FillGradient instead.
    if (!m_gradient) m_backgroundBrush.CreateSolidBrush(colour);
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetForeground(COLORREF colour) {
    m_textColour = colour;
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetEmbossColour(COLORREF colour) {
    m_embossColour = colour;
    RepaintWithParent();
    return *this;
}

// ---- text and font ----

CLinkLabel& CLinkLabel::ChangeText(const char* text) {
    if (!GetSafeHwnd()) return *this;
    SetWindowText(text ? text : "");
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetBold(BOOL bold) {
    m_fontSpec.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetFaceName(const char* faceName, BYTE charSet) {
    m_fontSpec.lfCharSet = charSet;
    // The record holds 31 characters; longer names are cut.
    std::memset(m_fontSpec.lfFaceName, 0, sizeof m_fontSpec.lfFaceName);
    // The memset leaves every unfilled byte zero, so the name stays terminated; a null faceName
    // leaves the face name empty.
    if (faceName) std::strncpy(m_fontSpec.lfFaceName, faceName, LF_FACESIZE - 1);
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetUnderline(BOOL underline) {
    m_fontSpec.lfUnderline = underline ? 1 : 0;
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetItalic(BOOL italic) {
    m_fontSpec.lfItalic = italic ? 1 : 0;
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetPointSize(int points) {
    // Out-of-range sizes are pulled in: 0 becomes 1 and 5000 becomes 1000.
    points = std::clamp(points, 1, kMaxPoints);
    // The screen's height and width of that size in the current face.
    CFont sized;
    LOGFONT measured{};
    // CreatePointFont takes tenths of a point (12 points is 120); if it fails, the spec keeps its
    // old size.
    if (sized.CreatePointFont(points * 10, m_fontSpec.lfFaceName) && sized.GetLogFont(&measured)) {
        m_fontSpec.lfHeight = measured.lfHeight;
        m_fontSpec.lfWidth = measured.lfWidth;
    }
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetEscapement(int degrees, BOOL rotated) {
    // The remainder keeps its sign: 450 degrees gives 900 tenths and -90 gives -900.
    const LONG tenths = LONG(degrees % 360) * 10;
    m_fontSpec.lfEscapement = tenths;
    m_fontSpec.lfOrientation = tenths;
    m_rotated = rotated != FALSE;
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetLogFont(const LOGFONT& logFont) {
    m_fontSpec = logFont;
    m_fontSpec.lfFaceName[LF_FACESIZE - 1] = '\0';
    RebuildFont();
    RepaintWithParent();
    return *this;
}

CLinkLabel& CLinkLabel::SetEmbossed(BOOL embossed, BOOL down) {
    m_embossed = embossed != FALSE;
    m_embossDown = down != FALSE;
    RepaintWithParent();
    return *this;
}

// ---- frame and transparency ----

CLinkLabel& CLinkLabel::SetStaticEdge(BOOL edge) {
    // The first argument is removed and the second added, so TRUE adds the edge and FALSE removes
    // it.
    ModifyStyleEx(edge ? 0 : WS_EX_STATICEDGE, edge ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    return *this;
}

CLinkLabel& CLinkLabel::SetThinBorder(BOOL border) {
    ModifyStyle(border ? 0 : WS_BORDER, border ? WS_BORDER : 0, SWP_FRAMECHANGED);
    return *this;
}

CLinkLabel& CLinkLabel::SetTransparentMode(BOOL transparent) {
    m_transparentMode = transparent != FALSE;
    // Siblings beneath are painted first from now on.
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    RepaintWithParent();
    return *this;
}

// ---- blinking ----

void CLinkLabel::StartBlinking(BlinkKind kind, BOOL blink) {
    // Both blink kinds share one timer, so starting either restarts it and replaces the other
    // kind.
    if (m_timerStarted && GetSafeHwnd()) KillTimer(kBlinkTimer);
    if (blink) {
        // The phase begins off, and the first tick, after kBlinkPeriodMs, turns it on.
        m_blinkPhase = false;
        m_timerStarted = true;
        SetTimer(kBlinkTimer, kBlinkPeriodMs);
        m_blinkKind = kind;
        return;
    }
    if (kind == BlinkingText) m_blinkKind = NoBlink;
    // Stopped blinking leaves the text visible, whichever kind was stopped.
    if (!m_blinkPhase) {
        m_blinkPhase = true;
        RepaintWithParent();
    }
}

CLinkLabel& CLinkLabel::BlinkText(BOOL blink) {
    StartBlinking(BlinkingText, blink);
    return *this;
}

CLinkLabel& CLinkLabel::BlinkBackground(BOOL blink) {
    StartBlinking(BlinkingBackground, blink);
    return *this;
}

void CLinkLabel::OnTimer(UINT_PTR id) {
    // Timers other than the blink timer go to default handling.
    if (id != kBlinkTimer) {
        Default();
        return;
    }
    m_blinkPhase = !m_blinkPhase;
    RepaintWithParent();
}

// ---- links ----

void CLinkLabel::SetLinkStyle() {
    // Any link kind sets the notify style; NoLink clears it even when the parent is to be
    // notified.
    if (m_linkKind != NoLink)
        ModifyStyle(0, SS_NOTIFY);
    else
        ModifyStyle(SS_NOTIFY, 0);
}

CLinkLabel& CLinkLabel::SetWebLink(BOOL link, BOOL notifyParent) {
    // Web and mail links share m_linkKind, so passing FALSE here also clears a mail link.
    m_linkKind = link ? WebLink : NoLink;
    m_notifyParent = notifyParent != FALSE;
    SetLinkStyle();
    return *this;
}

CLinkLabel& CLinkLabel::SetMailtoLink(BOOL link, BOOL notifyParent) {
    m_linkKind = link ? MailLink : NoLink;
    m_notifyParent = notifyParent != FALSE;
    SetLinkStyle();
    return *this;
}

CLinkLabel& CLinkLabel::SetTarget(const char* target) {
    // A null target is stored as empty, which makes a web link open the label's text.
    m_target = target ? target : "";
    return *this;
}

CLinkLabel& CLinkLabel::SetHoverCursor(HCURSOR cursor) {
    m_hoverCursor = cursor;
    return *this;
}

void CLinkLabel::OpenLink(const std::string& link) { ShellOpen(link); }

void CLinkLabel::OnLButtonDown(UINT, CPoint) {
    CWnd* parent = GetParent();
    // Notifying the parent takes precedence: the link is then not opened.
    if (m_notifyParent) {
        if (parent) {
            NMHDR header{this, UINT_PTR(GetDlgCtrlID()), kClickNotification};
            parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
        }
    } else if (m_linkKind == WebLink) {
        OpenLink(m_target.empty() ? GetWindowText() : m_target);
    } else if (m_linkKind == MailLink) {
        // The label's text is the address, prefixed with the mailto: scheme.
        OpenLink("mailto:" + GetWindowText());
    }
    // With the notify style the ordinary handling reports the click as a command.
    if (GetSafeHwnd()) Default();
}

BOOL CLinkLabel::OnSetCursor(CWnd*, UINT, UINT) {
    // TRUE tells the window system that the cursor is set and stops further handling.
    if (!m_hoverCursor) return BOOL(Default());
    ::SetCursor(m_hoverCursor);
    return TRUE;
}

void CLinkLabel::OnSysColorChange() {
    // Only the system brush follows the new colours; a set background brush and the text colour
    // stay as they were.
    m_systemBrush.DeleteObject();
    m_systemBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    RepaintWithParent();
}
