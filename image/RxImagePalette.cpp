/*
 * Reads and writes the colour table stored right after the BITMAPINFOHEADER in the picture's
 * block, biClrUsed entries long. Each setter limits itself to those entries and clears
 * info.lastColorValid, so the one-colour cache in GetNearestIndex never answers from a palette
 * that has since changed.
 */
#include <cstring>

#include "image/RxImage.h"

DWORD RxImage::GetPaletteSize() const { return header.biClrUsed * DWORD(sizeof(RGBQUAD)); }

RGBQUAD* RxImage::GetPalette() const {
    if (!dib || header.biClrUsed == 0) return nullptr;
    // The palette starts immediately after the header inside the same block.
    return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER));
}

RGBQUAD RxImage::GetPaletteColor(BYTE index) {
    RGBQUAD color{0, 0, 0, 0};
    RGBQUAD* palette = GetPalette();
    // An index past the table gives black with a fourth byte of 0.
    if (palette && index < header.biClrUsed) color = palette[index];
    return color;
}

bool RxImage::GetPaletteColor(BYTE index, BYTE* red, BYTE* green, BYTE* blue) {
    RGBQUAD* palette = GetPalette();
    // Returns false only when there is no palette; an index past the table reports black.
    if (!palette) return false;
    RGBQUAD color = index < header.biClrUsed ? palette[index] : RGBQUAD{0, 0, 0, 0};
    if (red) *red = color.rgbRed;
    if (green) *green = color.rgbGreen;
    if (blue) *blue = color.rgbBlue;
    return true;
}

void RxImage::SetPaletteColor(BYTE index, BYTE red, BYTE green, BYTE blue, BYTE alphaValue) {
    RGBQUAD* palette = GetPalette();
    if (!palette || index >= header.biClrUsed) return;
    // RGBQUAD holds blue, green, red, then the fourth byte.
    palette[index] = RGBQUAD{blue, green, red, alphaValue};
    info.lastColorValid = false;
}

void RxImage::SetPaletteColor(BYTE index, RGBQUAD color) {
    SetPaletteColor(index, color.rgbRed, color.rgbGreen, color.rgbBlue, color.rgbReserved);
}

void RxImage::SetPaletteColor(BYTE index, COLORREF rgb) {
    // A COLORREF carries no fourth byte, so 0 is stored.
    SetPaletteColor(index, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0);
}

void RxImage::SetPalette(const RGBQUAD* colors, DWORD count) {
    RGBQUAD* palette = GetPalette();
    if (!colors || !palette) return;
    if (count > header.biClrUsed) count = header.biClrUsed;
    // memmove copes with a source that overlaps the palette itself.
    std::memmove(palette, colors, count * sizeof(RGBQUAD));
    info.lastColorValid = false;
}

void RxImage::SetPalette(const BYTE* red, const BYTE* green, const BYTE* blue, DWORD count) {
    RGBQUAD* palette = GetPalette();
    if (!red || !palette) return;
    // Missing green or blue channels repeat the previous one, so passing only red gives grey.
    if (!green) green = red;
    if (!blue) blue = green;
    if (count > header.biClrUsed) count = header.biClrUsed;
    for (DWORD i = 0; i < count; ++i) palette[i] = RGBQUAD{blue[i], green[i], red[i], 0};
    info.lastColorValid = false;
}

void RxImage::SetPalette(const RgbTriple* colors, DWORD count) {
    RGBQUAD* palette = GetPalette();
    if (!colors || !palette) return;
    if (count > header.biClrUsed) count = header.biClrUsed;
    for (DWORD i = 0; i < count; ++i) palette[i] = RGBQUAD{colors[i].b, colors[i].g, colors[i].r, 0};
    info.lastColorValid = false;
}

void RxImage::SetGrayPalette() {
    RGBQUAD* palette = GetPalette();
    DWORD entries = header.biClrUsed;
    if (!palette || entries < 2) return;
    // The step is an integer: 16 entries give 17 and run 0 to 255, while 3 entries give 127 and
    // stop at 254.
    DWORD step = 255 / (entries - 1);
    for (DWORD i = 0; i < entries; ++i) {
        BYTE level = BYTE(i * step);
        palette[i] = RGBQUAD{level, level, level, 0};
    }
    info.lastColorValid = false;
}

bool RxImage::IsGrayScale() {
    RGBQUAD* palette = GetPalette();
    if (!palette) return false;
    for (DWORD i = 0; i < header.biClrUsed; ++i) {
        // Only the identity ramp counts, entry i equal to i on all three channels. A 16-entry
        // table from SetGrayPalette, with step 17, does not.
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i) return false;
    }
    return true;
}

BYTE RxImage::GetNearestIndex(RGBQUAD color) {
    RGBQUAD* palette = GetPalette();
    if (!palette) return 0;
    // A repeat of the last colour looked up returns the cached index without a search.
    if (info.lastColorValid && std::memcmp(&color, &info.lastColor, sizeof(color)) == 0) return info.lastColorIndex;
    info.lastColor = color;
    info.lastColorValid = true;
    // Starts above the largest squared distance, 3 × 255² = 195075, so the first entry is always
    // taken.
    long best = 200000;
    BYTE bestIndex = 0;
    for (DWORD i = 0; i < header.biClrUsed; ++i) {
        long db = long(palette[i].rgbBlue) - color.rgbBlue;
        long dg = long(palette[i].rgbGreen) - color.rgbGreen;
        long dr = long(palette[i].rgbRed) - color.rgbRed;
        long distance = db * db + dg * dg + dr * dr;
        // An exact match ends the search.
        if (distance == 0) {
            bestIndex = BYTE(i);
            break;
        }
        // Strictly smaller, so ties keep the lower index.
        if (distance < best) {
            best = distance;
            bestIndex = BYTE(i);
        }
    }
    info.lastColorIndex = bestIndex;
    return bestIndex;
}
