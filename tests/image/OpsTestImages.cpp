/*
 * Supplies the deterministic pictures and comparisons the image operations tests share: a palette,
 * index and colour patterns, an alpha pattern, a MakePattern that builds a picture from them, and
 * helpers that flatten pixels and palettes for equality checks.
 */
#include "OpsTestImages.h"

RGBQUAD TestPaletteColor(DWORD i) { return RGBQUAD{BYTE(i * 7 + 3), BYTE(255 - i), BYTE(i * 13 + 1), 0}; }

BYTE PatternIndex(LONG x, LONG y, WORD bpp) {
    // Indices wrap to the palette size for the depth: at 4 bits, (3, 1) gives 9 + 5 + 1 = 15.
    const DWORD entries = bpp == 1 ? 2 : bpp == 4 ? 16 : 256;
    return BYTE((DWORD(x) * 3 + DWORD(y) * 5 + DWORD(x / 2)) % entries);
}

RGBQUAD PatternColor(LONG x, LONG y) { return RGBQUAD{BYTE(x * 17 + y), BYTE(y * 29 + x), BYTE(x * y + 5), 0}; }

BYTE AlphaAt(LONG x, LONG y) { return BYTE(x * 11 + y * 23 + 1); }

void MakePattern(RxImage& image, LONG width, LONG height, WORD bpp, bool withPlanes) {
    image.Create(DWORD(width), DWORD(height), bpp);
    image.Clear(0);
    for (DWORD i = 0; i < image.GetNumColors(); ++i) image.SetPaletteColor(BYTE(i), TestPaletteColor(i));
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            if (bpp == 24)
                image.SetPixelColor(x, y, PatternColor(x, y));
            else
                image.SetPixelIndex(x, y, PatternIndex(x, y, bpp));
        }
    }
    if (!withPlanes) return;
    // Transparent index 1 is set only on palette pictures, and the selection spans x from 0 to
    // width / 2 over the full height.
    if (bpp != 24) image.SetTransIndex(1);
    image.AlphaCreate();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) image.AlphaSet(x, y, AlphaAt(x, y));
    image.SelectionAddRect(RECT{0, height, width / 2, 0});
}

DWORD PixelValue(RxImage& image, LONG x, LONG y) {
    // Palette pictures compare by index, others by colour packed as 0xRRGGBB.
    if (image.IsIndexed()) return image.GetPixelIndex(x, y);
    const RGBQUAD c = image.GetPixelColor(x, y);
    return DWORD(c.rgbRed) << 16 | DWORD(c.rgbGreen) << 8 | c.rgbBlue;
}

std::vector<DWORD> PixelValues(RxImage& image) {
    std::vector<DWORD> values;
    for (LONG y = 0; y < image.GetHeight(); ++y)
        for (LONG x = 0; x < image.GetWidth(); ++x) values.push_back(PixelValue(image, x, y));
    return values;
}

bool SamePalette(RxImage& a, RxImage& b) {
    if (a.GetNumColors() != b.GetNumColors()) return false;
    for (DWORD i = 0; i < a.GetNumColors(); ++i) {
        const RGBQUAD p = a.GetPaletteColor(BYTE(i)), q = b.GetPaletteColor(BYTE(i));
        // All four bytes of each entry must match, the reserved byte included.
        if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue ||
            p.rgbReserved != q.rgbReserved)
            return false;
    }
    return true;
}
