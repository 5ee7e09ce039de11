/*
 * Implements the stock button: every behaviour sits in DefWindowProc and works through the BS_
 * type bits of the style. A mouse press (with capture) or a Space press sets m_pushed, which only
 * repaints. A release inside the button, or Space coming up, sends BM_CLICK. BM_CLICK updates the
 * check state of the auto types through BM_SETCHECK and then tells the parent with BN_CLICKED. The
 * check state is read and written through BM_GETCHECK and BM_SETCHECK, which normalise the value
 * and repaint. Painting, the dialog code and the accessibility description each branch on the same
 * type bits.
 */
#include "platform/stock/CButton.h"

#include <algorithm>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/WindowManager.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kCheckBoxSize = 13;
// The radio glyph is narrower than the check box but is drawn inside a check box's column, so
// captions line up whichever kind the button is.
constexpr int kRadioSize = 12;
constexpr int kCheckTextGap = 4;
constexpr int kPushTextInset = 2;
// How far the push button's focus rectangle sits inside the face, after any default-button frame
// is removed.
constexpr int kFocusInset = 3;
// The caption starts this far in from the left edge and is clipped this far from the right edge.
constexpr int kGroupTextIndent = 8;
constexpr int kGroupTextGap = 2;  // the background kept clear beside the caption

}  // namespace

BEGIN_MESSAGE_MAP(CButton, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

CButton::CButton() = default;
CButton::~CButton() = default;

// The class name "Button" is also how UncheckGroupSiblings recognises sibling buttons that are not
// CButton objects.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}

// Only the check and pushed states are carried over. A mouse or Space press in progress on the
// previous window is not resumed, because m_tracking and m_spaceDown start false.
void CButton::TakeOverState(CWnd& previous) {
    if (auto* button = dynamic_cast<CButton*>(&previous)) {
        m_check = button->m_check;
        m_pushed = button->m_pushed;
    }
}

// The four check box types; together with IsRadio this decides whether m_check means anything for
// the button.
bool CButton::IsCheckLike() const {
    UINT type = Type();
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool CButton::IsRadio() const {
    UINT type = Type();
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool CButton::HasFocus() const { return GetFocus() == this; }

// Goes through the message, so the normalisation in DefWindowProc and any BM_SETCHECK handler in a
// derived class's map both apply.
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }

void CButton::Click() { SendMessage(BM_CLICK); }

// Does nothing by default; owner-drawn buttons reach this through the reflected WM_DRAWITEM, and
// derived classes override it to draw.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// A BS_DEFPUSHBUTTON is always the default. Otherwise the parent's DM_GETDEFID answer decides: for
// example, an answer with DC_HASDEFID in the high word and 7 in the low word makes the button with
// control id 7 the default.
bool CButton::IsDialogDefault() const {
    if (Type() == BS_DEFPUSHBUTTON) return true;
    CWnd* parent = GetParent();
    if (!parent) return false;
    const DWORD defId = DWORD(parent->SendMessage(DM_GETDEFID));
    return HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == GetDlgCtrlID();
}

// Group boxes are panels with no focus state or actions. A check box or radio button reports
// Checked only for BST_CHECKED, so an indeterminate one reads as checkable but unchecked.
void CButton::DescribeForAccessibility(AccessibleDescription& description) const {
    description.name = AccessibleDescription::WithoutMnemonics(GetWindowText());
    if (Type() == BS_GROUPBOX) {
        description.role = AccessibleRole::Panel;
        return;
    }
    description.states |= AccessibleDescription::Focusable;
    description.actions = {"click"};
    if (IsCheckLike() || IsRadio()) {
        description.role = IsRadio() ? AccessibleRole::RadioButton : AccessibleRole::CheckBox;
        description.states |= AccessibleDescription::Checkable;
        if (m_check == BST_CHECKED) description.states |= AccessibleDescription::Checked;
        return;
    }
    description.role = AccessibleRole::PushButton;
    if (m_pushed) description.states |= AccessibleDescription::Pressed;
    if (IsDialogDefault()) description.states |= AccessibleDescription::IsDefault;
}

// Repaints only when the state changes; Invalidate(FALSE) is enough because WM_ERASEBKGND erases
// nothing and Paint covers the client area.
void CButton::SetPushed(bool pushed) {
    if (m_pushed == pushed) return;
    m_pushed = pushed;
    Invalidate(FALSE);
}

// Returns quietly when there is no parent or the parent does not list this button among its
// children.
void CButton::UncheckGroupSiblings() {
    CWnd* parent = GetParent();
    if (!parent) return;
    const std::vector<CWnd*>& siblings = parent->GetChildren();
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != this) ++self;
    if (self == siblings.size()) return;
    // The group runs from the nearest WS_GROUP at or before this button to the
    // next WS_GROUP after it.
    size_t first = self;
    while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP)) --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        CWnd* sibling = siblings[i];
        // Only a WS_GROUP after this button ends the group; the one at first, at or before it,
        // starts it.
        if (i > self && (sibling->GetStyle() & WS_GROUP)) break;
        if (sibling == this) continue;
        // The BS_ bits are read only from buttons, because the same low style bits mean other
        // things in other window classes.
        if (sibling->GetWindowClassName() != "Button" && !dynamic_cast<CButton*>(sibling)) continue;
        // The uncheck goes as a message, so each sibling's own BM_SETCHECK handling also drops its
        // WS_TABSTOP.
        if ((sibling->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) sibling->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    }
}

// Tells a dialog what kind of control this is: default and non-default push buttons are told
// apart, radios are marked, a group box counts as static, and every other type is a plain button.
UINT CButton::DialogCode() const {
    switch (Type()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
    }
}

// Group boxes never take a press. Capture keeps move and release messages coming here after the
// pointer leaves, and a double click counts as another press.
void CButton::OnButtonDown() {
    if (Type() == BS_GROUPBOX) return;
    SetFocus();
    SetCapture();
    m_tracking = true;
    SetPushed(true);
}

// Moves matter only during a press that still holds the capture.
void CButton::OnButtonMove(WPARAM keys, CPoint point) {
    if (!m_tracking || GetCapture() != this) return;
    if (!(keys & MK_LBUTTON)) {
        // The release went elsewhere (a menu opened by the press took it):
        // the press ends without a click.
        m_tracking = false;
        ReleaseCapture();
        SetPushed(false);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // The pushed look follows the pointer, so dragging out of the button un-presses it and
    // dragging back in presses it again.
    SetPushed(client.PtInRect(point));
}

// A click happens only when the release lands inside the client area. The pushed state is cleared
// and the capture released before Click, so a BN_CLICKED handler finds the button up.
void CButton::OnButtonUp(CPoint point) {
    if (!m_tracking) return;
    m_tracking = false;
    CRect client;
    GetClientRect(&client);
    bool inside = client.PtInRect(point);
    if (GetCapture() == this) ReleaseCapture();
    SetPushed(false);
    if (inside) Click();
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;  // painting covers the whole button
        case WM_GETDLGCODE: return LRESULT(DialogCode());
        // HTTRANSPARENT lets mouse messages over a group box pass to the windows beneath it, such
        // as the controls it frames.
        case WM_NCHITTEST: return Type() == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: OnButtonDown(); return 0;
        case WM_MOUSEMOVE: OnButtonMove(wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
        case WM_LBUTTONUP: OnButtonUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
        case WM_CAPTURECHANGED:
            // lParam names the window gaining the capture. Losing the capture to any other window
            // ends the press without a click.
            if (m_tracking && reinterpret_cast<CWnd*>(lParam) != this) {
                m_tracking = false;
                SetPushed(false);
            }
            return 0;
        case WM_KEYDOWN:
            // m_spaceDown records that Space went down here, so a Space pressed elsewhere and
            // released over this button does not click it.
            if (wParam == VK_SPACE && Type() != BS_GROUPBOX) {
                m_spaceDown = true;
                SetPushed(true);
                return 0;
            }
            break;
        case WM_KEYUP:
            if (wParam == VK_SPACE && m_spaceDown) {
                m_spaceDown = false;
                SetPushed(false);
                Click();
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Losing focus in the middle of a Space press cancels it without a click.
            if (message == WM_KILLFOCUS) {
                m_spaceDown = false;
                SetPushed(false);
            }
            Invalidate(FALSE);
            // The parent hears of focus changes only when the button has BS_NOTIFY.
            if (CWnd* parent = GetParent(); parent && (GetStyle() & BS_NOTIFY))
                parent->SendMessage(
                    WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(this));
            return 0;
        case WM_ENABLE: Invalidate(FALSE); return 0;
        case WM_SETTEXT: {
            // The base class stores the new text first; the repaint then shows the new caption.
            LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            Invalidate(FALSE);
            return result;
        }
        // Buttons that are not check boxes or radios always read as unchecked.
        case BM_GETCHECK: return IsCheckLike() || IsRadio() ? m_check : BST_UNCHECKED;
        case BM_SETCHECK: {
            if (!IsCheckLike() && !IsRadio()) return 0;
            int check = int(wParam);
            bool threeState = Type() == BS_3STATE || Type() == BS_AUTO3STATE;
            // Normalises the value. BST_INDETERMINATE on a two-state box becomes checked, and any
            // other unknown value, such as 5, becomes unchecked.
            if (check == BST_INDETERMINATE && !threeState) check = BST_CHECKED;
            if (check != BST_CHECKED && check != BST_INDETERMINATE) check = BST_UNCHECKED;
            // The checked radio button is its group's tab stop, so that the
            // keyboard reaches a group whose buttons have none of their own.
            if (IsRadio()) ModifyStyle(check == BST_CHECKED ? 0 : WS_TABSTOP, check == BST_CHECKED ? WS_TABSTOP : 0);
            if (check != m_check) {
                m_check = check;
                Invalidate(FALSE);
            }
            return 0;
        }
        case BM_GETSTATE:
            // Combines the check value in the low bits with the pushed and focus flags.
            return LRESULT((IsCheckLike() || IsRadio() ? UINT(m_check) : 0u) | (m_pushed ? BST_PUSHED : 0u) |
                           (HasFocus() ? BST_FOCUS : 0u));
        case BM_SETSTATE: SetPushed(wParam != 0); return 0;
        case BM_SETSTYLE:
            // Only the type bits are replaced; the other style bits stay. A nonzero lParam asks
            // for a repaint.
            ModifyStyle(BS_TYPEMASK, DWORD(wParam) & BS_TYPEMASK);
            if (lParam) Invalidate(FALSE);
            return 0;
        case BM_CLICK: {
            // Disabled buttons and group boxes ignore clicks completely and send no BN_CLICKED.
            if (!IsWindowEnabled() || Type() == BS_GROUPBOX) return 0;
            switch (Type()) {
                case BS_AUTOCHECKBOX:
                    SendMessage(BM_SETCHECK, m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
                    break;
                // Cycles unchecked (0) to checked (1) to indeterminate (2) and back: (2 + 1) % 3 =
                // 0.
                case BS_AUTO3STATE: SendMessage(BM_SETCHECK, WPARAM((m_check + 1) % 3)); break;
                case BS_AUTORADIOBUTTON:
                    // Checks itself before unchecking the others. Plain BS_CHECKBOX, BS_3STATE and
                    // BS_RADIOBUTTON change nothing, which leaves the state to the parent's
                    // BN_CLICKED handler.
                    SendMessage(BM_SETCHECK, BST_CHECKED);
                    UncheckGroupSiblings();
                    break;
                default: break;
            }
            // Sent after the state change, so the parent reads the new check state.
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), BN_CLICKED),
                                    reinterpret_cast<LPARAM>(this));
            return 0;
        }
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CButton::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The control font is selected before any branch, so all painting and measuring uses it.
    dc.SelectObject(ControlPaint::ControlFont(this));
    switch (Type()) {
        case BS_OWNERDRAW: RequestOwnerDraw(dc, client); break;
        case BS_GROUPBOX: PaintGroupBox(dc, client); break;
        default:
            if (IsCheckLike() || IsRadio())
                PaintCheckOrRadio(dc, client);
            else
                PaintPushButton(dc, client);
            break;
    }
}

// Pushed maps to ODS_SELECTED, alongside focus and disabled. hDC points at this paint DC, which is
// valid only while the send lasts.
void CButton::RequestOwnerDraw(CDC& dc, const CRect& client) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(GetDlgCtrlID());
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState =
        (m_pushed ? ODS_SELECTED : 0u) | (HasFocus() ? ODS_FOCUS : 0u) | (IsWindowEnabled() ? 0u : ODS_DISABLED);
    item.hwndItem = this;
    item.hDC = &dc;
    item.rcItem = client;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item));
}

// A transparent background lets the backdrop painted earlier show behind the text. Disabled
// captions are drawn engraved instead of in COLOR_BTNTEXT.
void CButton::DrawCaption(CDC& dc, CRect rect, UINT format) {
    std::string caption = GetWindowText();
    dc.SetBkMode(TRANSPARENT);
    if (!IsWindowEnabled()) {
        ClassicLook::DrawEngravedText(dc, caption, rect, format);
        return;
    }
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(caption, &rect, format);
}

void CButton::PaintPushButton(CDC& dc, const CRect& client) {
    ControlPaint::PaintBackground(this, dc, client, WM_CTLCOLORBTN, GetSysColor(COLOR_BTNFACE));
    CRect face = client;
    bool isDefault = Type() == BS_DEFPUSHBUTTON;
    const int line = ClassicLook::LineWidth();
    // The default button gets an extra outer frame one line wide, and the face shrinks by that
    // line.
    if (isDefault) {
        CBrush black(GetSysColor(COLOR_WINDOWFRAME));
        ClassicLook::FrameRect(dc, face, &black);
        face.DeflateRect(line, line);
    }
    if (m_pushed && isDefault) {
        // A pressed default button is flat: a shadow frame around the face.
        CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
        ClassicLook::FrameRect(dc, face, &shadow);
        CRect inside = face;
        inside.DeflateRect(line, line);
        dc.FillSolidRect(inside, GetSysColor(COLOR_BTNFACE));
    } else {
        CRect frame = face;
        ClassicLook::DrawPushButtonFace(dc, &frame, m_pushed);
    }
    CRect text = face;
    text.DeflateRect(DisplayScale::Scale(kPushTextInset), DisplayScale::Scale(kPushTextInset));
    // A pressed caption shifts one line down and to the right, so it moves with the sunken face.
    if (m_pushed) text.OffsetRect(line, line);
    // Centred unless BS_LEFT alone asks for the left edge (a column header).
    const UINT horizontal = (GetStyle() & BS_CENTER) == BS_LEFT ? DT_LEFT : DT_CENTER;
    // Multi-line captions wrap from the top; single-line captions are centred vertically.
    UINT format = (GetStyle() & BS_MULTILINE) ? horizontal | DT_WORDBREAK : horizontal | DT_VCENTER | DT_SINGLELINE;
    DrawCaption(dc, text, format);
    if (HasFocus()) {
        CRect focus = face;
        focus.DeflateRect(DisplayScale::Scale(kFocusInset), DisplayScale::Scale(kFocusInset));
        ClassicLook::DrawFocusRect(dc, focus);
    }
}

void CButton::PaintCheckOrRadio(CDC& dc, const CRect& client) {
    ControlPaint::PaintBackground(this, dc, client, WM_CTLCOLORSTATIC, GetSysColor(COLOR_BTNFACE));
    bool leftText = (GetStyle() & BS_LEFTTEXT) != 0;
    // The glyph takes the width of the rectangle given for it; the text
    // starts after the check box's column either way.
    const int column = DisplayScale::Scale(kCheckBoxSize);
    const int glyph = DisplayScale::Scale(IsRadio() ? kRadioSize : kCheckBoxSize);
    CRect box = client;
    // With BS_LEFTTEXT the glyph column moves to the right edge, and the caption goes to its left,
    // right-aligned.
    if (leftText) box.left = client.right - column;
    box.right = box.left + column;
    CRect glyphBox = box;
    glyphBox.right = glyphBox.left + glyph;
    UINT state = IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (m_check == BST_CHECKED) state |= DFCS_CHECKED;
    // Indeterminate is drawn as a checked but inactive glyph.
    if (m_check == BST_INDETERMINATE) state |= DFCS_CHECKED | DFCS_INACTIVE;
    if (m_pushed) state |= DFCS_PUSHED;
    if (!IsWindowEnabled()) state |= DFCS_INACTIVE;
    dc.DrawFrameControl(&glyphBox, DFC_BUTTON, state);

    CRect text = client;
    if (leftText)
        text.right = box.left - DisplayScale::Scale(kCheckTextGap);
    else
        text.left = box.right + DisplayScale::Scale(kCheckTextGap);
    UINT align = leftText ? DT_RIGHT : DT_LEFT;
    UINT format = (GetStyle() & BS_MULTILINE) ? align | DT_WORDBREAK : align | DT_VCENTER | DT_SINGLELINE;
    DrawCaption(dc, text, format);
    if (HasFocus() && !GetWindowText().empty()) {
        // The focus rectangle hugs the caption, one pixel out.
        CRect measured = text;
        dc.DrawText(GetWindowText(), &measured, format | DT_CALCRECT);
        int height = measured.Height();
        // The measured width is capped at the text area's width, so a long caption does not push
        // the rectangle past it.
        int width = std::min(measured.Width(), text.Width());
        CRect focus(text.left, text.top + (text.Height() - height) / 2, text.left + width,
                    text.top + (text.Height() - height) / 2 + height);
        // Wrapped captions start at the top, so the rectangle moves up to the text area's top-left
        // instead of staying vertically centred.
        if (GetStyle() & BS_MULTILINE) focus.MoveToXY(text.left, text.top);
        if (leftText) focus.MoveToXY(text.right - width, focus.top);
        focus.InflateRect(ClassicLook::LineWidth(), ClassicLook::LineWidth());
        // After growing by a line on each side, the rectangle is clipped to the client area, so it
        // stays inside the button.
        focus &= client;
        ClassicLook::DrawFocusRect(dc, focus);
    }
}

void CButton::PaintGroupBox(CDC& dc, const CRect& client) {
    // A group box is transparent: only its frame and caption are drawn, so the
    // controls inside it stay visible.
    std::string caption = GetWindowText();
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    CRect frame = client;
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // caption.
    frame.top += metrics.tmHeight / 2;
    ClassicLook::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty()) return;
    const int indent = DisplayScale::Scale(kGroupTextIndent), gapWidth = DisplayScale::Scale(kGroupTextGap);
    CRect text(client.left + indent, client.top, client.right - indent, client.top + metrics.tmHeight);
    CRect measured = text;
    dc.DrawText(caption, &measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    // Example at 96 dpi: with the client area's left at 0 and a caption 40 pixels wide, the text
    // starts at 8 and the cleared gap runs from 6 to 50. This hides the frame line behind the
    // caption, and the gap's right side is capped at text.right.
    CRect gap(text.left - gapWidth, text.top, std::min(measured.right + gapWidth, text.right), text.bottom);
    ControlPaint::PaintBackground(this, dc, gap, WM_CTLCOLORSTATIC, GetSysColor(COLOR_BTNFACE));
    DrawCaption(dc, text, DT_LEFT | DT_SINGLELINE);
}
