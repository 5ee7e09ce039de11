/*
 * Computes and paints the classic window frame at the display's scale. Insets says how far a frame
 * with given styles reaches past the client area. Paint draws into that grown rectangle: a raised
 * edge, then, for captioned windows, a horizontal gradient caption bar with bold text and, with a
 * system menu, a push-button close box with a cross. Every size starts as a 96 dpi pixel count
 * passed through DisplayScale::Scale, so Insets and Paint agree on border and caption heights.
 * Paint calls Insets first and draws nothing when it reports no frame.
 */
#include "platform/window/WindowFrame.h"

#include "platform/WinUser.h"
#include "platform/drawing/CBrush.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/CFont.h"
#include "platform/drawing/CPen.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"

namespace {

// At 96 dpi, in pixels.
constexpr int kCaptionFontHeight = 11;
constexpr int kCaptionTextIndent = 3;
constexpr int kCloseBoxSize = 16;
constexpr int kCloseBoxMargin = 2;  // around the close box inside the caption bar
constexpr int kCrossMargin = 7;     // the close box's height beyond its cross

}  // namespace

int WindowFrame::BorderWidth() { return DisplayScale::Scale(kBorder); }

int WindowFrame::CaptionHeight() { return DisplayScale::Scale(kCaptionHeight); }

CRect WindowFrame::Insets(DWORD style, DWORD exStyle) {
    // Any frame style or the modal-frame extended style gives a frame. The caption test below
    // needs both WS_CAPTION bits, so a lone WS_DLGFRAME gets a border but no bar.
    const bool framed = (style & (WS_CAPTION | WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
    if (!framed) return CRect(0, 0, 0, 0);
    // The caption bar and the line below it.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? CaptionHeight() + ClassicLook::LineWidth() : 0;
    const int border = BorderWidth();
    // Example at 100% with a LineWidth of 1 and a full caption: (3, 3 + 18 + 1, 3, 3) = (3, 22, 3,
    // 3).
    return CRect(border, border + caption, border, border);
}

namespace {

COLORREF Mix(COLORREF a, COLORREF b, int step, int steps) {
    // Integer linear blend per channel: step 0 gives a and step == steps gives b. For example, x =
    // 0, y = 200, step 1 of 4 gives 50.
    auto channel = [&](int x, int y) { return x + (y - x) * step / steps; };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

void PaintCloseBox(CDC& dc, const CRect& box) {
    CRect face = box;
    ClassicLook::DrawPushButtonFace(dc, &face, false);
    // The cross: two strokes two lines wide.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    CPen* old = dc.SelectObject(&pen);
    const int line = ClassicLook::LineWidth();
    // The cross is square and kCrossMargin scaled pixels shorter than the box. At 100% the box is
    // 18 - 2 * 2 = 14 high, giving a 7-pixel cross.
    const int size = box.Height() - DisplayScale::Scale(kCrossMargin);
    // Shifted left by one line width so that the 2 * line strokes, drawn at left + 0 to left + 2 *
    // line - 1, straddle the box centre.
    const int left = box.left + (box.Width() - size) / 2 - line;
    const int top = box.top + (box.Height() - size) / 2;
    for (int dx = 0; dx < 2 * line; ++dx) {
        dc.MoveTo(left + dx, top);
        dc.LineTo(left + dx + size, top + size);
        dc.MoveTo(left + dx, top + size - 1);
        dc.LineTo(left + dx + size, top - 1);
    }
    dc.SelectObject(old);
}

}  // namespace

void WindowFrame::Paint(CDC& dc, const CRect& outer, DWORD style, DWORD exStyle, const std::string& caption,
                        bool active) {
    const CRect insets = Insets(style, exStyle);
    // Frameless windows are left untouched.
    if (insets.IsRectNull()) return;
    CRect frame = outer;
    dc.FillSolidRect(frame, GetSysColor(COLOR_BTNFACE));
    ClassicLook::DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    // Windows framed without a full caption get only the raised edge.
    if ((style & WS_CAPTION) != WS_CAPTION) return;

    const int border = BorderWidth();
    // The bar stops at CaptionHeight; the line that Insets counts below it stays the face colour.
    const CRect bar(outer.left + border, outer.top + border, outer.right - border,
                    outer.top + border + CaptionHeight());
    const COLORREF from = active ? RGB(10, 36, 106) : RGB(128, 128, 128);
    const COLORREF to = active ? RGB(166, 202, 240) : RGB(192, 192, 192);
    const int width = bar.Width();
    // One 1-pixel column per x. The divisor width - 1 makes the last column exactly `to`, and a
    // 1-wide bar divides by 1 instead of 0.
    for (int x = 0; x < width; ++x)
        dc.FillSolidRect(bar.left + x, bar.top, 1, bar.Height(), Mix(from, to, x, width > 1 ? width - 1 : 1));

    CFont font;
    // A negative height asks for character height rather than cell height, as CreateFont reads it.
    font.CreateFont(-DisplayScale::Scale(kCaptionFontHeight), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                    "MS Sans Serif");
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(active ? RGB(255, 255, 255) : RGB(212, 208, 200));
    CRect text = bar;
    const int boxMargin = DisplayScale::Scale(kCloseBoxMargin);
    text.left += DisplayScale::Scale(kCaptionTextIndent);
    // The text stops short of the close box's space, so a long caption ends in an ellipsis instead
    // of running under the box.
    if (style & WS_SYSMENU) text.right -= CaptionHeight() + boxMargin;
    dc.DrawText(caption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(oldFont);

    if (style & WS_SYSMENU) {
        const int boxSize = DisplayScale::Scale(kCloseBoxSize);
        // kCloseBoxSize wide at the bar's right end, and the bar's height less one margin at the
        // top and one at the bottom.
        const CRect box(bar.right - boxMargin - boxSize, bar.top + boxMargin, bar.right - boxMargin,
                        bar.bottom - boxMargin);
        PaintCloseBox(dc, box);
    }
}
