// Measuring and drawing the items of an owner-drawn menu, in the XP and the
// classic style.

#include <algorithm>

#include "controls/CMenuMemDC.h"
#include "controls/COwnerDrawMenu.h"
#include "platform/WinUser.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/CFont.h"
#include "platform/drawing/ClassicLook.h"
#include "platform/drawing/DisplayScale.h"
#include "platform/drawing/SysColors.h"

namespace {

// On the 96-dpi layout; DisplayScale::Scale() gives them in device pixels.
constexpr int kXpTextGap = 8;       // between the icon column and the text (XP)
constexpr int kClassicTextGap = 9;  // from the item's left edge past the icon box (classic)
// Added to the icon size to make the classic icon box; e.g. 16 + 4 = 20 wide at 96 dpi.
constexpr int kClassicBoxMargin = 4;
// The side of the square in which the drawn tick is centred.
constexpr int kCheckBoxSize = 16;
constexpr int kAcceleratorGap = 12;  // least room between a label and its accelerator
// Added to the classic item width after the text and its two icon widths.
constexpr int kClassicWidthExtra = 1;
// Room around icons, chosen by Padding(): this value normally, the wide one in the XP style with
// wide padding set.
constexpr int kPadding = 4;
constexpr int kWidePadding = 7;
// The tick: a short arm down and a long arm up at 45 degrees, strokes three
// pixels high.
constexpr int kTickShortArm = 2;
constexpr int kTickStroke = 3;

// "Label\tAccelerator": the label ends at the first tab, the accelerator
// text starts after the last one.
void SplitAtTabs(const std::string& text, std::string* label, std::string* accelerator) {
    // E.g. "Open\tCtrl+O" gives "Open" and "Ctrl+O"; "a\tb\tc" gives "a" and "c"; text without a
    // tab is all label, with an empty accelerator.
    const size_t first = text.find('\t');
    *label = text.substr(0, first);
    accelerator->clear();
    if (first != std::string::npos) *accelerator = text.substr(text.rfind('\t') + 1);
}

// Where an image of w x h sits centred in `cell`: offsets rounded to nearest,
// never negative.
CPoint CentredIn(const CRect& cell, int w, int h) {
    // The +1 rounds half up: a 20-wide cell and a 15-wide image give (20 - 15 + 1) / 2 = 3; an
    // image wider than the cell starts at its left edge.
    const int dx = std::max(0, (int(cell.Width()) - w + 1) / 2);
    const int dy = std::max(0, (int(cell.Height()) - h + 1) / 2);
    return CPoint(cell.left + dx, cell.top + dy);
}

class MenuFont {
public:
    // Built from the system's menu font on each construction, so each measure or draw uses the
    // font as the system reports it then.
    MenuFont() {
        const LOGFONT font = SystemInfo::GetMenuFont();
        font_.CreateFontIndirect(&font);
    }
    CFont* Get() { return &font_; }

private:
    CFont font_;
};

}  // namespace

// What DrawItem works out once per item, passed to the style routines so they all work from one
// set of flags.
struct COwnerDrawMenu::DrawContext {
    CDC* dc = nullptr;
    CRect item;
    const CMenuItemData* record = nullptr;
    bool selected = false;
    bool checked = false;
    bool grayed = false;
    bool luna = false;
    int padding = 4;
    int image = -1;           // shared image index
    bool companions = false;  // a plain variant and a shadow follow the image
};

// ---- style ----

COwnerDrawMenu::Style COwnerDrawMenu::StyleFor(const CDC*) {
    // A palette display always gets the classic style; otherwise class 7 without the classic theme
    // reads xpDrawMode, every other system reads classicDrawMode, and only the value 1 picks XP.
    // The device context isn't consulted.
    const bool luna = GetOsClass() == 7 && !IsThemeClassic();
    if (SystemInfo::IsPaletteDisplay()) return Style::Classic;
    const StyleSettings settings = GetStyleSettings();
    return (luna ? settings.xpDrawMode : settings.classicDrawMode) == 1 ? Style::XP : Style::Classic;
}

int COwnerDrawMenu::Padding(Style style) {
    // E.g. XP with wide padding gives Scale(7); classic, or XP without it, gives Scale(4).
    return DisplayScale::Scale(style == Style::XP && GetStyleSettings().xpWidePadding ? kWidePadding : kPadding);
}

COLORREF COwnerDrawMenu::LightenColour(COLORREF colour, double factor) {
    // NaN also fails this test, and the colour comes back unchanged.
    if (!(factor > 0.0 && factor <= 1.0)) return colour;
    // Truncates: a channel of 200 with factor 0.25 becomes int(200 + 13.75) = 213.
    auto lift = [factor](int channel) { return int(channel + factor * (255 - channel)); };
    return RGB(lift(GetRValue(colour)), lift(GetGValue(colour)), lift(GetBValue(colour)));
}

// ---- measuring ----

CSize COwnerDrawMenu::MeasureText(const std::wstring& text) const {
    // Measured on a memory DC compatible with the screen, in the menu font, as ANSI text.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    MenuFont font;
    dc.SelectObject(font.Get());
    const std::string ansi = SystemInfo::WideToAnsi(text);
    if (GetOsClass() != 0) return dc.GetTextExtent(ansi);
    // The oldest systems measure as a single-line text and pad each character.
    CRect r(0, 0, 0, 0);
    dc.DrawText(ansi, &r, DT_SINGLELINE | DT_CALCRECT);
    // E.g. 6 characters measuring 57: padded is 60, plus 3 * (60 / 6) = 30, gives 90; empty text
    // skips the division.
    const int padded = r.Width() + 3;
    return CSize(padded + (ansi.empty() ? 0 : 3 * (padded / int(ansi.size()))), r.Height());
}

void COwnerDrawMenu::MeasureItem(MEASUREITEMSTRUCT* measure) {
    // Requests without one of our records are left untouched, so the values another handler set
    // are kept.
    if (!measure || measure->CtlType != ODT_MENU) return;
    const CMenuItemData* record = FindRecord(measure->itemData);
    if (!record) return;
    const Style style = StyleFor(nullptr);
    const int padding = Padding(style);
    const int menuHeight = SystemInfo::GetMenuHeight();
    // Separators get half an item's height; e.g. menu height 19 with icon 15 and padding 7 gives
    // max(9, 11) = 11.
    if (record->itemFlags & MF_SEPARATOR) {
        measure->itemWidth = 0;
        measure->itemHeight = UINT(std::max(menuHeight / 2, (m_iconHeight + padding) / 2));
        return;
    }
    const int textWidth = MeasureText(record->text).cx;
    // XP: the icon column (icon plus padding), the gap, then the text. Classic: an icon width
    // before and after the text, plus one scaled pixel.
    int width = style == Style::XP ? m_iconWidth + padding + textWidth + DisplayScale::Scale(kXpTextGap)
                                   : m_iconWidth + textWidth + m_iconWidth + DisplayScale::Scale(kClassicWidthExtra);
    // A tab is narrow in the menu font, so the whole text's width can leave
    // too little room for the label and the accelerator drawn apart: the
    // item is widened until they no longer overlap.
    std::string label, accelerator;
    SplitAtTabs(SystemInfo::WideToAnsi(record->text), &label, &accelerator);
    // Text start, label, a 12-pixel gap at 96 dpi, accelerator, and the icon-width margin that
    // DrawItemText leaves on the right.
    if (!accelerator.empty()) {
        const int textLeft = style == Style::XP ? m_iconWidth + padding + DisplayScale::Scale(kXpTextGap)
                                                : m_iconWidth + DisplayScale::Scale(kClassicTextGap);
        const int apart = textLeft + MeasureText(SystemInfo::AnsiToWide(label)).cx +
                          DisplayScale::Scale(kAcceleratorGap) + MeasureText(SystemInfo::AnsiToWide(accelerator)).cx +
                          m_iconWidth;
        width = std::max(width, apart);
    }
    // A negative width is clamped to 0 before it becomes a UINT.
    measure->itemWidth = UINT(std::max(width, 0));
    // At least the menu height, and tall enough for the icon plus padding.
    measure->itemHeight = UINT(std::max(menuHeight, m_iconHeight + padding));
}

// ---- drawing ----

int COwnerDrawMenu::ImageOf(const CMenuItemData& record) {
    // Popups and separators never show an image; a stored index outside the list falls back to the
    // command's registered image.
    if (record.itemFlags & (MF_POPUP | MF_SEPARATOR)) return -1;
    if (record.imageIndex >= 0 && record.imageIndex < SharedImageCount()) return record.imageIndex;
    return SharedImageIndex(record.commandId);
}

void COwnerDrawMenu::DrawItem(DRAWITEMSTRUCT* draw) {
    if (!draw || draw->CtlType != ODT_MENU || !draw->hDC) return;
    const CMenuItemData* record = FindRecord(draw->itemData);
    if (!record) return;
    DrawContext c;
    c.item = draw->rcItem;
    c.record = record;
    c.selected = (draw->itemState & ODS_SELECTED) != 0;
    c.checked = (draw->itemState & ODS_CHECKED) != 0;
    c.grayed = (draw->itemState & ODS_GRAYED) != 0;
    c.luna = GetOsClass() == 7 && !IsThemeClassic();
    const Style style = StyleFor(draw->hDC);
    c.padding = Padding(style);
    c.image = ImageOf(*record);
    const std::vector<UINT_PTR>& ids = SharedIds();
    // Companions are used only when both following entries carry the same command, the layout
    // AddSharedImage leaves; the bound check keeps the reads inside the id list.
    c.companions = GetStyleSettings().xpWidePadding && c.image >= 0 && size_t(c.image) + 2 < ids.size() &&
                   ids[size_t(c.image) + 1] == record->commandId && ids[size_t(c.image) + 2] == record->commandId;
    // Grayed items are never highlighted.
    if (c.grayed && GetStyleSettings().selectDisabled == 0) c.selected = false;

    MenuFont font;
    CDC& target = *draw->hDC;
    // SaveDC and RestoreDC undo the font, colour and mode changes that the style routines make on
    // the target.
    target.SaveDC();
    target.SelectObject(font.Get());
    if (c.grayed) {
        // Disabled items draw in several layers: off screen, then at once.
        CMenuMemDC memory(&target, c.item);
        memory.SelectObject(font.Get());
        // When the off-screen surface isn't ready, drawing goes straight to the target.
        c.dc = memory.IsReady() ? &memory : &target;
        style == Style::XP ? DrawXP(c) : DrawClassic(c);
        // The ink is read from the surface actually drawn on, before the restore resets the
        // target.
        const COLORREF ink = c.dc->GetTextColor();
        target.RestoreDC(-1);
        target.SetTextColor(ink);
        return;
    }
    c.dc = &target;
    style == Style::XP ? DrawXP(c) : DrawClassic(c);
    const COLORREF ink = target.GetTextColor();
    target.RestoreDC(-1);
    // The menu draws the submenu arrow after the item, in the item's ink.
    target.SetTextColor(ink);
}

void COwnerDrawMenu::DrawXP(DrawContext& c) {
    CDC& dc = *c.dc;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Outside the XP look the icon column is the button face 25% towards white; the selection fill
    // is the highlight 70% or 85% towards white.
    const COLORREF columnColour = c.luna ? face : LightenColour(face, 0.25);
    const COLORREF textArea = GetSysColor(COLOR_WINDOW);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF highlightFill = LightenColour(highlight, c.luna ? 0.7 : 0.85);
    // The icon column spans the icon width plus the padding from the item's left edge.
    CRect column(c.item.left, c.item.top, c.item.left + m_iconWidth + c.padding, c.item.bottom);

    if (c.record->itemFlags & MF_SEPARATOR) {
        dc.FillSolidRect(c.item, textArea);
        dc.FillSolidRect(column, columnColour);
        // The etched line starts one padding right of the column, at half the item's height.
        CRect line(column.right + c.padding, c.item.top + c.item.Height() / 2, c.item.right, c.item.bottom);
        ClassicLook::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (c.selected) {
        // A hovered item gets the pale fill and a highlight-coloured frame over the whole row,
        // column included.
        dc.FillSolidRect(c.item, highlightFill);
        CBrush frame(highlight);
        ClassicLook::FrameRect(dc, c.item, &frame);
    } else {
        dc.FillSolidRect(c.item, textArea);
        dc.FillSolidRect(column, columnColour);
    }
    DrawXPIconCell(c, column);

    COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    if (c.grayed) {
        ink = GetSysColor(COLOR_GRAYTEXT);
        // Outside the XP look, grayed text that isn't hovered is lightened 40% more.
        if (!c.luna && !c.selected) ink = LightenColour(ink, 0.4);
    }
    // Starts where MeasureItem's XP text start puts it: the column plus the gap.
    CRect text(column.right + DisplayScale::Scale(kXpTextGap), c.item.top, c.item.right, c.item.bottom);
    DrawItemText(c, text, ink);
}

void COwnerDrawMenu::DrawXPIconCell(DrawContext& c, const CRect& column) {
    CDC& dc = *c.dc;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF columnColour = c.luna ? face : LightenColour(face, 0.25);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF highlightFill = LightenColour(highlight, c.luna ? 0.7 : 0.85);
    const int line = ClassicLook::LineWidth();
    CRect cell = column;
    // Inset by a line width, so the cell's frame sits inside the column.
    cell.DeflateRect(line, line);
    const CPoint at = CentredIn(column, m_iconWidth, m_iconHeight);
    const int lift = DisplayScale::Scale(1);
    // Raised icons move one scaled pixel up and left; the shadow drawn first sits one pixel down
    // and right, so the two are two pixels apart.
    const CPoint lifted(at.x - lift, at.y - lift);
    CBrush frame(highlight);

    if (c.image >= 0) {
        // Grayed icons use the disabled rendering; hovered ones get a fill, then are framed if
        // checked or raised over their shadow (image+2) when companions exist; checked ones at
        // rest get a pale framed cell and a lifted icon; the rest show the washed-out variant
        // (image+1) when there is one.
        if (c.grayed) {
            DrawSharedImage(dc, c.image, at, true);
        } else if (c.selected) {
            dc.FillSolidRect(cell, highlightFill);
            if (c.checked) {
                ClassicLook::FrameRect(dc, cell, &frame);
                DrawSharedImage(dc, c.image, lifted, false);
            } else if (c.companions) {
                DrawSharedImage(dc, c.image + 2, CPoint(at.x + lift, at.y + lift), false);
                DrawSharedImage(dc, c.image, lifted, false);
            } else {
                DrawSharedImage(dc, c.image, at, false);
            }
        } else if (c.checked) {
            dc.FillSolidRect(cell, LightenColour(highlight, 0.85));
            ClassicLook::FrameRect(dc, cell, &frame);
            DrawSharedImage(dc, c.image, lifted, false);
        } else {
            dc.FillSolidRect(cell, columnColour);
            DrawSharedImage(dc, c.companions ? c.image + 1 : c.image, at, false);
        }
        return;
    }
    // Items without an image show a mark only when checked: the custom check image if one is
    // loaded, otherwise the drawn tick in a box 16 pixels wide at 96 dpi.
    if (!c.checked) return;
    const COLORREF ink = c.grayed ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
    if (m_checkImages) {
        dc.FillSolidRect(cell, columnColour);
        DrawCheckImage(dc, column);
        return;
    }
    const int boxSize = DisplayScale::Scale(kCheckBoxSize);
    const CPoint box = CentredIn(column, boxSize, boxSize);
    DrawCheckMark(dc, CRect(box, CSize(boxSize, boxSize)), ink);
}

void COwnerDrawMenu::DrawClassic(DrawContext& c) {
    CDC& dc = *c.dc;
    // Under the XP look the classic style uses the button face instead of the menu colour.
    const COLORREF background = c.luna ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_MENU);
    if (c.record->itemFlags & MF_SEPARATOR) {
        dc.FillSolidRect(c.item, background);
        CRect line(c.item.left, c.item.top + c.item.Height() / 2, c.item.right, c.item.bottom);
        ClassicLook::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    dc.FillSolidRect(c.item, c.selected ? GetSysColor(COLOR_HIGHLIGHT) : background);

    const int boxMargin = DisplayScale::Scale(kClassicBoxMargin);
    const int boxWidth = m_iconWidth + boxMargin, boxHeight = m_iconHeight + boxMargin;
    // The box (icon plus margin) is centred vertically at the item's left edge; e.g. an item 22
    // high and a box 19 high gives a top of 1.
    const CRect box(CPoint(c.item.left, c.item.top + (c.item.Height() - boxHeight) / 2), CSize(boxWidth, boxHeight));
    const CPoint at = CentredIn(box, m_iconWidth, m_iconHeight);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (c.image >= 0) {
        // A checked icon sits in a sunken box; a hovered one rises.
        if (c.checked && !c.grayed)
            ClassicLook::Draw3dRect(dc, box, shadow, light);
        else if (c.selected && !c.grayed && GetOsClass() >= 2)
            ClassicLook::Draw3dRect(dc, box, light, shadow);
        DrawSharedImage(dc, c.image, at, c.grayed);
    } else if (c.checked) {
        const COLORREF ink = c.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
        // Custom images are used only for enabled items; grayed checked items get the drawn tick
        // in the grey text colour.
        if (m_checkImages && !c.grayed)
            DrawCheckImage(dc, box);
        else
            DrawCheckMark(dc, box, c.grayed ? GetSysColor(COLOR_GRAYTEXT) : ink);
    }

    CRect text(c.item.left + m_iconWidth + DisplayScale::Scale(kClassicTextGap), c.item.top, c.item.right,
               c.item.bottom);
    // Grayed and not hovered: an embossed look, a highlight copy one line down and right under the
    // grey text. Grayed and hovered: text in the background colour.
    if (c.grayed && !c.selected) {
        CRect raised = text;
        raised.OffsetRect(ClassicLook::LineWidth(), ClassicLook::LineWidth());
        DrawItemText(c, raised, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawItemText(c, text, GetSysColor(COLOR_GRAYTEXT));
    } else if (c.grayed) {
        DrawItemText(c, text, background);
    } else {
        DrawItemText(c, text, c.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT));
    }
}

void COwnerDrawMenu::DrawItemText(DrawContext& c, const CRect& textRect, COLORREF colour) {
    CDC& dc = *c.dc;
    std::string label, accelerator;
    // The label is left-aligned across the text area; the accelerator is right-aligned, ending one
    // icon width before the right edge, the margin MeasureItem reserves.
    SplitAtTabs(c.record->GetAnsiText(), &label, &accelerator);
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    // A transparent background, so the text lies over the fills drawn before it.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    CRect left = textRect;
    dc.DrawText(label, &left, format | DT_LEFT);
    if (accelerator.empty()) return;
    CRect right = textRect;
    right.right -= m_iconWidth;
    dc.DrawText(accelerator, &right, format | DT_RIGHT);
}

// The standard check mark: a tick centred in `cell`, its arms at 45 degrees
// at every scale so that its edges stay sharp.
void COwnerDrawMenu::DrawCheckMark(CDC& dc, const CRect& cell, COLORREF colour) const {
    const int arm = DisplayScale::Scale(kTickShortArm), stroke = DisplayScale::Scale(kTickStroke);
    // On the 96-dpi layout (arm 2, stroke 3) this is 7 by 7; column k's stroke starts at arm+k
    // while k <= arm, then at 3*arm-k, giving tops 2, 3, 4, 3, 2, 1, 0.
    const int width = 3 * arm + 1, height = 2 * arm + stroke;
    // Centred by integer halving, which rounds down.
    const int x = cell.left + (cell.Width() - width) / 2, y = cell.top + (cell.Height() - height) / 2;
    for (int k = 0; k < width; ++k) {
        const int top = k <= arm ? arm + k : 3 * arm - k;
        dc.FillSolidRect(x + k, y + top, 1, stroke, colour);
    }
}

// The custom check mark for a checked item, centred in `cell`.
void COwnerDrawMenu::DrawCheckImage(CDC& dc, const CRect& cell) const {
    const SIZE size = m_checkImages->GetImageSize();
    // Callers reach this only for checked items, so the checked cell is the one drawn.
    m_checkImages->Draw(&dc, m_selectedCheckImage, CentredIn(cell, size.cx, size.cy), ILD_TRANSPARENT);
}

void COwnerDrawMenu::DrawSharedImage(CDC& dc, int image, CPoint at, bool disabled) {
    const CImageList& images = SharedImages();
    // Enabled images are drawn straight from the list, with their mask.
    if (!disabled) {
        images.Draw(&dc, image, at, ILD_TRANSPARENT);
        return;
    }
    // Disabled images are taken out as an icon and drawn in the system's disabled state; if
    // extraction fails, nothing is drawn.
    HICON icon = images.ExtractIcon(image);
    if (!icon) return;
    const SIZE size = images.GetImageSize();
    dc.DrawState(at, size, icon, DST_ICON | DSS_DISABLED);
    DestroyIcon(icon);
}
