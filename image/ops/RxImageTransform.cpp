/*
 * Whole-image edits: gray conversion, flips, colour inversion, cropping, skewing and
 * black-and-white conversion. GrayScale on depths other than 8, Crop and the black-and-white
 * conversion build a second image with CreateLike, fill it row by row and pass it to AdoptResult.
 * Flip, Mirror, Negative, Skew and 8-bit GrayScale change the buffer in place. Skew, and Negative
 * on pixels above 8 bits, limit work to the rows and columns CoveredByBox derives from the
 * selection box and test the plane per pixel, while Flip and Mirror drop the selection. Rows lie
 * info.effWidth bytes apart, and pixels above 8 bits are handled as three bytes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/RxImage.h"
#include "image/ops/PixelRow.h"

namespace {

// The part of `box` that lies inside a width x height image.
// The pixels a selection box covers, as columns left..right-1 and rows
// bottom..top-1 inside the picture. The box's own edges count as inside: a
// box made of selected pixels ends on the last of them, one made of a
// rectangle on its edge, and the plane decides for each pixel.
RECT CoveredByBox(const RECT& box, LONG width, LONG height) {
    // For a GrowBox box {left 2, right 5, bottom 1, top 3} in a 10 by 10 picture this gives
    // columns 2..5 and rows 1..3; a box reaching beyond the picture shrinks to its edges.
    return RECT{std::clamp(box.left, 0, width), std::clamp(box.top, -1, height - 1) + 1,
                std::clamp(box.right, -1, width - 1) + 1, std::clamp(box.bottom, 0, height)};
}

// x + (int)(delta), or -1 (outside every image) when that cannot be held.
LONG OffsetOrOutside(LONG x, double delta) {
    if (!(delta > -2147483648.0 && delta < 2147483648.0)) return -1;
    // x = 10 with delta -2.7 gives 8, and a sum outside 32 bits gives -1.
    const int64_t moved = int64_t(x) + int64_t(LONG(delta));
    return moved >= INT32_MIN && moved <= INT32_MAX ? LONG(moved) : -1;
}

bool IsNearerWhite(RGBQUAD c, RGBQUAD) {
    // `reference` is unused. A colour counts as white when its squared distance to white is below
    // its squared distance to black, so gray 128 is white, gray 127 is black, and a tie goes to
    // black.
    const int toBlack = c.rgbRed * c.rgbRed + c.rgbGreen * c.rgbGreen + c.rgbBlue * c.rgbBlue;
    const int r = 255 - c.rgbRed, g = 255 - c.rgbGreen, b = 255 - c.rgbBlue;
    return r * r + g * g + b * b < toBlack;
}

bool IsSameColor(RGBQUAD c, RGBQUAD reference) {
    return c.rgbRed == reference.rgbRed && c.rgbGreen == reference.rgbGreen && c.rgbBlue == reference.rgbBlue;
}

}  // namespace

bool RxImage::GrayScale() {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const WORD bpp = header.biBitCount;
    // Deeper pixels go to a new 8-bit gray image, and each pixel's three bytes are read as blue,
    // green, red.
    if (bpp > 8) {
        RxImage gray;
        if (!CreateLike(gray, DWORD(width), DWORD(height), 8)) return false;
        gray.SetGrayPalette();
        if (!CopyPlane(alpha, gray.alpha, PlaneBytes()) || !CopyPlane(selection, gray.selection, PlaneBytes()))
            return false;
        if (info.transIndex != -1) {
            const RGBQUAD t = info.transColor;
            // The transparent colour's gray level becomes the transparent index, which matches the
            // gray value its pixels receive.
            gray.info.transIndex = PixelRow::Gray(t.rgbRed, t.rgbGreen, t.rgbBlue);
        }
        for (LONG y = 0; y < height && NextRow(y, height); ++y) {
            const BYTE* p = info.bits + size_t(y) * info.effWidth;
            BYTE* target = gray.info.bits + size_t(y) * gray.info.effWidth;
            for (LONG x = 0; x < width; ++x, p += 3) target[x] = BYTE(PixelRow::Gray(p[2], p[1], p[0]));
        }
        AdoptResult(gray, nullptr);
        return true;
    }

    // levels maps each palette index to the gray level of its entry, and indices at or beyond
    // biClrUsed stay 0. That level then serves directly as the new index.
    BYTE levels[256] = {};
    const RGBQUAD* palette = GetPalette();
    for (DWORD i = 0; i < header.biClrUsed; ++i)
        levels[i] = BYTE(PixelRow::Gray(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
    // Indices 0..255 are mapped the same way as the pixels; any other value, such as -1 for none,
    // is kept.
    const LONG transIndex = info.transIndex >= 0 && info.transIndex < 256 ? levels[info.transIndex] : info.transIndex;

    if (bpp == 8) {
        for (LONG y = 0; y < height && NextRow(y, height); ++y) {
            BYTE* row = info.bits + size_t(y) * info.effWidth;
            for (LONG x = 0; x < width; ++x) row[x] = levels[row[x]];
        }
        SetGrayPalette();
        info.transIndex = transIndex;
        return true;
    }

    // Depths below 8 bits cannot hold the gray levels, so they go to a new 8-bit image through the
    // same table.
    RxImage gray;
    if (!CreateLike(gray, DWORD(width), DWORD(height), 8)) return false;
    gray.SetGrayPalette();
    if (!CopyPlane(alpha, gray.alpha, PlaneBytes()) || !CopyPlane(selection, gray.selection, PlaneBytes()))
        return false;
    gray.info.transIndex = transIndex;
    for (LONG y = 0; y < height && NextRow(y, height); ++y) {
        const BYTE* row = info.bits + size_t(y) * info.effWidth;
        BYTE* target = gray.info.bits + size_t(y) * gray.info.effWidth;
        for (LONG x = 0; x < width; ++x) target[x] = levels[PixelRow::GetIndex(row, x, bpp)];
    }
    AdoptResult(gray, nullptr);
    return true;
}

bool RxImage::Flip() {
    if (!dib) return false;
    const size_t rowBytes = info.effWidth;
    // Whole rows, padding included, are swapped pairwise from the two ends. For height 5, rows 0
    // and 4 swap, rows 1 and 3 swap, and row 2 stays.
    for (LONG low = 0, high = header.biHeight - 1; low < high; ++low, --high)
        std::swap_ranges(info.bits + size_t(low) * rowBytes, info.bits + size_t(low + 1) * rowBytes,
                         info.bits + size_t(high) * rowBytes);
    AlphaFlip();
    // The plane no longer matches the moved pixels, so it is dropped.
    SelectionDelete();
    return true;
}

bool RxImage::Mirror() {
    if (!dib) return false;
    const LONG width = header.biWidth;
    const WORD bpp = header.biBitCount;
    for (LONG y = 0; y < header.biHeight; ++y) {
        BYTE* row = info.bits + size_t(y) * info.effWidth;
        // 8-bit rows are reversed byte by byte and 24-bit rows swap three-byte groups; other
        // depths swap pixel by pixel through the index helpers.
        if (bpp == 8) {
            std::reverse(row, row + width);
        } else if (bpp == 24) {
            for (LONG low = 0, high = width - 1; low < high; ++low, --high)
                std::swap_ranges(row + 3 * size_t(low), row + 3 * size_t(low) + 3, row + 3 * size_t(high));
        } else {
            for (LONG low = 0, high = width - 1; low < high; ++low, --high) {
                const BYTE a = PixelRow::GetIndex(row, low, bpp);
                PixelRow::SetIndex(row, low, bpp, PixelRow::GetIndex(row, high, bpp));
                PixelRow::SetIndex(row, high, bpp, a);
            }
        }
    }
    AlphaMirror();
    SelectionDelete();
    return true;
}

bool RxImage::Negative() {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    auto selected = [&](LONG x, LONG y) { return !selection || selection[size_t(y) * size_t(width) + size_t(x)] != 0; };
    if (header.biBitCount > 8) {
        // With no plane, the box covers the whole picture, rows 0..height-1.
        const RECT box = selection ? CoveredByBox(info.selectionBox, width, height) : RECT{0, height, width, 0};
        for (LONG y = box.bottom; y < box.top; ++y) {
            BYTE* p = info.bits + size_t(y) * info.effWidth + 3 * size_t(box.left);
            for (LONG x = box.left; x < box.right; ++x, p += 3) {
                if (!selected(x, y)) continue;
                p[0] = BYTE(~p[0]);
                p[1] = BYTE(~p[1]);
                p[2] = BYTE(~p[2]);
            }
        }
        RGBQUAD& t = info.transColor;
        // The transparent colour is inverted as well, and its reserved byte is kept.
        t = RGBQUAD{BYTE(~t.rgbBlue), BYTE(~t.rgbGreen), BYTE(~t.rgbRed), t.rgbReserved};
        return true;
    }
    RGBQUAD* palette = GetPalette();
    // A colour palette is inverted entry by entry, which leaves the pixels untouched and ignores
    // the selection; lastColorValid is reset because the palette colours changed.
    if (!IsGrayScale()) {
        for (DWORD i = 0; i < header.biClrUsed; ++i) {
            RGBQUAD& e = palette[i];
            e = RGBQUAD{BYTE(~e.rgbBlue), BYTE(~e.rgbGreen), BYTE(~e.rgbRed), e.rgbReserved};
        }
        info.lastColorValid = false;
        return true;
    }
    // Gray palettes invert the index instead: with 16 colours, last is 15 and index 3 becomes 12.
    const BYTE last = BYTE(header.biClrUsed - 1);
    const WORD bpp = header.biBitCount;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = info.bits + size_t(y) * info.effWidth;
        for (LONG x = 0; x < width; ++x)
            if (selected(x, y)) PixelRow::SetIndex(row, x, bpp, BYTE(last - PixelRow::GetIndex(row, x, bpp)));
    }
    // Without a selection every pixel of the transparent index moved to the
    // inverted index; the transparent colour follows them.
    if (!selection && info.transIndex >= 0 && info.transIndex <= last) info.transIndex = last - info.transIndex;
    return true;
}

bool RxImage::Crop(LONG left, LONG top, LONG right, LONG bottom, RxImage* destination) {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    // A span that is empty after clamping returns false before the order fix-up, so reversed
    // corners still work.
    if (left == right || top == bottom) return false;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // For height 100, top 10 and bottom 30, the cut is 20 rows starting at buffer row 70.
    const LONG newWidth = right - left, newHeight = bottom - top;
    const LONG firstRow = height - bottom;  // top and bottom count from the top
    const WORD bpp = header.biBitCount;

    RxImage cut;
    if (!CreateLike(cut, DWORD(newWidth), DWORD(newHeight), bpp)) return false;
    cut.SetPalette(GetPalette(), header.biClrUsed);
    cut.ClearSelectionBox();
    if (alpha && !cut.AlphaCreate()) return false;
    for (LONG y = 0; y < newHeight && NextRow(y, newHeight); ++y) {
        const BYTE* source = info.bits + size_t(firstRow + y) * info.effWidth;
        BYTE* target = cut.info.bits + size_t(y) * cut.info.effWidth;
        // Whole-byte pixels copy in one block. Below 8 bits, left need not start on a byte
        // boundary, so pixels are copied one at a time.
        if (bpp >= 8) {
            const size_t pixelBytes = bpp / 8;
            std::memcpy(target, source + pixelBytes * size_t(left), pixelBytes * size_t(newWidth));
        } else {
            for (LONG x = 0; x < newWidth; ++x) PixelRow::CopyPixel(source, left + x, target, x, bpp);
        }
        // The transparency of the kept pixels is kept with them.
        if (alpha)
            std::memcpy(cut.alpha + size_t(y) * size_t(newWidth),
                        alpha + size_t(firstRow + y) * size_t(width) + size_t(left), size_t(newWidth));
    }
    AdoptResult(cut, destination);
    return true;
}

bool RxImage::Crop(const RECT& rect, RxImage* destination) {
    return Crop(rect.left, rect.top, rect.right, rect.bottom, destination);
}

bool RxImage::Skew(float xGain, float yGain, LONG xPivot, LONG yPivot) {
    if (!dib) return false;
    // Pixels are read from this copy, so pixels already moved never feed later ones.
    RxImage source(*this, true, false, true);
    if (!source.dib || (alpha && !source.alpha)) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const RECT box = selection ? CoveredByBox(info.selectionBox, width, height) : RECT{0, height, width, 0};
    const bool indexed = header.biClrUsed != 0;
    const int64_t rows = int64_t(box.top) - box.bottom;
    // NextRow is given the row's position within the box and the box's row count.
    for (LONG y = box.bottom; y < box.top && NextRow(y - box.bottom, rows); ++y) {
        const double shiftX = (double(y) - yPivot) * xGain;
        for (LONG x = box.left; x < box.right; ++x) {
            if (!SelectionIsInside(x, y)) continue;
            // Each pixel takes its source shifted by the truncated offsets: with xGain 0.5, yPivot
            // 0 and yGain 0, pixel (x, 4) takes source pixel (x + 2, 4).
            const LONG sx = OffsetOrOutside(x, shiftX);
            const LONG sy = OffsetOrOutside(y, (double(x) - xPivot) * yGain);
            if (indexed)
                SetPixelIndex(x, y, source.GetPixelIndex(sx, sy));
            else
                SetPixelColor(x, y, source.GetPixelColor(sx, sy), false);
            if (alpha) AlphaSet(x, y, source.AlphaGet(sx, sy));
        }
    }
    return true;
}

int RxImage::ConvertToBlackWhite(bool (*isWhite)(RGBQUAD color, RGBQUAD reference), RGBQUAD reference) {
    if (!dib || header.biBitCount == 0) return 0;
    if (header.biBitCount == 1 && header.biClrImportant == 1) return 1;
    const LONG width = header.biWidth, height = header.biHeight;
    RxImage bw;
    if (!CreateLike(bw, DWORD(width), DWORD(height), 1)) return 0;
    bw.header.biClrImportant = 2;
    static_cast<BITMAPINFOHEADER*>(bw.dib)->biClrImportant = 2;
    bw.SetPaletteColor(0, 0, 0, 0);
    bw.SetPaletteColor(1, 255, 255, 255);
    // A transparent index would now stand for every black or white pixel.
    bw.info.transIndex = -1;
    // A failed plane copy returns 0 and leaves the picture as it was.
    if (!CopyPlane(alpha, bw.alpha, PlaneBytes()) || !CopyPlane(selection, bw.selection, PlaneBytes())) return 0;
    for (LONG y = 0; y < height && NextRow(y, height); ++y) {
        BYTE* row = bw.info.bits + size_t(y) * bw.info.effWidth;
        // isWhite decides each pixel from its colour and the reference, and true sets index 1,
        // which is white.
        for (LONG x = 0; x < width; ++x) PixelRow::SetIndex(row, x, 1, isWhite(GetPixelColor(x, y), reference) ? 1 : 0);
    }
    AdoptResult(bw, nullptr);
    return 1;
}

// The result is 1 when the image is black and white afterwards (converted,
// or already a 1-bit image marked as such by one important colour) and 0
// when nothing was done: no picture, or the new one could not be allocated.
// Index 0 is black, 1 white; a pixel becomes white when it is nearer white
// than black.
int RxImage::ConvertWB() { return ConvertToBlackWhite(IsNearerWhite, RGBQUAD{0, 0, 0, 0}); }

// As ConvertWB, the result likewise; a pixel becomes white only when its red,
// green and blue are exactly those of `color`, a mask of that colour.
int RxImage::ConvertWB2(RGBQUAD color) { return ConvertToBlackWhite(IsSameColor, color); }
