/*
 * Turns a picture by a quarter, a half or any angle into a separate image of the turned size,
 * which AdoptResult then takes over along with the caller's destination pointer. CreateTurned
 * prepares that image with the source's depth and palette, a cleared selection box and an alpha
 * plane when the source has one. The fixed turns move pixels and alpha bytes by index arithmetic.
 * Rotate maps each target pixel back through the inverse rotation and paints targets with no
 * source using the value the getters report for (-1, -1).
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/RxImage.h"
#include "image/ops/PixelRow.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Truncates toward zero like a cast to int; values that a 32-bit integer
// cannot hold (or not-a-number) come back as `outside`.
LONG TruncOr(double v, LONG outside) {
    // The test is a negated in-range check so that not-a-number, which fails every comparison,
    // also yields `outside`; 3.9 gives 3 and -2.7 gives -2.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return outside;
    return LONG(v);
}

}  // namespace

// The result is height pixels wide and width rows tall. Alpha rows are packed to the image width,
// so target alpha row j starts at j * height. For width 3 and height 2, new row 0 takes old column
// 0: its pixel 0 comes from old row 1 and pixel 1 from old row 0.
bool RxImage::RotateLeft(RxImage* destination) {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const WORD bpp = header.biBitCount;
    RxImage turned;
    if (!CreateTurned(turned, DWORD(height), DWORD(width), bpp)) return false;
    // new (i, j) = old (j, height - 1 - i): new row j reads old column j.
    for (LONG j = 0; j < width && NextRow(j, width); ++j) {
        BYTE* target = turned.info.bits + size_t(j) * turned.info.effWidth;
        BYTE* targetAlpha = turned.alpha ? turned.alpha + size_t(j) * size_t(height) : nullptr;
        for (LONG i = 0; i < height; ++i) {
            const LONG oy = height - 1 - i;
            PixelRow::CopyPixel(info.bits + size_t(oy) * info.effWidth, j, target, i, bpp);
            if (targetAlpha) targetAlpha[i] = alpha[size_t(oy) * size_t(width) + size_t(j)];
        }
    }
    AdoptResult(turned, destination);
    return true;
}

// For width 3, new row 0 takes old column 2 and new row 2 takes old column 0, with pixel j coming
// from old row j.
bool RxImage::RotateRight(RxImage* destination) {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const WORD bpp = header.biBitCount;
    RxImage turned;
    if (!CreateTurned(turned, DWORD(height), DWORD(width), bpp)) return false;
    // new (j, i) = old (width - 1 - i, j): new row i reads old column width - 1 - i.
    for (LONG i = 0; i < width && NextRow(i, width); ++i) {
        BYTE* target = turned.info.bits + size_t(i) * turned.info.effWidth;
        BYTE* targetAlpha = turned.alpha ? turned.alpha + size_t(i) * size_t(height) : nullptr;
        const LONG ox = width - 1 - i;
        for (LONG j = 0; j < height; ++j) {
            PixelRow::CopyPixel(info.bits + size_t(j) * info.effWidth, ox, target, j, bpp);
            if (targetAlpha) targetAlpha[j] = alpha[size_t(j) * size_t(width) + size_t(ox)];
        }
    }
    AdoptResult(turned, destination);
    return true;
}

// Target row y is old row height - 1 - y read right to left, and its alpha row is reversed in one
// reverse_copy.
bool RxImage::Rotate180(RxImage* destination) {
    if (!dib) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const WORD bpp = header.biBitCount;
    RxImage turned;
    if (!CreateTurned(turned, DWORD(width), DWORD(height), bpp)) return false;
    for (LONG y = 0; y < height && NextRow(y, height); ++y) {
        const LONG oy = height - 1 - y;
        const BYTE* source = info.bits + size_t(oy) * info.effWidth;
        BYTE* target = turned.info.bits + size_t(y) * turned.info.effWidth;
        for (LONG x = 0; x < width; ++x) PixelRow::CopyPixel(source, width - 1 - x, target, x, bpp);
        if (alpha) {
            const BYTE* a = alpha + size_t(oy) * size_t(width);
            std::reverse_copy(a, a + width, turned.alpha + size_t(y) * size_t(width));
        }
    }
    AdoptResult(turned, destination);
    return true;
}

bool RxImage::Rotate(float angle, RxImage* destination) {
    if (!dib || !std::isfinite(angle)) return false;
    const LONG width = header.biWidth, height = header.biHeight;
    const WORD bpp = header.biBitCount;
    const double theta = -double(angle) * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);

    // The bounding box of the turned corners, the origin included.
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width) - 1, double(height)}};
    // Extremes start at 0, which keeps the origin in the box, and turned corners truncate toward
    // zero. At angle 0 (c is 1, s is 0) this gives width by height, the source size.
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& p : corners) {
        const int64_t x = int64_t(p[0] * c - p[1] * s);
        const int64_t y = int64_t(p[0] * s + p[1] * c);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int64_t newWidth = maxX - minX, newHeight = maxY - minY;
    // This keeps the DWORD casts and LONG loop bounds below exact.
    if (newWidth > std::numeric_limits<LONG>::max() || newHeight > std::numeric_limits<LONG>::max()) return false;

    RxImage turned;
    if (!CreateTurned(turned, DWORD(newWidth), DWORD(newHeight), bpp)) return false;

    const bool indexed = header.biClrUsed != 0;
    const BYTE outsideIndex = GetPixelIndex(-1, -1);
    const RGBQUAD outsideColor = GetPixelColor(-1, -1);
    for (LONG i = 0; i < LONG(newHeight) && NextRow(i, newHeight); ++i) {
        const double y = double(minY + i);
        BYTE* target = turned.info.bits + size_t(i) * turned.info.effWidth;
        BYTE* targetAlpha = turned.alpha ? turned.alpha + size_t(i) * size_t(newWidth) : nullptr;
        for (LONG j = 0; j < LONG(newWidth); ++j) {
            const double x = double(minX + j);
            // The target pixel goes through the inverse map, is shifted by half a pixel and is
            // truncated toward zero; a LONG overflow gives -1.
            const LONG sx = TruncOr(x * c + y * s - 0.5, -1);
            const LONG sy = TruncOr(y * c - x * s - 0.5, -1);
            if (IsInside(sx, sy)) {
                PixelRow::CopyPixel(info.bits + size_t(sy) * info.effWidth, sx, target, j, bpp);
                if (targetAlpha) targetAlpha[j] = alpha[size_t(sy) * size_t(width) + size_t(sx)];
            } else if (indexed) {
                PixelRow::SetIndex(target, j, bpp, outsideIndex);
            } else {
                // Non-indexed targets are written as three bytes in the order blue, green, red.
                BYTE* p = target + 3 * size_t(j);
                p[0] = outsideColor.rgbBlue;
                p[1] = outsideColor.rgbGreen;
                p[2] = outsideColor.rgbRed;
            }
        }
    }
    AdoptResult(turned, destination);
    return true;
}

// Returns false when CreateLike fails, or when the source has alpha and the new plane cannot be
// made; the palette copy takes biClrUsed entries.
bool RxImage::CreateTurned(RxImage& fresh, DWORD width, DWORD height, DWORD bpp) const {
    if (!CreateLike(fresh, width, height, bpp)) return false;
    fresh.SetPalette(GetPalette(), header.biClrUsed);
    fresh.ClearSelectionBox();
    return !alpha || fresh.AlphaCreate();
}
