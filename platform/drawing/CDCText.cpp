// Text measuring and drawing.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/drawing/CDC.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/FontInstance.h"
#include "platform/drawing/Utf8.h"

namespace {

// One display line built by DrawText. It holds its mnemonic as a byte offset into text, and its
// pixel width is filled in after wrapping.
struct TextLine {
    std::string text;
    int underline = -1;  // index of the mnemonic character, -1 for none
    int width = 0;
};

// Tab stop spacing, in average character widths, used when DT_EXPANDTABS is set without
// DT_TABSTOP.
constexpr int kDefaultTabChars = 8;

// Writes out only when the overlap has positive width and height. Rectangles that merely touch
// give false and leave out untouched. The result is built in a local first, so the same RECT can
// be passed as input and output.
bool IntersectRect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = r;
    return true;
}

// Control characters (C0 and C1) are not drawn and take no room.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Width of a run; tab stops (when tabWidth > 0) count from the run's start.
int RunWidth(FontInstance* font, const char* text, size_t length, int tabWidth) {
    // Widths add up in 26.6 fixed point (1/64 pixel), so sub-pixel advances are not rounded away
    // glyph by glyph.
    long x64 = 0;
    const long tab64 = long(tabWidth) * 64;
    const std::string_view run(text, length);
    for (size_t i = 0, size = 0; i < length; i += size) {
        const char32_t ch = Utf8::Decode(run, i, &size);
        // A tab jumps to the next multiple of tab64 strictly past the pen. With tabWidth 56, a pen
        // at 50 px goes to 56 px, and a pen already at 56 px goes to 112 px. With tabWidth 0 the
        // tab falls through to IsControl and adds nothing.
        if (ch == '\t' && tab64 > 0)
            x64 = (x64 / tab64 + 1) * tab64;
        else if (!IsControl(ch))
            x64 += font->GetGlyph(Utf8::Shown(ch)).advance64;
    }
    // Rounds to the nearest pixel: 100/64 (about 1.56 px) becomes (100 + 32) >> 6 = 2.
    return int((x64 + 32) >> 6);
}

// Where a mark without advance (an accent typed after its letter, drawn from
// a face other than the letter's) goes: centred over the letter's ink and,
// when above the baseline, clear of its top. HarfBuzz would place it from
// the face's own tables; the faces at hand have none for the letters of
// another face, and centring is what they would say for a single accent.
struct MarkPlacement {
    int dx = 0, dy = 0;  // dy: pixels up
};

// The left and top of each glyph are bearings from its pen, with top measured up from the
// baseline. emPixels only sets the minimum gap.
MarkPlacement PlaceMark(const FontInstance::Glyph& base, int basePen, const FontInstance::Glyph& mark, int markPen,
                        int emPixels) {
    MarkPlacement place;
    // A blank mark, or a mark with no letter before it (DrawRun starts with a zero-width default
    // Glyph), gets no shift.
    if (mark.width == 0 || base.width == 0) return place;
    // Centres are kept doubled so odd widths keep their half pixel until the end. Base pen 10,
    // left 1, width 8 gives 30; mark pen 18, left 0, width 4 gives 40; dx = (30 - 40) / 2 = -5.
    const int baseCentre = 2 * (basePen + base.left) + base.width;
    const int markCentre = 2 * (markPen + mark.left) + mark.width;
    place.dx = (baseCentre - markCentre) / 2;
    const int markBottom = mark.top - mark.height;
    // With em 16 the gap is 1. A mark with top 12 and height 3 has its bottom at 9; over a base
    // with top 11 it gets dy = 11 + 1 - 9 = 3. Marks reaching down to or below the baseline keep
    // their height.
    const int gap = std::max(1, emPixels / 16);
    if (markBottom > 0 && markBottom < base.top + gap) place.dy = base.top + gap - markBottom;
    return place;
}

// Removes single '&' markers ("&&" stands for '&') and reports where the
// underlined character ends up.
std::string StripPrefixes(const std::string& text, int* underline) {
    std::string out;
    *underline = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&File" gives "File" with underline 0, and "A&&B" gives "A&B" with none. A lone trailing
        // '&' is dropped without an underline, and with several single markers the last one wins.
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            // The index is the byte offset in out where the next character will land.
            if (i + 1 < text.size()) *underline = int(out.size());
            continue;
        }
        out += text[i];
    }
    return out;
}

// Breaks at CR, LF or CRLF, each counting once. The result always has at least one entry, and a
// trailing break adds an empty last paragraph, so "a\r\nb\n" gives "a", "b", "".
std::vector<std::string> SplitParagraphs(const std::string& text) {
    std::vector<std::string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += ch;
        }
    }
    return paragraphs;
}

// Greedy word wrap at spaces; a word wider than the line stays whole.
void WrapParagraph(FontInstance* font, const std::string& text, int underline, int maxWidth, int tabWidth,
                   std::vector<TextLine>* lines) {
    size_t pos = 0;
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    if (text.empty()) {
        lines->push_back(TextLine{std::string(), -1, 0});
        return;
    }
    while (pos < text.size()) {
        size_t fitEnd = std::string::npos;
        size_t scan = pos;
        // Grows the candidate line one word at a time (leading spaces plus the next non-space
        // run). It remeasures from pos each time, so tab stops stay relative to the line start.
        while (scan < text.size()) {
            size_t wordEnd = scan;
            while (wordEnd < text.size() && text[wordEnd] == ' ') ++wordEnd;
            while (wordEnd < text.size() && text[wordEnd] != ' ') ++wordEnd;
            const int width = RunWidth(font, text.data() + pos, wordEnd - pos, tabWidth);
            // Once one word fits, the first word that overflows ends the line. If the very first
            // word already overflows, it is taken alone and the loop stops, so the word stays
            // whole and pos always advances.
            if (width > maxWidth && fitEnd != std::string::npos) break;
            fitEnd = wordEnd;
            scan = wordEnd;
            if (width > maxWidth) break;
        }
        size_t lineEnd = fitEnd;
        size_t trimmed = lineEnd;
        while (trimmed > pos && text[trimmed - 1] == ' ') --trimmed;
        TextLine line;
        line.text = text.substr(pos, trimmed - pos);
        // The mnemonic is kept only on the line that holds it, rebased to that line. One that
        // falls in trimmed spaces is dropped.
        if (underline >= int(pos) && underline < int(trimmed)) line.underline = underline - int(pos);
        lines->push_back(line);
        pos = lineEnd;
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
}

// Needs line->width to be measured already; a line that fits is left unchanged.
void ApplyEndEllipsis(FontInstance* font, TextLine* line, int maxWidth, int tabWidth) {
    if (line->width <= maxWidth) return;
    const std::string dots = "...";
    const int dotsWidth = RunWidth(font, dots.data(), dots.size(), 0);
    std::string text = line->text;
    // Drops whole UTF-8 characters from the end until text plus "..." fits. If nothing fits, the
    // line becomes just "...", which can still be wider than maxWidth.
    while (!text.empty() && RunWidth(font, text.data(), text.size(), tabWidth) + dotsWidth > maxWidth)
        text.erase(Utf8::PreviousBoundary(text, text.size()));
    line->text = text + dots;
    if (line->underline >= int(text.size())) line->underline = -1;
    line->width = RunWidth(font, line->text.data(), line->text.size(), tabWidth);
}

}  // namespace

// Falls back to the stock DEFAULT_GUI_FONT when no font is selected or the selected one is not
// created.
FontInstance* CDC::CurrentFontInstance() const {
    CFont* font =
        (state_.font && state_.font->IsCreated()) ? state_.font : static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
    return font ? font->Instance() : nullptr;
}

// x and y give the surface position of the glyph bitmap's top-left corner. The glyph is blended
// once per rectangle of effectiveClip_, each pass also cut by clip when one is given.
void CDC::BlendCoverage(const FontInstance::Glyph& glyph, int x, int y, const RECT* clip, uint32_t pixel) {
    if (!surface_ || glyph.width == 0 || glyph.height == 0) return;
    const RECT box{x, y, x + glyph.width, y + glyph.height};
    const bool mono = IsMonochrome();
    const int tr = (pixel >> 16) & 0xFF, tg = (pixel >> 8) & 0xFF, tb = pixel & 0xFF;
    for (const RECT& c : effectiveClip_) {
        RECT area;
        if (!IntersectRect(box, c, &area)) continue;
        if (clip && !IntersectRect(area, *clip, &area)) continue;
        for (int py = area.top; py < area.bottom; ++py) {
            uint32_t* row = surface_->Row(py);
            // The pointer is offset by -x so that cov[px] reads column px - x of glyph row py - y.
            // This lets the inner loop index by surface column.
            const uint8_t* cov = glyph.coverage.data() + size_t(py - y) * size_t(glyph.width) - x;
            for (int px = area.left; px < area.right; ++px) {
                const int a = cov[px];
                if (a == 0) continue;
                // Monochrome surfaces use a hard threshold at half coverage; weaker pixels are
                // skipped there.
                if (a == 255 || (mono && a >= 128)) {
                    row[px] = pixel;
                } else if (!mono) {
                    const uint32_t d = row[px];
                    const int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                    // Rounded blend toward the ink: dr 0, tr 255 and a 128 give (32640 + 127) /
                    // 255 = 128. The stored pixel is always fully opaque.
                    const int r = dr + ((tr - dr) * a + 127) / 255;
                    const int g = dg + ((tg - dg) * a + 127) / 255;
                    const int b = db + ((tb - db) * a + 127) / 255;
                    row[px] = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
                }
            }
        }
    }
}

void CDC::FillClipped(const RECT& r, const RECT* clip, uint32_t pixel) {
    RECT area = r;
    if (clip && !IntersectRect(area, *clip, &area)) return;
    FillSurfaceRect(area, pixel);
}

// Draws one line starting at x with its baseline at surface row baseline, and returns its advance
// in pixels. underline is the byte offset of the mnemonic character, or -1 for none.
int CDC::DrawRun(FontInstance* font, const std::string& text, int x, int baseline, const RECT* clip, int tabWidth,
                 int underline) {
    const uint32_t ink = DevicePixel(state_.textColour);
    long pen64 = 0;
    const long tab64 = long(tabWidth) * 64;
    int underlineLeft = 0, underlineRight = 0;
    // The last letter drawn, for the marks that follow it.
    FontInstance::Glyph base;
    int basePen = 0;
    for (size_t i = 0, size = 0; i < text.size(); i += size) {
        const char32_t ch = Utf8::Decode(text, i, &size);
        if (ch == '\t' && tab64 > 0) {
            pen64 = (pen64 / tab64 + 1) * tab64;
            continue;
        }
        if (IsControl(ch)) continue;
        const FontInstance::Glyph& glyph = font->GetGlyph(Utf8::Shown(ch));
        const int pen = int((pen64 + 32) >> 6);
        // A zero-advance extending character is placed against the last letter. It neither moves
        // the pen nor becomes the new base, so several marks all sit over the same letter.
        if (glyph.advance64 == 0 && Utf8::Extends(ch)) {
            const MarkPlacement place = PlaceMark(base, basePen, glyph, pen, font->EmPixels());
            BlendCoverage(glyph, x + pen + place.dx + glyph.left, baseline - place.dy - glyph.top, clip, ink);
            continue;
        }
        BlendCoverage(glyph, x + pen + glyph.left, baseline - glyph.top, clip, ink);
        pen64 += glyph.advance64;
        // The mnemonic underline spans that character's advance, from its rounded start to its
        // rounded end.
        if (int(i) == underline) {
            underlineLeft = pen;
            underlineRight = int((pen64 + 32) >> 6);
        }
        base.left = glyph.left;
        base.width = glyph.width;
        base.top = glyph.top;
        basePen = pen;
    }
    const int pen = int((pen64 + 32) >> 6);
    const int thickness = font->UnderlineThickness();
    const int underlineTop = baseline + font->UnderlinePosition();
    // Font underline and strikeout span the whole advance, tab gaps included. They are filled
    // after the glyphs, so they lie on top.
    if (font->Underline()) FillClipped(RECT{x, underlineTop, x + pen, underlineTop + thickness}, clip, ink);
    if (font->StrikeOut()) {
        const int top = baseline - font->StrikeoutPosition();
        FillClipped(RECT{x, top, x + pen, top + thickness}, clip, ink);
    }
    if (underline >= 0 && underlineRight > underlineLeft)
        FillClipped(RECT{x + underlineLeft, underlineTop, x + underlineRight, underlineTop + thickness}, clip, ink);
    return pen;
}

// Glyphs come already turned, each with its own advance vector. Nothing cuts them except
// effectiveClip_.
void CDC::DrawRotatedRun(FontInstance* font, const std::string& text, int x, int baseline) {
    // Pen position in 1/64 pixel; FreeType's advance is y-up.
    long penX = long(x) * 64, penY = long(baseline) * 64;
    const uint32_t ink = DevicePixel(state_.textColour);
    for (size_t i = 0, size = 0; i < text.size(); i += size) {
        const char32_t ch = Utf8::Decode(text, i, &size);
        if (IsControl(ch)) continue;
        long dx = 0, dy = 0;
        const FontInstance::Glyph& glyph = font->GetRotatedGlyph(Utf8::Shown(ch), &dx, &dy);
        const int gx = int((penX + 32) >> 6) + glyph.left;
        const int gy = int((penY + 32) >> 6) - glyph.top;
        BlendCoverage(glyph, gx, gy, nullptr, ink);
        penX += dx;
        // Surface y grows downward, so the y-up advance is subtracted.
        penY -= dy;
    }
}

// A negative count means text ends at its NUL. With TA_UPDATECP the current position replaces x
// and y, and it moves by the width afterwards.
BOOL CDC::TextOut(int x, int y, const char* text, int count) {
    FontInstance* font = CurrentFontInstance();
    if (!font || !text) return FALSE;
    const size_t length = count < 0 ? std::strlen(text) : size_t(count);
    const std::string run(text, length);
    const UINT align = state_.textAlign;
    POINT origin = (align & TA_UPDATECP) ? state_.currentPos : POINT{x, y};
    // Measured with tabWidth 0, so tabs take no room here.
    const int width = RunWidth(font, run.data(), run.size(), 0);

    if (font->Escapement() != 0) {
        // Rotated text turns around its origin; the reference point moves
        // with the turned baseline.
        const double angle = font->Escapement() * M_PI / 1800.0;
        POINT s = LogicalToSurface(origin);
        double bx = s.x, by = s.y;
        if ((align & TA_BASELINE) != TA_BASELINE) {
            // For top alignment the baseline lies Ascent below the origin, and for bottom
            // alignment Descent above it, both along the turned vertical. At angle 0 only by
            // changes.
            const double down = (align & TA_BOTTOM) ? -font->Descent() : font->Ascent();
            bx += down * std::sin(angle);
            by += down * std::cos(angle);
        }
        DrawRotatedRun(font, run, int(std::lround(bx)), int(std::lround(by)));
        return TRUE;
    }

    int left = origin.x;
    // The value of TA_CENTER includes the TA_RIGHT bit, so the full value is tested first. In the
    // same way, TA_BASELINE includes TA_BOTTOM.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    int top = origin.y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= font->Ascent();
    else if (align & TA_BOTTOM)
        top -= font->Height();
    // The opaque background covers exactly the measured width and the font height.
    const RECT cell = LogicalToSurface(RECT{left, top, left + width, top + font->Height()});
    if (state_.bkMode == OPAQUE) FillSurfaceRect(cell, DevicePixel(state_.bkColour));
    DrawRun(font, run, cell.left, cell.top + font->Ascent(), nullptr, 0, -1);
    if (align & TA_UPDATECP) state_.currentPos.x += width;
    return TRUE;
}

// The width comes without tab expansion. The height is the font height whatever the text.
SIZE CDC::GetTextExtent(const char* text, int count) const {
    FontInstance* font = CurrentFontInstance();
    if (!font || !text) return SIZE{0, 0};
    const size_t length = count < 0 ? std::strlen(text) : size_t(count);
    return SIZE{RunWidth(font, text, length, 0), font->Height()};
}

// Fields the font does not supply are fixed: external leading 0, ANSI charset, and a character
// range from space to 0xFF.
BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    FontInstance* font = CurrentFontInstance();
    if (!font || !tm) return FALSE;
    *tm = TEXTMETRIC{};
    tm->tmHeight = font->Height();
    tm->tmAscent = font->Ascent();
    tm->tmDescent = font->Descent();
    tm->tmInternalLeading = font->InternalLeading();
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = font->AveCharWidth();
    tm->tmMaxCharWidth = font->MaxCharWidth();
    tm->tmWeight = font->Weight();
    tm->tmDigitizedAspectX = DisplayScale::LogPixels();
    tm->tmDigitizedAspectY = DisplayScale::LogPixels();
    tm->tmFirstChar = ' ';
    tm->tmLastChar = char(0xFF);
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = font->Italic() ? 1 : 0;
    tm->tmUnderlined = font->Underline() ? 1 : 0;
    tm->tmStruckOut = font->StrikeOut() ? 1 : 0;
    tm->tmPitchAndFamily = FF_SWISS;
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

// Returns the height of the text drawn or measured, or 0 when font, text or rect is missing.
int CDC::DrawText(const char* text, int count, RECT* rect, UINT format) {
    FontInstance* font = CurrentFontInstance();
    if (!font || !text || !rect) return 0;
    const size_t length = count < 0 ? std::strlen(text) : size_t(count);
    int tabChars = kDefaultTabChars;
    if (format & DT_TABSTOP) {
        // DT_TABSTOP carries the tab size in characters in bits 8-15 of format. These bits are
        // cleared afterwards so the later flag tests do not see them.
        tabChars = int((format >> 8) & 0xFF);
        format &= ~UINT(0xFF00);
    }
    // Eight tab characters at an average width of 7 give stops every 56 pixels. Both factors are
    // at least 1.
    const int tabWidth = (format & DT_EXPANDTABS) ? std::max(1, tabChars) * std::max(1, font->AveCharWidth()) : 0;
    const int lineHeight = font->Height();
    const int boxWidth = rect->right - rect->left;
    // DT_HIDEPREFIX still strips the '&' markers but draws no underline, while DT_NOPREFIX keeps
    // them as text.
    const bool showPrefix = !(format & (DT_NOPREFIX | DT_HIDEPREFIX));

    std::vector<std::string> paragraphs;
    // Single-line mode drops CR and LF rather than breaking at them.
    if (format & DT_SINGLELINE) {
        std::string flat;
        for (size_t i = 0; i < length; ++i)
            if (text[i] != '\r' && text[i] != '\n') flat += text[i];
        paragraphs.push_back(flat);
    } else {
        paragraphs = SplitParagraphs(std::string(text, length));
    }

    std::vector<TextLine> lines;
    for (const std::string& paragraph : paragraphs) {
        int underline = -1;
        const std::string clean = (format & DT_NOPREFIX) ? paragraph : StripPrefixes(paragraph, &underline);
        if (!showPrefix) underline = -1;
        // Wrapping needs DT_WORDBREAK in multi-line mode; otherwise each paragraph becomes one
        // line, however wide.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            WrapParagraph(font, clean, underline, boxWidth, tabWidth, &lines);
        else
            lines.push_back(TextLine{clean, underline, 0});
    }
    for (TextLine& line : lines) {
        line.width = RunWidth(font, line.text.data(), line.text.size(), tabWidth);
        if (format & DT_END_ELLIPSIS) ApplyEndEllipsis(font, &line, boxWidth, tabWidth);
    }

    const int textHeight = int(lines.size()) * lineHeight;
    // DT_CALCRECT only resizes rect to the widest line and the total height, and draws nothing.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int y = rect->top;
    // Vertical centring and bottom alignment apply only to single-line text; multi-line text
    // always starts at rect->top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const RECT clipRect = LogicalToSurface(*rect);
    // Drawing is cut to the layout rectangle in surface coordinates unless DT_NOCLIP is set.
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &clipRect;
    const uint32_t background = DevicePixel(state_.bkColour);
    for (const TextLine& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        const RECT cell = LogicalToSurface(RECT{x, y, x + line.width, y + lineHeight});
        // The opaque fill covers only each line's own width, not the whole rectangle.
        if (state_.bkMode == OPAQUE) FillClipped(cell, clip, background);
        DrawRun(font, line.text, cell.left, cell.top + font->Ascent(), clip, tabWidth, line.underline);
        y += lineHeight;
    }
    // For a centred or bottom single line, y has already moved past the line, so the result is its
    // offset plus lineHeight. A rect 40 high with lineHeight 16 gives 12 + 16 = 28.
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top : textHeight;
}
