/*
 * Implements the button's behaviour apart from painting. The configuration calls set colours, the
 * flat look, the check state and the tooltip, and most of them then ask for a repaint. Message
 * handlers track hover, focus, enabling, and the dialog manager's default-button and check
 * messages. OnMouseMove sets the hover state and asks for one WM_MOUSELEAVE; CancelHover clears it
 * and is called by the leave, focus-loss, cancel-mode, deactivation and disable handlers. The
 * tooltip is created once the window exists and hears the mouse through PreTranslateMessage. A
 * click either toggles the check state or, when the owner-drawn menu holds entries, opens that
 * menu and posts the chosen command to the parent.
 */
#include "controls/CIconButton.h"

#include <algorithm>

#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/menu/CMenu.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/WindowManager.h"

namespace {

// The button registers a single tool under this id, and AddTool, UpdateTipText and GetText all
// address it through this id.
constexpr int kToolTipId = 1;
// Sizes on the 96-dpi layout; the screen's scale applies to them.
constexpr int kToolTipWidth = 400;
// The caption height in points on the 96-dpi layout; the constructor passes it negated, which asks
// for a character height rather than a cell height.
constexpr int kCaptionHeight = 12;

}  // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_CANCELMODE()
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_DESTROY()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_MEASUREITEM()
    ON_WM_MENUCHAR()
END_MESSAGE_MAP()

CIconButton::CIconButton() : m_pressedOffset(DisplayScale::Scale(1), DisplayScale::Scale(1)) {
    // Pixel heights are device pixels: scaled here, the caption grows with the screen.
    m_captionFont.CreateFont(-DisplayScale::Scale(kCaptionHeight), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    // There is no window yet, so the colours are set without asking for a repaint.
    ResetColours(FALSE);
}

CIconButton::~CIconButton() {
    // The button owns its images, so they are released here together with their masks.
    ReleaseImages();
    m_captionFont.DeleteObject();
    // OnDestroy normally destroys the tooltip already; this covers a button whose window was never
    // destroyed through that handler.
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
}

void CIconButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    const DWORD style = GetStyle();
    // Any style with the BS_CHECKBOX bit set makes the button toggle its check state on each
    // click.
    if (style & BS_CHECKBOX) m_checkBoxMode = true;
    // The default-button look has to be remembered here, because the owner-draw style set next
    // replaces the push-button type.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_isDefault = true;
    // The button draws itself from now on.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

// ---- configuration ----

int CIconButton::SetFlat(BOOL flat, BOOL repaint) {
    m_isFlat = flat != FALSE;
    if (repaint) Repaint();
    return Ok;
}

int CIconButton::SetColour(int index, COLORREF colour, BOOL repaint) {
    if (index < 0 || index >= kStateColourCount) return InvalidIndex;
    m_stateColours[index] = colour;
    if (repaint) Repaint();
    return Ok;
}

int CIconButton::OffsetColour(int index, int offset, BOOL repaint) {
    if (index < 0 || index >= kStateColourCount) return InvalidIndex;
    // The offset is applied equally to all three channels, so a range of ±255 covers every
    // possible shift.
    if (offset < -255 || offset > 255) return InvalidOffset;
    const COLORREF colour = m_stateColours[index];
    const int channels[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    // The offset is cut so that no channel leaves 0..255: the hue stays.
    int cut = offset;
    // For example, RGB(250,100,0) with offset +20 is limited to 5 and gives RGB(255,105,5), while
    // offset −20 is limited to 0 and leaves the colour unchanged.
    for (int channel : channels) cut = offset > 0 ? std::min(cut, 255 - channel) : std::max(cut, -channel);
    m_stateColours[index] = RGB(channels[0] + cut, channels[1] + cut, channels[2] + cut);
    if (repaint) Repaint();
    return Ok;
}

void CIconButton::ResetColours(BOOL repaint) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // Each of the three background states takes the button-face colour, and each foreground state
    // takes the button-text colour.
    m_stateColours[BackIn] = m_stateColours[BackOut] = m_stateColours[BackFocus] = face;
    m_stateColours[ForeIn] = m_stateColours[ForeOut] = m_stateColours[ForeFocus] = text;
    if (repaint) Repaint();
}

COLORREF CIconButton::GetColour(int index) const {
    // An index out of range yields CLR_INVALID instead of reading past the array.
    return index >= 0 && index < kStateColourCount ? m_stateColours[index] : CLR_INVALID;
}

int CIconButton::SetChecked(BOOL checked, BOOL repaint) {
    // Outside check-box mode the call changes nothing but still reports Ok.
    if (!m_checkBoxMode) return Ok;
    m_checkState = checked ? TRUE : FALSE;
    if (repaint) Repaint();
    return Ok;
}

void CIconButton::SetToolTipText(const char* text, BOOL activate) {
    if (!text) return;
    PrepareToolTip();
    if (!m_toolTip.GetSafeHwnd()) return;
    // The tool is added only on the first call; later calls just replace its text.
    if (m_toolTip.GetToolCount() == 0) m_toolTip.AddTool(this, text, nullptr, kToolTipId);
    m_toolTip.UpdateTipText(text, this, kToolTipId);
    m_toolTip.Activate(activate);
}

void CIconButton::DescribeForAccessibility(AccessibleDescription& description) const {
    CButton::DescribeForAccessibility(description);
    std::string tip;
    m_toolTip.GetText(tip, const_cast<CIconButton*>(this), kToolTipId);
    // For a caption-less button the tooltip becomes the name. A tooltip that differs from the
    // caption becomes the description, and one equal to the caption is not repeated.
    if (description.name.empty())
        description.name = tip;
    else if (tip != description.name)
        description.description = tip;
    if (m_checkBoxMode) {
        description.states |= AccessibleDescription::Checkable;
        if (m_checkState) description.states |= AccessibleDescription::Checked;
    }
}

void CIconButton::PrepareToolTip() {
    // The tooltip needs the button's window as its parent, so creation waits until that window
    // exists and happens only once.
    if (m_toolTip.GetSafeHwnd() || !GetSafeHwnd()) return;
    if (!m_toolTip.Create(this, 0)) return;
    // The tooltip starts inactive, and SetToolTipText activates it once a text is given.
    m_toolTip.Activate(FALSE);
    m_toolTip.SetMaxTipWidth(DisplayScale::Scale(kToolTipWidth));
}

BOOL CIconButton::PreTranslateMessage(MSG* msg) {
    // The constructor runs before any window exists, so preparation is tried again on every
    // message until it succeeds. Relaying every message lets the tooltip see the mouse moving over
    // the button.
    PrepareToolTip();
    if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
    // Fast clicking counts every click.
    if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

// ---- hover ----

void CIconButton::CancelHover() {
    // Only the flat look lights up under the pointer, so a classic button never needs clearing.
    if (!m_isFlat || !m_mouseOver) return;
    m_mouseOver = false;
    Repaint();
}

void CIconButton::OnMouseMove(UINT flags, CPoint point) {
    // The default handling runs first, so the button's own mouse behaviour is kept whatever the
    // hover logic decides.
    Default();
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* under = WindowFromPoint(screen);
    // A drag that started elsewhere doesn't light the button up.
    if ((flags & MK_LBUTTON) && !m_mouseOver) return;
    if (!m_isFlat) return;
    if (under != this) {
        CancelHover();
        return;
    }
    if (m_mouseOver) return;
    m_mouseOver = true;
    Repaint();
    // Tracking is requested only on the move that enters the button, because later moves return
    // above while the hover state is set; the leave it asks for arrives as OnMouseLeave.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, this, HOVER_DEFAULT};
    TrackMouseEvent(&track);
}

void CIconButton::OnMouseLeave() {
    Default();
    CancelHover();
    // The tooltip hears only what passes through this button: that the
    // pointer left it too, so that it shows again when the pointer returns.
    if (m_toolTip.GetSafeHwnd()) {
        MSG leave{};
        leave.hwnd = this;
        leave.message = WM_MOUSELEAVE;
        m_toolTip.RelayEvent(&leave);
    }
}

void CIconButton::OnKillFocus(CWnd*) {
    Default();
    CancelHover();
}

void CIconButton::OnCancelMode() {
    Default();
    CancelHover();
}

void CIconButton::OnActivate(UINT state, CWnd*, BOOL) {
    Default();
    // Losing activation ends the hover, because the pointer's later moves may not reach this
    // window.
    if (state == WA_INACTIVE) CancelHover();
}

void CIconButton::OnEnable(BOOL enable) {
    Default();
    if (enable) return;
    // A disabled button can't keep the keyboard: hand the focus on, but only
    // when it is this button's to give.
    CWnd* parent = GetParent();
    if (parent && GetFocus() == this) {
        // GetNextDlgTabItem can return this same button when it is the only tab stop; in that case
        // the focus goes to the parent instead.
        CWnd* next = parent->GetNextDlgTabItem(this);
        if (next && next != this)
            next->SetFocus();
        else
            parent->SetFocus();
    }
    CancelHover();
}

void CIconButton::OnSysColorChange() {
    Default();
    ResetColours(TRUE);
}

void CIconButton::OnDestroy() {
    // The tooltip is destroyed while the button's window still exists, before the default
    // destruction runs.
    if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
    Default();
}

// ---- button messages ----

UINT CIconButton::OnGetDlgCode() {
    const UINT code = UINT(Default());
    // The owner-draw style hides the push-button type from the dialog manager, so this code tells
    // it whether this is the default button.
    return code | (m_isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT CIconButton::OnSetStyle(WPARAM style, LPARAM redraw) {
    const UINT type = UINT(style) & BS_TYPEMASK;
    if (type == BS_DEFPUSHBUTTON) m_isDefault = true;
    if (type == BS_PUSHBUTTON) m_isDefault = false;
    // The dialog manager moves the default look with BM_SETSTYLE. The type is recorded here, and
    // the style passed on keeps the other bits but swaps the type for owner-draw, e.g.
    // BS_DEFPUSHBUTTON|WS_TABSTOP arrives as BS_OWNERDRAW|WS_TABSTOP.
    return DefWindowProc(BM_SETSTYLE, (style & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW, redraw);
}

LRESULT CIconButton::OnSetCheck(WPARAM check, LPARAM) {
    // An indeterminate check counts as checked, and SetChecked ignores it outside check-box mode.
    SetChecked(check == BST_CHECKED || check == BST_INDETERMINATE, TRUE);
    return 0;
}

LRESULT CIconButton::OnGetCheck(WPARAM, LPARAM) { return m_checkState; }

HBRUSH CIconButton::CtlColor(CDC*, UINT) { return nullptr; }

BOOL CIconButton::OnClicked() {
    // Taking the focus first makes the next paint show the focused state.
    SetFocus();
    if (m_checkBoxMode) {
        m_checkState = !m_checkState;
        Repaint();
    } else {
        MenuHandlesClick();
    }
    // The parent receives the click too.
    return FALSE;
}

// ---- the owner-drawn menu's requests ----

void CIconButton::OnMeasureItem(int, LPMEASUREITEMSTRUCT measure) {
    if (!MenuMeasuresItem(measure)) Default();
}

LRESULT CIconButton::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
    LRESULT result = 0;
    if (MenuAnswersChar(ch, flags, menu, &result)) return result;
    return Default();
}

// The button's owner-drawn menu answers these when a request concerns one of
// its menus; every other request gets the ordinary handling.
bool CIconButton::MenuMeasuresItem(LPMEASUREITEMSTRUCT measure) {
    // Only requests that the owner-drawn menu recognises as its own are measured here; any other
    // request returns false and gets the default handling.
    if (!measure || !m_menu.ConcernsOwnMenu(*measure)) return false;
    m_menu.MeasureItem(measure);
    return true;
}

bool CIconButton::MenuAnswersChar(UINT ch, UINT flags, CMenu* menu, LRESULT* result) {
    // Mnemonics are answered for the button's own menu and for any owner-drawn submenu.
    if (!menu || !(m_menu.IsOwnMenu(menu->m_hMenu) || COwnerDrawMenu::IsOwnerDrawnSubMenu(menu->m_hMenu))) return false;
    *result = COwnerDrawMenu::FindMnemonic(ch, flags, menu);
    return true;
}

// A loaded menu opens below the button; the command chosen goes to the
// parent as a menu command.
bool CIconButton::MenuHandlesClick() {
    const UINT count = m_menu.GetMenuItemCount();
    // GetMenuItemCount reports failure as UINT(-1), which counts as no menu, just like an empty
    // one.
    if (!m_menu.GetSafeHmenu() || count == 0 || count == UINT(-1)) return false;
    CRect window;
    GetWindowRect(&window);
    const UINT command =
        UINT(m_menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, window.left, window.bottom, this));
    CWnd* parent = GetParent();
    // Posting WM_COMMAND with notification code 0 and no control handle makes the choice look like
    // an ordinary menu command to the parent.
    if (command && parent && CWnd::IsWindow(parent)) parent->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return true;
}
