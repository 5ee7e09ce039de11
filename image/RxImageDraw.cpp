/*
 * Renders an RxImage onto a device context, or text into the image itself. Draw narrows the target
 * to the clip box and picks one of three paths. An opaque picture at its own size goes straight to
 * the device. An opaque scaled one goes through DrawScaled: area averaging under HALFTONE when
 * AreaScaler accepts the sizes, otherwise nearest neighbour through NearestPixels. Anything with
 * transparency or alpha goes through DrawBlended, which mixes over pixels read back from the
 * device. SourceMaps gives both scaled paths their device-to-source column and row tables, and
 * PutPixels and PutSurface deliver the 32-bit result. Draw2 and Stretch rely on GDI stretching,
 * and Tile repeats Draw over the visible cells.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "image/AreaScaler.h"
#include "image/RxImage.h"
#include "platform/drawing/CBitmap.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/CFont.h"

namespace {

// Packs a colour into the 0xAARRGGBB layout of a 32-bit device pixel, with the top byte forced to
// 255: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
uint32_t DevicePixel(const RGBQUAD& c) {
    return 0xFF000000u | (uint32_t(c.rgbRed) << 16) | (uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
}

// Keeps device coordinates inside the clip box and source indices inside the image.
LONG Clamp(LONG value, LONG low, LONG high) { return value < low ? low : (value > high ? high : value); }

// Draws a 32-bit block onto the device at (x, y), one plain copy per row.
void PutSurface(CDC* dc, LONG x, LONG y, Surface&& pixels) {
    // The size is read before the surface is moved into the bitmap.
    int width = pixels.Width(), height = pixels.Height();
    CBitmap bitmap;
    // Attach takes over the pixels; when it fails nothing is drawn.
    if (!bitmap.Attach(std::move(pixels), false)) return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The old selection is put back after the copy so the bitmap is not left selected in the
    // memory context.
    CBitmap* previous = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

// Writes the paint box's pixels straight into the device; a monochrome
// target gets them through a block copy, which converts the colours.
void PutPixels(CDC* dc, const RECT& paint, const CDC::PixelWriter& write) {
    // When the direct write succeeds nothing more is needed. Otherwise a surface the size of the
    // paint box is filled and block-copied.
    if (dc->WriteVisiblePixels(paint, write)) return;
    Surface out;
    // A surface that cannot be allocated means nothing is drawn, silently.
    if (!out.Resize(int(paint.right - paint.left), int(paint.bottom - paint.top))) return;
    // The writer works in paint-box coordinates, so the whole surface is the part (0, 0) to
    // (width, height).
    write(RECT{0, 0, out.Width(), out.Height()}, out.Pixels(), out.Stride());
    PutSurface(dc, paint.left, paint.top, std::move(out));
}

// Nearest neighbour: each device pixel of the paint box takes the source
// pixel its column and row name.
class NearestPixels {
public:
    // The column and row tables hold one source index per device column and row of the paint box.
    // They come from SourceMaps, so columns never decrease.
    NearestPixels(const PackedPixels& source, std::vector<LONG> columns, std::vector<LONG> rows)
        : m_source(source),
          m_columns(std::move(columns)),
          m_rows(std::move(rows)) {
        // A 24-bit pixel is read as one 4-byte word where the word stays
        // inside the row; columns only grow, so those are the first ones.
        m_offsets.resize(m_columns.size());
        // Each 24-bit column's byte offset is three times its index. For example, with rowBytes
        // 12, column 2 (offset 6, read to 10) qualifies, but column 3 (offset 9, read to 13) does
        // not.
        for (size_t i = 0; i < m_columns.size(); ++i) {
            m_offsets[i] = uint32_t(m_columns[i]) * 3;
            if (size_t(m_offsets[i]) + 4 <= m_source.rowBytes) m_wordColumns = i + 1;
        }
    }

    // part indexes the column and row tables. pixels points at part's top-left, and stride counts
    // 32-bit pixels, not bytes.
    void Write(const RECT& part, uint32_t* pixels, int stride) const {
        const size_t left = size_t(part.left), right = size_t(part.right);
        // Several rows at a time: their source rows stream in together,
        // which the memory serves much faster than one after another.
        for (LONG j = part.top; j < part.bottom; j += kRowsAtOnce) {
            // The last group of rows may hold fewer than kRowsAtOnce.
            const int count = int(std::min<LONG>(kRowsAtOnce, part.bottom - j));
            const BYTE* rows[kRowsAtOnce];
            uint32_t* out[kRowsAtOnce];
            for (int k = 0; k < count; ++k) {
                // The row table already gives image rows in stored order, so each row start is a
                // plain multiply by the row size.
                rows[k] = m_source.bits + size_t(m_rows[size_t(j + k)]) * m_source.rowBytes;
                out[k] = pixels + size_t(j + k - part.top) * size_t(stride);
            }
            // For sources other than 24-bit, every column goes through the per-pixel conversion
            // below.
            size_t i = left;
            if (m_source.bitCount == 24) {
                // The word path covers the columns from left up to the last one whose 4-byte read
                // stays in the row. With left 0, right 10 and m_wordColumns 8, columns 0 to 7 use
                // words and 8 to 9 fall through.
                i = std::min(right, std::max(left, m_wordColumns));
                // A full group uses the four-row form; a shorter last group goes row by row.
                if (count == kRowsAtOnce)
                    WriteWords<kRowsAtOnce>(rows, out, left, i);
                else
                    for (int k = 0; k < count; ++k) WriteWords<1>(&rows[k], &out[k], left, i);
            }
            // Columns the word path left out, and all columns of other depths, are converted one
            // pixel at a time.
            for (int k = 0; k < count; ++k)
                for (size_t c = i; c < right; ++c)
                    out[k][c - left] = m_source.DevicePixel(rows[k], size_t(m_columns[c]));
        }
    }

private:
    // Number of source rows read side by side in each pass of Write.
    static constexpr int kRowsAtOnce = 4;

    // Blue, green, red and the next byte, read as one little-endian word,
    // are the device pixel once the top byte is made opaque.
    static uint32_t OpaqueWord(const BYTE* pixel) {
        uint32_t word;
        // The copy reads four bytes from any address without an alignment requirement.
        std::memcpy(&word, pixel, sizeof(word));
        return word | 0xFF000000u;
    }

    // Two neighbouring device pixels go out in one 8-byte store: half the
    // stores for the same bytes.
    template <int Rows>
    void WriteWords(const BYTE* const* rows, uint32_t* const* out, size_t left, size_t right) const {
        // Pixels go out in pairs; with an odd count, the last one is written alone after the loop.
        size_t i = left;
        for (; i + 2 <= right; i += 2) {
            const uint32_t first = m_offsets[i], second = m_offsets[i + 1];
            for (int k = 0; k < Rows; ++k) {
                // The first pixel takes the low half, so on a little-endian store it lands at the
                // lower address.
                const uint64_t pair = OpaqueWord(rows[k] + first) | uint64_t(OpaqueWord(rows[k] + second)) << 32;
                std::memcpy(out[k] + (i - left), &pair, sizeof(pair));
            }
        }
        if (i < right)
            for (int k = 0; k < Rows; ++k) out[k][i - left] = OpaqueWord(rows[k] + m_offsets[i]);
    }

    // Source pixels, palette and layout, read by every Write.
    PackedPixels m_source;
    std::vector<LONG> m_columns, m_rows;
    std::vector<uint32_t> m_offsets;  // of the 24-bit columns' bytes
    // Leading columns whose 4-byte read stays within a source row; set by the constructor.
    size_t m_wordColumns = 0;
};

// Restores the clip region of a device context at the end of a drawing call
// that narrowed it.
class ClipGuard {
public:
    // With no clip rectangle nothing is saved, and level stays 0 so the destructor does nothing.
    ClipGuard(CDC* dc, const RECT* clip) : dc(dc), level(0) {
        if (!clip) return;
        // The saved level lets the destructor undo the intersection, whichever way the drawing
        // call returns.
        level = dc->SaveDC();
        dc->IntersectClipRect(*clip);
    }
    ~ClipGuard() {
        if (level) dc->RestoreDC(level);
    }

private:
    CDC* dc;
    int level;
};

}  // namespace

// Returns 0 when there is nothing to draw from: no image or context, a zero size, a disabled
// picture or an empty image. A negative cx or cy means the picture's own width or height. Every
// other outcome returns 1, even when nothing is visible.
LONG RxImage::Draw(CDC* dc, LONG x, LONG y, LONG cx, LONG cy, const RECT* clip) {
    if (!dib || !dc || cx == 0 || cy == 0 || !info.enabled) return 0;
    LONG width = GetWidth(), height = GetHeight();
    if (width <= 0 || height <= 0) return 0;
    if (cx < 0) cx = width;
    if (cy < 0) cy = height;

    // The guard lives until the function returns, so each path below draws inside the narrowed
    // clip.
    ClipGuard guard(dc, clip);
    RECT box;
    dc->GetClipBox(&box);
    // The paint box is the target rectangle cut to the clip box. The far edge is summed in 64 bits
    // and capped at INT32_MAX. For example, x 10, cx 100 and a clip box from 0 to 50 give left 10
    // and right 50.
    RECT paint{Clamp(x, box.left, box.right), Clamp(y, box.top, box.bottom),
               Clamp(LONG(int64_t(x) + cx > INT32_MAX ? INT32_MAX : x + cx), box.left, box.right),
               Clamp(LONG(int64_t(y) + cy > INT32_MAX ? INT32_MAX : y + cy), box.top, box.bottom)};
    // A target wholly outside the clip box counts as drawn.
    if (paint.right <= paint.left || paint.bottom <= paint.top) return 1;

    // Opaque means no transparent index, no alpha plane and no palette alpha.
    bool opaque = info.transIndex == -1 && !alpha && !info.alphaPaletteEnabled;
    bool unscaled = cx == width && cy == height;
    if (opaque && unscaled) {
        dc->SetStretchBltMode(COLORONCOLOR);
        // The whole picture is sent at its own size, and the clip region limits what reaches the
        // device.
        dc->SetDIBitsToDevice(x, y, DWORD(width), DWORD(height), 0, 0, 0, DWORD(height), info.bits,
                              static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
        return 1;
    }
    if (opaque)
        DrawScaled(dc, x, y, cx, cy, paint);
    else
        DrawBlended(dc, x, y, cx, cy, paint);
    return 1;
}

// Fills one source column per device column and one source row per device row of the paint box.
// Rows are given in the image's bottom-up order, and every index is clamped into the picture.
void RxImage::SourceMaps(LONG x, LONG y, LONG cx, LONG cy, const RECT& paint, std::vector<LONG>* columns,
                         std::vector<LONG>* rows) const {
    LONG width = GetWidth(), height = GetHeight();
    bool unscaled = cx == width && cy == height;
    // Source pixels per device pixel. For a width of 100 drawn at 50, fx is 2, and device column x
    // + 3 reads source column floor(3 × 2) = 6.
    float fx = float(width) / float(cx);
    float fy = float(height) / float(cy);
    columns->resize(size_t(paint.right - paint.left));
    for (LONG X = paint.left; X < paint.right; ++X) {
        LONG sx = unscaled ? X - x : LONG(std::floor(float(int64_t(X) - x) * fx));
        (*columns)[size_t(X - paint.left)] = Clamp(sx, 0, width - 1);
    }
    rows->resize(size_t(paint.bottom - paint.top));
    // Unscaled, device row y maps to image row height − 1. Scaled with height 100 and cy 50 (fy
    // 2), device row y maps to 100 − ceil(1 × 2) = 98.
    for (LONG Y = paint.top; Y < paint.bottom; ++Y) {
        // Device rows count downwards; image rows count from the bottom.
        LONG sy = unscaled ? height - 1 - (Y - y) : height - LONG(std::ceil(float(int64_t(Y) - y + 1) * fy));
        (*rows)[size_t(Y - paint.top)] = Clamp(sy, 0, height - 1);
    }
}

void RxImage::DrawScaled(CDC* dc, LONG x, LONG y, LONG cx, LONG cy, const RECT& paint) {
    // Entries past biClrUsed, or all of them without a palette, stay zero.
    uint32_t palette[256] = {};
    const RGBQUAD* colours = GetPalette();
    for (DWORD i = 0; colours && i < header.biClrUsed && i < 256; ++i) palette[i] = DevicePixel(colours[i]);
    // The source description shared by both scalers: bits, row size, dimensions, bit depth and
    // device-pixel palette.
    const PackedPixels source{info.bits, info.effWidth, int(GetWidth()), int(GetHeight()), header.biBitCount, palette};
    // Area averaging is used only when the context asks for HALFTONE and AreaScaler accepts these
    // sizes; otherwise nearest neighbour is used.
    if (dc->GetStretchBltMode() == HALFTONE && AreaScaler::Handles(source.width, source.height, cx, cy)) {
        // Averaged, so that thin lines stay visible when the picture shrinks.
        AreaScaler area(source, cx, cy, RECT{paint.left - x, paint.top - y, paint.right - x, paint.bottom - y});
        // The lambdas capture the scaler by reference, which holds because PutPixels calls them
        // before this function returns.
        PutPixels(dc, paint,
                  [&area](const RECT& part, uint32_t* pixels, int stride) { area.Write(part, pixels, stride); });
        return;
    }
    // The tables are moved into the scaler, which owns them from here.
    std::vector<LONG> columns, rows;
    SourceMaps(x, y, cx, cy, paint, &columns, &rows);
    NearestPixels nearest(source, std::move(columns), std::move(rows));
    PutPixels(dc, paint,
              [&nearest](const RECT& part, uint32_t* pixels, int stride) { nearest.Write(part, pixels, stride); });
}

// Composes the whole paint box in one surface over the device's current pixels, then copies it out
// in one block.
void RxImage::DrawBlended(CDC* dc, LONG x, LONG y, LONG cx, LONG cy, const RECT& paint) {
    std::vector<LONG> columns, rows;
    SourceMaps(x, y, cx, cy, paint, &columns, &rows);
    int pw = int(paint.right - paint.left), ph = int(paint.bottom - paint.top);
    Surface out;
    // If the surface cannot be allocated, nothing is drawn.
    if (!out.Resize(pw, ph)) return;
    // The device content under the paint box is the background.
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biBitCount = 32;
    // A negative height asks for rows top-down. A height of 1 covers a single row of the request.
    request.bmiHeader.biHeight = -1;  // top-down, like the surface
    dc->GetDIBits(paint, out.Pixels(), &request);
    // The device's pixels are opaque, whatever the read gives as their fourth byte.
    for (int j = 0; j < ph; ++j) {
        uint32_t* row = out.Row(j);
        // Setting the top byte also makes blended results opaque device pixels.
        for (int i = 0; i < pw; ++i) row[i] |= 0xFF000000u;
    }

    RGBQUAD transparent = GetTransColor();
    // Only pictures with a transparent index drop pixels by colour.
    bool checkTransparent = info.transIndex != -1;
    RGBQUAD* palette = GetPalette();
    LONG width = GetWidth();
    for (int j = 0; j < ph; ++j) {
        LONG sy = rows[size_t(j)];
        uint32_t* target = out.Row(j);
        for (int i = 0; i < pw; ++i) {
            LONG sx = columns[size_t(i)];
            // The alpha plane is indexed in the same bottom-up row order as the bits, one byte per
            // pixel.
            unsigned level = alpha ? alpha[size_t(sy) * size_t(width) + size_t(sx)] : 255;
            // alphaMax scales each level: alphaMax 255 with level 255 gives 256 × 255 >> 8 = 255,
            // and alphaMax 127 with level 255 gives 127.
            unsigned a = ((unsigned(info.alphaMax) + 1) * level) >> 8;
            RGBQUAD colour;
            if (palette) {
                colour = GetPaletteColor(GetPixelIndex(sx, sy));
                // Palette alpha scales a the same way, with the entry's fourth byte as the factor.
                if (info.alphaPaletteEnabled) a = (a * (unsigned(colour.rgbReserved) + 1)) >> 8;
            } else {
                // Without a palette the bits are taken as 3-byte blue, green, red pixels.
                const BYTE* p = info.bits + size_t(sy) * info.effWidth + size_t(sx) * 3;
                colour = RGBQUAD{p[0], p[1], p[2], 0};
            }
            // A fully transparent pixel leaves the background as read.
            if (a == 0) continue;
            // All four bytes must match, the fourth included; a 24-bit pixel's fourth byte is 0
            // here.
            if (checkTransparent && std::memcmp(&colour, &transparent, sizeof(colour)) == 0) continue;
            // Full opacity copies the colour without mixing.
            if (a == 255) {
                target[i] = DevicePixel(colour);
                continue;
            }
            uint32_t back = target[i];
            // Each channel is weighted by 255 − a and a, then divided by 256. For example,
            // background 200, colour 100 and a 128 give (200 × 127 + 100 × 128) >> 8 = 149.
            unsigned blue = ((back & 0xFF) * (255 - a) + colour.rgbBlue * a) >> 8;
            unsigned green = (((back >> 8) & 0xFF) * (255 - a) + colour.rgbGreen * a) >> 8;
            unsigned red = (((back >> 16) & 0xFF) * (255 - a) + colour.rgbRed * a) >> 8;
            target[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    PutSurface(dc, paint.left, paint.top, std::move(out));
}

LONG RxImage::Draw(CDC* dc, const RECT& rect, const RECT* clip) {
    // A rectangle with right below left gives a negative width, which Draw treats as the picture's
    // own width; zero width returns 0.
    return Draw(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, clip);
}

// Takes the same early exits as Draw but has no clip argument and ignores the alpha plane and
// palette alpha.
LONG RxImage::Draw2(CDC* dc, LONG x, LONG y, LONG cx, LONG cy) {
    if (!dib || !dc || cx == 0 || cy == 0 || !info.enabled) return 0;
    LONG width = GetWidth(), height = GetHeight();
    if (width <= 0 || height <= 0) return 0;
    if (cx < 0) cx = width;
    if (cy < 0) cy = height;
    // Without a transparent colour, the whole picture is stretched straight onto the device.
    if (info.transIndex == -1) {
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchDIBits(x, y, cx, cy, 0, 0, width, height, info.bits, static_cast<const BITMAPINFO*>(dib),
                          DIB_RGB_COLORS, SRCCOPY);
        return 1;
    }
    // A target that is not visible counts as drawn.
    if (!dc->RectVisible(RECT{x, y, x + cx, y + cy})) return 1;
    // The picture at its own size, and a mask that is white where the
    // transparent colour is; exclusive-or, and, exclusive-or leaves the
    // device untouched under the mask.
    CDC imageDC;
    imageDC.CreateCompatibleDC(dc);
    CBitmap picture;
    // The picture is first laid out at its own size in a bitmap matching the device.
    if (!picture.CreateCompatibleBitmap(dc, width, height)) return 1;
    CBitmap* previousPicture = imageDC.SelectObject(&picture);
    imageDC.SetDIBitsToDevice(0, 0, DWORD(width), DWORD(height), 0, 0, 0, DWORD(height), info.bits,
                              static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    CDC maskDC;
    maskDC.CreateCompatibleDC(dc);
    CBitmap mask;
    // One bit per pixel, so the copy below turns colour into mask bits.
    if (!mask.CreateBitmap(width, height, 1, 1, nullptr)) {
        // The picture's context gets its old selection back before the early return.
        imageDC.SelectObject(previousPicture);
        return 1;
    }
    CBitmap* previousMask = maskDC.SelectObject(&mask);
    // In a colour-to-monochrome copy, pixels equal to the source's background colour become 1
    // (white) and all others 0.
    imageDC.SetBkColor(RGBQUADtoRGB(GetTransColor()));
    maskDC.BitBlt(0, 0, width, height, &imageDC, 0, 0, SRCCOPY);

    dc->SetStretchBltMode(COLORONCOLOR);
    COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
    dc->StretchBlt(x, y, cx, cy, &imageDC, 0, 0, width, height, SRCINVERT);
    dc->StretchBlt(x, y, cx, cy, &maskDC, 0, 0, width, height, SRCAND);
    dc->StretchBlt(x, y, cx, cy, &imageDC, 0, 0, width, height, SRCINVERT);
    // The context's colours are restored so later drawing on it is not affected.
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    maskDC.SelectObject(previousMask);
    imageDC.SelectObject(previousPicture);
    return 1;
}

LONG RxImage::Draw2(CDC* dc, const RECT& rect) {
    return Draw2(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Unlike Draw, this checks neither size nor the enabled flag and ignores transparency and alpha.
// cx and cy go to StretchDIBits unchanged.
LONG RxImage::Stretch(CDC* dc, LONG x, LONG y, LONG cx, LONG cy) {
    if (!dib || !dc) return 0;
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchDIBits(x, y, cx, cy, 0, 0, GetWidth(), GetHeight(), info.bits, static_cast<const BITMAPINFO*>(dib),
                      DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

LONG RxImage::Stretch(CDC* dc, const RECT& rect) {
    return Stretch(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

LONG RxImage::Tile(CDC* dc, const RECT* rect) {
    if (!dib || !dc || !rect) return 0;
    LONG width = GetWidth(), height = GetHeight();
    // An empty picture has nothing to tile and still returns 1.
    if (width <= 0 || height <= 0) return 1;
    // Cells wholly outside the clip box would draw nothing: start and stop
    // at the visible ones, so a huge rectangle costs no more than the device.
    RECT box;
    dc->GetClipBox(&box);
    // The first cell that reaches into the clip box. For example, rect.left 0, box.left 250 and
    // width 100 give firstColumn 2, a cell starting at 200.
    int64_t firstColumn = box.left > rect->left ? (int64_t(box.left) - rect->left) / width : 0;
    int64_t firstRow = box.top > rect->top ? (int64_t(box.top) - rect->top) / height : 0;
    // Tiling stops at whichever ends first, the rectangle or the clip box.
    int64_t right = rect->right < box.right ? rect->right : box.right;
    int64_t bottom = rect->bottom < box.bottom ? rect->bottom : box.bottom;
    for (int64_t top = rect->top + firstRow * height; top < bottom; top += height) {
        for (int64_t left = rect->left + firstColumn * width; left < right; left += width) {
            // The last cells are cut at the rectangle's edge. Each cell is also passed as the
            // clip, so Draw crops the picture to it.
            RECT cell{LONG(left), LONG(top), LONG(left + width < rect->right ? left + width : rect->right),
                      LONG(top + height < rect->bottom ? top + height : rect->bottom)};
            // A size of −1 draws each tile at the picture's own size.
            Draw(dc, cell.left, cell.top, -1, -1, &cell);
        }
    }
    return 1;
}

// Writes text into this picture's own pixels, not onto the device. dc only serves as the reference
// for a compatible memory context. Returns 1 on every path, failures included.
LONG RxImage::DrawTextA(CDC* dc, LONG x, LONG y, const char* text, COLORREF color, const char* fontName, LONG size,
                        LONG weight, BYTE italic, BYTE underline) {
    if (!dib) return 1;
    if (!text) return 1;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    char face[32] = {};
    // At most 31 characters are copied and the name is always terminated. A null name leaves an
    // empty face name.
    if (fontName) std::strncpy(face, fontName, sizeof(face) - 1);
    CFont font;
    CFont* previousFont;
    // If the font cannot be created, the default GUI font is used.
    if (font.CreateFont(size, 0, 0, 0, weight, italic, underline, 0, 0, 0, 0, 0, 0, face))
        previousFont = memory.SelectObject(&font);
    else
        previousFont = static_cast<CFont*>(memory.SelectStockObject(DEFAULT_GUI_FONT));
    // White ink on black makes every lit glyph pixel nonzero, which the copy loop below tests.
    memory.SetTextColor(RGB(255, 255, 255));
    memory.SetBkColor(RGB(0, 0, 0));
    memory.SetBkMode(OPAQUE);
    SIZE extent = memory.GetTextExtent(text, int(std::strlen(text)));
    // The measured width is widened by the text height before the canvas is made.
    extent.cx += extent.cy;
    if (extent.cx <= 0 || extent.cy <= 0) {
        memory.SelectObject(previousFont);
        return 1;
    }
    CBitmap canvas;
    // A 24-bit canvas makes each converted glyph pixel three bytes, with blue first.
    if (!canvas.CreateBitmap(extent.cx, extent.cy, 1, 24, nullptr)) {
        memory.SelectObject(previousFont);
        return 1;
    }
    CBitmap* previousBitmap = memory.SelectObject(&canvas);
    RECT all{0, 0, extent.cx, extent.cy};
    memory.FillSolidRect(all, RGB(0, 0, 0));
    memory.TextOut(0, 0, text, int(std::strlen(text)));
    // The canvas is deselected before it is converted into a picture below.
    memory.SelectObject(previousBitmap);
    memory.SelectObject(previousFont);

    RxImage glyphs(0);
    glyphs.CreateFromHBITMAP(&canvas);
    // A canvas that could not be converted leaves the picture unchanged.
    if (!glyphs.IsValid()) return 1;
    RGBQUAD ink = RGBtoRGBQUAD(color);
    // Glyph row j lands on image row GetHeight() − y + j − 1: with a height of 100 and y 10, row 0
    // goes to 89 and row 1 to 90. SetPixelColor skips pixels outside the picture, and the alpha
    // plane is left alone.
    for (LONG j = 0; j < glyphs.GetHeight(); ++j) {
        const BYTE* row = glyphs.info.bits + size_t(j) * glyphs.info.effWidth;
        for (LONG i = 0; i < glyphs.GetWidth(); ++i)
            if (row[size_t(i) * 3] != 0) SetPixelColor(x + i, GetHeight() - y + j - 1, ink, false);
    }
    return 1;
}
