/*
 * Implements a single-line edit whose text, caret, selection and scroll offset live in an
 * EditLineModel, while the window text holds the stored copy. Model() resyncs the model from the
 * window text whenever that text differs from m_syncedText. Key, character, mouse, clipboard and
 * EM_ messages change the model and then call CommitEdit. CommitEdit scrolls the caret into view
 * and repaints, and when the text has changed it writes it back and sends EN_UPDATE and EN_CHANGE.
 * Widths come from PrefixWidth in the control font, with stars in place of a password. Painting
 * draws the text, the selection, the caret or an input method composition, and reports the caret
 * area to the driver.
 */
#include "platform/stock/CEdit.h"

#include <algorithm>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"
#include "platform/drawing/Utf8.h"
#include "platform/stock/ControlPaint.h"
#include "platform/window/AccessibleDescription.h"
#include "platform/window/CClientDC.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/Clipboard.h"
#include "platform/window/KeyboardState.h"
#include "platform/window/WindowManager.h"

namespace {

// Applied only on the left and right; TextArea uses just the border vertically.
constexpr int kMargin = 1;  // between the border and the text, at 96 dpi

}  // namespace

CEdit::CEdit() = default;
CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", "", style, rect, parent, id);
}

// Copies the model, its sync marker and the limit; a composition or a drag selection in progress
// is not carried over.
void CEdit::TakeOverState(CWnd& previous) {
    if (auto* edit = dynamic_cast<CEdit*>(&previous)) {
        m_model = edit->m_model;
        m_syncedText = edit->m_syncedText;
        m_limit = edit->m_limit;
    }
}

// A const accessor that still updates the model and m_syncedText. Whenever the window text was
// changed by something other than CommitEdit, the model takes the new text before anyone uses it.
EditLineModel& CEdit::Model() const {
    std::string text = GetWindowText();
    if (text != m_syncedText) {
        m_model.SetText(text);
        m_syncedText = text;
    }
    return m_model;
}

// noScroll has no effect; the selection is set through EM_SETSEL.
void CEdit::SetSel(int startChar, int endChar, BOOL noScroll) {
    SendMessage(EM_SETSEL, WPARAM(startChar), LPARAM(endChar));
    (void)noScroll;
}

void CEdit::GetSel(int& startChar, int& endChar) const {
    DWORD start = 0, end = 0;
    // Passes pointers so the full offsets come back, not the 16-bit values packed in the return
    // value.
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    startChar = int(start);
    endChar = int(end);
}

void CEdit::ReplaceSel(const char* newText, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, WPARAM(canUndo), reinterpret_cast<LPARAM>(newText));
}

void CEdit::DescribeForAccessibility(AccessibleDescription& description) const {
    description.role = AccessibleRole::Text;
    description.states |= AccessibleDescription::Focusable | AccessibleDescription::SingleLine;
    if (!IsReadOnly()) description.states |= AccessibleDescription::Editable;
    description.hasText = true;
    description.text = DisplayText();
    description.caret = int(Model().Caret());
    description.selectionStart = int(Model().SelStart());
    description.selectionEnd = int(Model().SelEnd());
}

// Refused when read-only or disabled. Otherwise the replacement goes through EM_REPLACESEL into
// Insert, so the style filters, the length limit and the width check all apply.
bool CEdit::EditAccessibleText(int start, int end, const std::string& text) {
    if (IsReadOnly() || !IsWindowEnabled()) return false;
    SetSel(start, end);
    ReplaceSel(text.c_str());
    return true;
}

bool CEdit::SelectAccessibleText(int anchor, int caret) {
    SetSel(anchor, caret);
    return true;
}

BOOL CEdit::SetReadOnly(BOOL readOnly) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }

int CEdit::GetCaretIndex() const { return int(Model().Caret()); }

int CEdit::GetScrollOffset() const { return Model().ScrollOffset(); }

// Counts characters, not bytes, in the first bytes bytes of the text, stepping with
// Utf8::NextBoundary. If "é" is two bytes, "héllo" with bytes = 3 steps from 0 to 1 to 3 and
// counts 2.
size_t CEdit::CharactersIn(size_t bytes) const {
    const std::string& text = Model().Text();
    size_t count = 0;
    for (size_t p = 0; p < std::min(bytes, text.size()); p = Utf8::NextBoundary(text, p)) ++count;
    return count;
}

std::string CEdit::DisplayText() const {
    const std::string& text = Model().Text();
    // One star for each character, whatever its byte length.
    if (GetStyle() & ES_PASSWORD) return std::string(CharactersIn(text.size()), '*');
    return text;
}

CRect CEdit::TextArea() const {
    CRect area;
    GetClientRect(&area);
    // The sunken edge is two lines.
    const bool edged = (GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE);
    // An edge takes two lines on each side; without WS_BORDER or WS_EX_CLIENTEDGE the text area is
    // the whole client width less the margins.
    int border = edged ? 2 * ClassicLook::LineWidth() : 0;
    area.DeflateRect(border + DisplayScale::Scale(kMargin), border);
    return area;
}

// Width of the first count bytes in the control font, with count capped at the text length. The
// client DC is used because measuring also happens outside painting.
int CEdit::PrefixWidth(size_t count) const {
    CClientDC dc(const_cast<CEdit*>(this));
    dc.SelectObject(ControlPaint::ControlFont(this));
    // A password shows one star for each character.
    if (GetStyle() & ES_PASSWORD) return dc.GetTextExtent(std::string(CharactersIn(count), '*')).cx;
    const std::string& text = Model().Text();
    return dc.GetTextExtent(text.data(), int(std::min(count, text.size()))).cx;
}

// Left-aligned text starts at the area's left minus the scroll offset.
int CEdit::TextOrigin() const {
    CRect area = TextArea();
    int x = area.left - Model().ScrollOffset();
    if (!(GetStyle() & (ES_CENTER | ES_RIGHT))) return x;
    // The caret keeps its room after the last character.
    int slack = area.Width() - PrefixWidth(Model().Text().size()) - ClassicLook::LineWidth();
    if (slack <= 0) return x;
    // Example: area width 100, text width 60 and a line of 1 give a slack of 39. ES_RIGHT shifts
    // the text 39 pixels and ES_CENTER shifts it 19; text that overflows the area falls back to
    // the left-aligned origin.
    return x + ((GetStyle() & ES_RIGHT) ? slack : slack / 2);
}

void CEdit::ScrollToCaret() {
    // The model picks the scroll offset from the area width, measuring prefixes through
    // PrefixWidth.
    Model().KeepCaretVisible(TextArea().Width(), [this](size_t n) { return PrefixWidth(n); });
}

void CEdit::Notify(UINT code) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), code), reinterpret_cast<LPARAM>(this));
}

void CEdit::CommitEdit(const std::string& before) {
    // Scrolling and repainting happen on every call, since caret or selection moves alone also
    // need them.
    ScrollToCaret();
    Invalidate(FALSE);
    if (m_model.Text() == before) return;
    // m_syncedText is set before SetWindowText, so the WM_SETTEXT handler's Model() call finds no
    // difference and keeps the model's caret and selection.
    m_syncedText = m_model.Text();
    SetWindowText(m_model.Text());
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
}

bool CEdit::Insert(const std::string& text) {
    EditLineModel& model = Model();
    std::string filtered;
    for (char c : text) {
        // Bytes of ASCII only: the bytes of other characters are no letters.
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        // ES_NUMBER drops every byte that is not an ASCII digit, including every byte of a
        // non-ASCII character.
        if ((GetStyle() & ES_NUMBER) && !(c >= '0' && c <= '9')) continue;
        if (ascii && (GetStyle() & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (ascii && (GetStyle() & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        filtered += c;
    }
    if (m_limit > 0) {
        // The limit counts bytes, as the buffers it protects do; what does
        // not fit is left out a whole character at a time.
        size_t room = m_limit - std::min<size_t>(m_limit, model.Text().size() - (model.SelEnd() - model.SelStart()));
        if (filtered.size() > room) {
            size_t cut = room;
            // Cuts back to a character start, so a multi-byte character is never split.
            if (!Utf8::IsBoundary(filtered, cut)) cut = Utf8::PreviousBoundary(filtered, cut);
            filtered.resize(cut);
        }
    }
    std::string before = model.Text();
    // The whole model is saved, so a rejected insert also restores the caret and the selection.
    EditLineModel saved = model;
    model.ReplaceSelection(filtered);
    // Without horizontal scrolling a line holds only what fits in the control.
    if (!(GetStyle() & ES_AUTOHSCROLL) && PrefixWidth(model.Text().size()) >= TextArea().Width()) {
        model = saved;
        return false;
    }
    CommitEdit(before);
    return true;
}

// Returns true when the key is handled here; false lets DefWindowProc pass it on to the base
// class.
bool CEdit::OnKeyDown(UINT key) {
    if (key == VK_SHIFT || key == VK_CONTROL) {
        KeyboardState::KeyMessage(key, true);
        return true;
    }
    EditLineModel& model = Model();
    // GetKeyState is negative while the key is held down.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    std::string before = model.Text();
    switch (key) {
        case VK_LEFT:
            if (control)
                model.MoveWordLeft(shift);
            else
                model.MoveLeft(shift);
            break;
        case VK_RIGHT:
            if (control)
                model.MoveWordRight(shift);
            else
                model.MoveRight(shift);
            break;
        case VK_HOME: model.MoveHome(shift); break;
        case VK_END: model.MoveEnd(shift); break;
        case VK_DELETE:
            // Delete is swallowed in a read-only edit, while the movement keys still work there.
            if (IsReadOnly()) return true;
            model.Delete();
            break;
        case 'A':
            if (!control) return false;
            model.SelectAll();
            break;
        default: return false;
    }
    CommitEdit(before);
    return true;
}

void CEdit::OnCharacter(UINT ch) {
    EditLineModel& model = Model();
    // What the input method composed arrives typed.
    if (!m_composition.empty()) {
        m_composition.clear();
        Invalidate(FALSE);
    }
    if (ch == 0x01) {  // Ctrl+A
        model.SelectAll();
        CommitEdit(model.Text());
        return;
    }
    // The clipboard control characters go through their messages, so WM_CUT and WM_PASTE do their
    // own read-only checks and copying still works in a read-only edit.
    if (ch == 0x03) {  // Ctrl+C
        SendMessage(WM_COPY);
        return;
    }
    if (ch == 0x18) {  // Ctrl+X
        SendMessage(WM_CUT);
        return;
    }
    if (ch == 0x16) {  // Ctrl+V
        SendMessage(WM_PASTE);
        return;
    }
    if (IsReadOnly()) return;
    // Backspace (0x08) is handled before the control-character filter below, which would otherwise
    // drop it.
    if (ch == VK_BACK) {
        std::string before = model.Text();
        model.Backspace();
        CommitEdit(before);
        return;
    }
    // Controls (C0 and C1) are no text; a character is a code point, or a
    // byte that is no UTF-8 (Utf8::IsRawByte).
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF) return;
    Insert(Utf8::Encode(char32_t(ch)));
}

// Keeps only the bytes the model can store. A read-only edit or a null pointer leaves an empty
// composition, which removes it from the screen.
void CEdit::OnComposition(const char* text) {
    m_composition.clear();
    if (!IsReadOnly() && text)
        for (const char* c = text; *c; ++c)
            if (EditLineModel::IsStorable(*c)) m_composition += *c;
    Invalidate(FALSE);
}

void CEdit::OnMouseDown(WPARAM flags, CPoint point, bool doubleClick) {
    // The click takes the focus first, so the caret and selection paint as focused.
    if (!HasFocus()) SetFocus();
    EditLineModel& model = Model();
    size_t pos =
        model.PositionAt(point.x - TextOrigin() - model.ScrollOffset(), [this](size_t n) { return PrefixWidth(n); });
    // A double click selects a word and starts no drag. A single click moves the caret, extends
    // the selection when Shift is held, and captures the mouse for dragging.
    if (doubleClick) {
        model.SelectWordAt(pos);
    } else {
        model.MoveTo(pos, (flags & MK_SHIFT) != 0);
        m_selecting = true;
        SetCapture();
    }
    CommitEdit(model.Text());
}

// Only a drag begun by a click here, still holding the capture, moves the selection end. The
// anchor stays where the click put it.
void CEdit::OnMouseDrag(CPoint point) {
    if (!m_selecting || GetCapture() != this) return;
    EditLineModel& model = Model();
    size_t pos =
        model.PositionAt(point.x - TextOrigin() - model.ScrollOffset(), [this](size_t n) { return PrefixWidth(n); });
    model.MoveTo(pos, true);
    CommitEdit(model.Text());
}

LRESULT CEdit::OnGetSel(WPARAM wParam, LPARAM lParam) const {
    const EditLineModel& model = Model();
    DWORD start = DWORD(model.SelStart()), end = DWORD(model.SelEnd());
    if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = start;
    if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = end;
    // Each offset in the return value is capped at 0xFFFF. Start 70000 and end 70010 both return
    // as 0xFFFF, while the pointers get the exact values.
    return LRESULT(std::min<DWORD>(start, 0xFFFF) | (std::min<DWORD>(end, 0xFFFF) << 16));
}

// A start of -1 drops the selection and keeps the caret. Any other negative start, or any negative
// end, means the end of the text, so (0, -1) selects everything.
void CEdit::OnSetSel(int start, int end) {
    EditLineModel& model = Model();
    size_t length = model.Text().size();
    if (start == -1) {
        model.MoveTo(model.Caret(), false);  // removes the selection
    } else {
        size_t s = start < 0 ? length : size_t(start);
        size_t e = end < 0 ? length : size_t(end);
        model.Select(s, e);
    }
    CommitEdit(model.Text());
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETCURSOR:
            // Shows the I-beam only over the client area; other hit-test codes get the base
            // class's cursor.
            if (LOWORD(uintptr_t(lParam)) == HTCLIENT) {
                ::SetCursor(LoadStockCursor(IDC_IBEAM));
                return TRUE;
            }
            break;
        case WM_SETFOCUS:
            Invalidate(FALSE);
            Notify(EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing focus ends a drag selection and drops any unfinished composition.
            m_selecting = false;
            m_composition.clear();
            Invalidate(FALSE);
            Notify(EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: Invalidate(FALSE); return 0;
        case WM_KEYDOWN:
            if (OnKeyDown(UINT(wParam))) return 0;
            break;
        case WM_KEYUP:
            // Shift and Control releases go to KeyboardState, matching the presses that OnKeyDown
            // reports.
            if (wParam == VK_SHIFT || wParam == VK_CONTROL) {
                KeyboardState::KeyMessage(UINT(wParam), false);
                return 0;
            }
            break;
        case WM_CHAR: OnCharacter(UINT(wParam)); return 0;
        case WM_IME_COMPOSITION: OnComposition(reinterpret_cast<const char*>(lParam)); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnMouseDown(wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE: OnMouseDrag(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
        case WM_LBUTTONUP:
            if (m_selecting) {
                m_selecting = false;
                if (GetCapture() == this) ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED: m_selecting = false; return 0;
        case WM_SETTEXT: {
            LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            // Model() resyncs right after the base class stores the text, instead of waiting for
            // the next use.
            Model();
            Invalidate(FALSE);
            return result;
        }
        case WM_COPY:
        case WM_CUT: {
            // A password never leaves its edit.
            EditLineModel& model = Model();
            if ((GetStyle() & ES_PASSWORD) || !model.HasSelection()) return 0;
            Clipboard::SetText(model.SelectedText());
            // A cut in a read-only edit copies the selection without removing it.
            if (message == WM_CUT && !IsReadOnly()) {
                std::string before = model.Text();
                model.ReplaceSelection("");
                CommitEdit(before);
            }
            return 0;
        }
        case WM_PASTE:
            // Pasting goes through Insert, so the style filters, the limit and the width check
            // apply to clipboard text too.
            if (!IsReadOnly() && Clipboard::HasText()) Insert(Clipboard::GetText());
            return 0;
        case EM_GETSEL: return OnGetSel(wParam, lParam);
        case EM_SETSEL: OnSetSel(int(intptr_t(wParam)), int(intptr_t(lParam))); return 0;
        case EM_REPLACESEL:
            // A null text is ignored, and the canUndo flag in wParam is not used.
            if (lParam) Insert(reinterpret_cast<const char*>(lParam));
            return 0;
        // A limit of 0 means no limit, because Insert applies it only when m_limit > 0.
        case EM_LIMITTEXT: m_limit = UINT(wParam); return 0;
        case EM_GETLIMITTEXT: return LRESULT(m_limit);
        case EM_SETREADONLY:
            // A nonzero wParam sets ES_READONLY and zero clears it; Paint then switches to the
            // grey background.
            ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
            Invalidate(FALSE);
            return TRUE;
        default: break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CEdit::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(ControlPaint::ControlFont(this));
    bool enabled = IsWindowEnabled();
    // Disabled and read-only edits take the static colours on a button-face background; editable
    // ones take the edit colours on the window colour.
    bool greyBackground = !enabled || IsReadOnly();
    ControlPaint::PaintBackground(this, dc, client, greyBackground ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                  GetSysColor(greyBackground ? COLOR_BTNFACE : COLOR_WINDOW));
    // The text colour is read from the DC after the background step, so whatever colour that step
    // leaves in the DC is used.
    COLORREF textColour = enabled ? dc.GetTextColor() : GetSysColor(COLOR_GRAYTEXT);
    if ((GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE)) {
        CRect edge = client;
        ClassicLook::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }

    CRect area = TextArea();
    // The clip keeps scrolled text off the edge and the margins; RestoreDC(-1) removes it again.
    dc.SaveDC();
    dc.IntersectClipRect(area);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // Text is centred vertically, but never starts above the area when the font is taller than it.
    int top = area.top + std::max(0, (area.Height() - int(metrics.tmHeight)) / 2);
    int x = TextOrigin();
    std::string shown = DisplayText();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);

    const EditLineModel& model = Model();
    bool focused = HasFocus();
    // While composing, the composition drawing replaces the normal text, selection and caret.
    if (focused && !m_composition.empty()) {
        PaintComposition(dc, x, top, int(metrics.tmHeight));
        dc.RestoreDC(-1);
        return;
    }
    dc.TextOut(x, top, shown);
    // The selection is drawn by filling the highlight and then drawing the text again in the
    // highlight colour, clipped to that band.
    if (model.HasSelection() && (focused || (GetStyle() & ES_NOHIDESEL)) && enabled) {
        int left = x + PrefixWidth(model.SelStart());
        int right = x + PrefixWidth(model.SelEnd());
        dc.FillSolidRect(CRect(left, top, right, top + metrics.tmHeight), GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc.IntersectClipRect(left, top, right, top + metrics.tmHeight);
        dc.TextOut(x, top, shown);
    }
    dc.RestoreDC(-1);
    // The caret is drawn after the clip is removed, and only when it lies within one caret width
    // of the area. This lets a caret at either end show on the margin.
    if (focused && enabled) {
        int caretX = x + PrefixWidth(model.Caret());
        const int caretWidth = ClassicLook::LineWidth();
        if (caretX >= area.left - caretWidth && caretX < area.right + caretWidth)
            dc.FillSolidRect(caretX, top, caretWidth, metrics.tmHeight, GetSysColor(COLOR_WINDOWTEXT));
        // The input method position is updated on every focused paint, so it follows the caret.
        ShowInputMethodAt(CRect(caretX, top, caretX + caretWidth, top + metrics.tmHeight));
    }
}

void CEdit::PaintComposition(CDC& dc, int x, int top, int height) {
    // The text being composed stands at the caret, underlined, with the caret
    // after it; the selection it will replace is not shown meanwhile.
    const EditLineModel& model = Model();
    const std::string& text = model.Text();
    const std::string before = text.substr(0, model.Caret());
    // Positions are measured in the DC's current font, over the real text before the caret.
    const int left = x + dc.GetTextExtent(before).cx;
    const int right = left + dc.GetTextExtent(m_composition).cx;
    dc.TextOut(x, top, before + m_composition + text.substr(model.Caret()));
    const int line = ClassicLook::LineWidth();
    // A one-line underline in the text colour runs under the composition, and the caret stands
    // right after it.
    dc.FillSolidRect(CRect(left, top + height - line, right, top + height), dc.GetTextColor());
    dc.FillSolidRect(right, top, line, height, GetSysColor(COLOR_WINDOWTEXT));
    ShowInputMethodAt(CRect(left, top, right + line, top + height));
}

// The rectangle goes from this control's client coordinates through screen coordinates to the
// top-level window's client coordinates, which is the frame the driver call takes.
void CEdit::ShowInputMethodAt(const CRect& line) {
    CWnd* top = GetTopLevelParent();
    if (!top) return;
    CRect area = line;
    ClientToScreen(&area);
    top->ScreenToClient(&area);
    WindowManager::Instance().GetDriver().SetTextInputArea(top->GetDriverWindow(), area);
}
