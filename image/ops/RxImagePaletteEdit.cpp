/*
 * Rewrites an image's palette. SetStdPalette fills a fixed 16- or 256-colour table, BlendPalette
 * moves every entry towards one colour, and SwapIndex exchanges two entries together with the
 * pixels and transparent index that use them. Each change clears lastColorValid, so a cached
 * colour lookup is not reused.
 */
#include <algorithm>

#include "image/RxImage.h"

namespace {

// The sixteen system colours as red, green, blue.
const BYTE kSystemColors[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The fixed last ten entries of the 256-colour table.
const BYTE kHighEntries[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

// Hues of the ramps, as which of red, green and blue carry the colour.
const BYTE kRampHues[6][3] = {
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
};

constexpr int kRampLength = 36;  // 6 hues x 36 = entries 10..225
constexpr int kTintSteps = 12;   // light tints before the pure hue

// Step `k` of a ramp from a light tint through the pure hue to a dark shade.
void RampLevels(int k, BYTE* carried, BYTE* others) {
    // Tints lower the other channels from 224 towards 0 (k = 6 gives 112, k = 11 gives 19). Shades
    // lower the carried channel by 10 a step, so k = 35 gives 25.
    if (k < kTintSteps) {
        *carried = 255;
        *others = BYTE(224 - k * 224 / kTintSteps);
    } else {
        *carried = BYTE(255 - (k - kTintSteps) * 10);
        *others = 0;
    }
}

}  // namespace

void RxImage::SetStdPalette() {
    RGBQUAD* palette = GetPalette();
    if (!palette) return;
    auto put = [palette](int i, BYTE r, BYTE g, BYTE b) { palette[i] = RGBQUAD{b, g, r, 0}; };
    // Any other depth or entry count leaves the palette and lastColorValid as they were.
    if (header.biBitCount == 4 && header.biClrUsed == 16) {
        for (int i = 0; i < 16; ++i) put(i, kSystemColors[i][0], kSystemColors[i][1], kSystemColors[i][2]);
    } else if (header.biBitCount == 8 && header.biClrUsed == 256) {
        for (int i = 0; i < 8; ++i) put(i, kSystemColors[i][0], kSystemColors[i][1], kSystemColors[i][2]);
        put(8, 192, 220, 192);
        put(9, 166, 202, 240);
        // Entries 0 to 9 are fixed. Entries 10 to 225 are six ramps of 36, 226 to 245 are twenty
        // greys from 242 down to 14 in steps of 12, and 246 to 255 are the high entries.
        int entry = 10;
        for (const auto& hue : kRampHues) {
            for (int k = 0; k < kRampLength; ++k, ++entry) {
                BYTE carried, others;
                RampLevels(k, &carried, &others);
                put(entry, hue[0] ? carried : others, hue[1] ? carried : others, hue[2] ? carried : others);
            }
        }
        for (int level = 242; level >= 14; level -= 12, ++entry) put(entry, BYTE(level), BYTE(level), BYTE(level));
        for (int i = 0; i < 10; ++i) put(246 + i, kHighEntries[i][0], kHighEntries[i][1], kHighEntries[i][2]);
    } else {
        return;
    }
    info.lastColorValid = false;
}

void RxImage::BlendPalette(COLORREF rgb, LONG percent) {
    RGBQUAD* palette = GetPalette();
    if (!palette) return;
    const LONG p = std::clamp<LONG>(percent, 0, 100);
    // For example, 25 percent of a channel at 200 over an entry at 100 gives (5000 + 7500) / 100 =
    // 125.
    auto mix = [p](BYTE colour, BYTE entry) { return BYTE((p * colour + (100 - p) * entry) / 100); };
    for (DWORD i = 0; i < header.biClrUsed; ++i) {
        palette[i].rgbRed = mix(GetRValue(rgb), palette[i].rgbRed);
        palette[i].rgbGreen = mix(GetGValue(rgb), palette[i].rgbGreen);
        palette[i].rgbBlue = mix(GetBValue(rgb), palette[i].rgbBlue);
    }
    info.lastColorValid = false;
}

void RxImage::SwapIndex(BYTE a, BYTE b) {
    RGBQUAD* palette = GetPalette();
    // Out-of-range or equal indices change nothing.
    if (!palette || a >= header.biClrUsed || b >= header.biClrUsed || a == b) return;
    std::swap(palette[a], palette[b]);
    info.lastColorValid = false;
    // The transparent entry moves with its colour.
    if (info.transIndex == a)
        info.transIndex = b;
    else if (info.transIndex == b)
        info.transIndex = a;
    const LONG width = header.biWidth, height = header.biHeight;
    // Every pixel that uses a or b is rewritten, so the picture looks the same after the palette
    // swap.
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const BYTE index = GetPixelIndex(x, y);
            if (index == a)
                SetPixelIndex(x, y, b);
            else if (index == b)
                SetPixelIndex(x, y, a);
        }
    }
}
