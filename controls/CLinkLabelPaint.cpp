// CLinkLabel: painting.

#include <algorithm>

#include "controls/CLinkLabel.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/SysColors.h"
#include "platform/window/CPaintDC.h"

BOOL CLinkLabel::OnEraseBkgnd(CDC*) { return TRUE; }  // painting covers the client area

// There are at most 100 bands, each at least one pixel wide; with width 250, bandWidth is 2 and
// the last band also takes the leftover 50 pixels.
void CLinkLabel::FillGradient(CDC& dc, const CRect& rect, COLORREF from, COLORREF to) {
    const int width = rect.Width();
    const int bands = std::min(kMaxGradientBands, width);
    if (bands <= 0) return;
    const int divisor = bands < 2 ? 1 : bands;
    // Channels scaled by 256, so that small steps add up.
    int channels[3] = {GetRValue(from) * 256, GetGValue(from) * 256, GetBValue(from) * 256};
    // Steps truncate, so the far colour may fall short: from 0 to 255 over 100 bands the step is
    // 652, and the last band gets 99 * 652 / 256 = 252.
    const int steps[3] = {(GetRValue(to) - GetRValue(from)) * 256 / divisor,
                          (GetGValue(to) - GetGValue(from)) * 256 / divisor,
                          (GetBValue(to) - GetBValue(from)) * 256 / divisor};
    const int bandWidth = width / divisor;
    CPen noOutline(PS_NULL, 0, 0);
    CPen* oldPen = dc.SelectObject(&noOutline);
    CBrush* oldBrush = dc.GetCurrentBrush();
    int left = rect.left;
    for (int band = 0; band < bands; ++band) {
        const int right = band == bands - 1 ? rect.right : left + bandWidth;
        CBrush colour(RGB(channels[0] / 256, channels[1] / 256, channels[2] / 256));
        dc.SelectObject(&colour);
        // Without an outline a rectangle fills one pixel less right and down.
        dc.Rectangle(left, rect.top, right + 1, rect.bottom + 1);
        // The band's brush is deselected before it goes out of scope at the end of the iteration.
        dc.SelectObject(oldBrush);
        left = right;
        for (int c = 0; c < 3; ++c) channels[c] += steps[c];
    }
    dc.SelectObject(oldPen);
}

// Maps the static alignment styles to DrawText flags. SS_CENTERIMAGE replaces what came before:
// text without a line break becomes centred both ways, and tab expansion and word breaks are
// dropped.
UINT CLinkLabel::TextFormat(const std::string& text) const {
    const DWORD style = GetStyle();
    UINT format;
    switch (style & SS_TYPEMASK) {
        case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
        case SS_LEFTNOWORDWRAP: format = DT_LEFT; break;
        default: format = DT_LEFT | DT_WORDBREAK; break;
    }
    if (text.find('\t') != std::string::npos) format |= DT_EXPANDTABS;
    if (style & SS_CENTERIMAGE) {
        format = DT_CENTER;
        if (text.find("\r\n") == std::string::npos) format |= DT_SINGLELINE | DT_VCENTER;
    }
    // Applied last so that it survives the SS_CENTERIMAGE reset.
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

// Returns client shrunk by each frame drawn: by one line width for the thin border, and through
// BF_ADJUST for the static edge.
CRect CLinkLabel::PaintBorder(CDC& dc, CRect client) const {
    // The framework's windows have no frame of their own: the label draws it.
    const int line = ClassicLook::LineWidth();
    if (GetStyle() & WS_BORDER) {
        CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
        ClassicLook::FrameRect(dc, client, &frame);
        client.DeflateRect(line, line);
    }
    if (GetExStyle() & WS_EX_STATICEDGE) ClassicLook::DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    return client;
}

void CLinkLabel::PaintContent(CDC& dc, const CRect& area, const std::string& text) {
    // Transparent background mode keeps text from painting over the fill or gradient behind it.
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc.SetTextColor(m_textColour);
    // An uncreated label font leaves the device context's own font in use.
    CFont* oldFont = m_labelFont.IsCreated() ? dc.SelectObject(&m_labelFont) : nullptr;

    // Transparent mode fills nothing and leaves what lies beneath. Without a solid brush, the off
    // phase of blinking text falls back to black.
    if (!m_transparentMode) {
        if (m_gradient)
            FillGradient(dc, area, m_backgroundColour, m_gradientColour);
        else
            dc.FillRect(area, m_backgroundBrush.IsCreated() ? &m_backgroundBrush : &m_systemBrush);
    }
    // The off phase of blinking text draws it in the background's colour.
    if (!m_blinkPhase && m_blinkKind == BlinkingText)
        dc.SetTextColor(m_backgroundBrush.IsCreated() ? m_backgroundBrush.GetColor() : RGB(0, 0, 0));

    if (m_rotated) {
        // The font's escapement turns the text around the label's centre.
        const UINT oldAlign = dc.SetTextAlign(TA_BASELINE);
        const POINT centre = area.CenterPoint();
        const POINT oldOrigin = dc.OffsetViewportOrg(centre.x, centre.y);
        dc.TextOut(0, 0, text);
        dc.SetViewportOrg(oldOrigin);
        dc.SetTextAlign(oldAlign);
    } else {
        const UINT format = TextFormat(text);
        CRect place = area;
        dc.DrawText(text, &place, format);
        if (m_embossed) {
            dc.SetTextColor(m_embossColour);
            place = area;
            // The second copy is drawn on top, one line width down and right, or one up and left.
            const int offset = m_embossDown ? ClassicLook::LineWidth() : -ClassicLook::LineWidth();
            place.OffsetRect(offset, offset);
            dc.DrawText(text, &place, format);
        }
    }
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
    dc.SetTextColor(oldText);
}

void CLinkLabel::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const std::string text = GetWindowText();
    const CRect area = PaintBorder(dc, client);
    if (area.IsRectEmpty()) return;
    // Transparent mode draws straight to the window, since an off-screen bitmap would not hold
    // what lies beneath.
    if (m_transparentMode) {
        PaintContent(dc, area, text);
        return;
    }
    // Drawn off-screen first, so that the background never flickers through.
    CDC memory;
    CBitmap pixels;
    // If either cannot be made, the label is drawn straight to the window instead.
    if (!memory.CreateCompatibleDC(&dc) || !pixels.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
        PaintContent(dc, area, text);
        return;
    }
    CBitmap* oldBitmap = memory.SelectObject(&pixels);
    PaintContent(memory, area, text);
    // Only the area inside the border is copied, so the frame drawn straight onto dc stays.
    dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, area.left, area.top, SRCCOPY);
    memory.SelectObject(oldBitmap);
}
