/*
 * Fills a bitmap's Surface from a resource, raw rows or a DIB, and hands it over once through
 * Attach, which alone sets created_. Every creating call refuses a bitmap that is already created,
 * so DeleteObject must come first. Monochrome bitmaps are stored as black and white 32-bit pixels,
 * and only the monochrome_ flag marks them.
 */
#include "platform/drawing/CBitmap.h"

#include <cstring>

#include "platform/drawing/CDC.h"
#include "platform/drawing/ResourceTable.h"
#include "platform/drawing/formats/DibReader.h"

namespace {

// Both constants set the top byte, which CreateFromDIB ORs into every decoded pixel.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

bool CBitmap::LoadBitmap(UINT resourceId) {
    if (created_) return false;
    return ResourceTable::Instance().LoadBitmap(resourceId, this);
}

// A failed load returns false; a null or empty map keeps the loaded bitmap unchanged.
bool CBitmap::LoadMappedBitmap(UINT resourceId, const COLORMAP* map, int mapSize) {
    if (!LoadBitmap(resourceId)) return false;
    if (!map || mapSize <= 0) return true;
    for (int y = 0; y < surface_.Height(); ++y) {
        uint32_t* row = surface_.Row(y);
        for (int x = 0; x < surface_.Width(); ++x) {
            const COLORREF c = Surface::ToColorRef(row[x]);
            // The first entry whose 24-bit from colour equals the pixel wins, so a pixel already
            // replaced is not mapped again.
            for (int i = 0; i < mapSize; ++i)
                if ((map[i].from & 0xFFFFFF) == c) {
                    row[x] = Surface::FromColorRef(map[i].to);
                    break;
                }
        }
    }
    return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // A fresh memory context holds the 1 x 1 monochrome default bitmap, so it also yields a
    // monochrome result.
    const bool mono = dc && dc->IsMemoryDC() && dc->IsMonochrome();
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

// The planes argument is ignored. With no bits, the pixels stay black, and any depth is accepted.
bool CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    if (created_ || !Surface::SizeIsAcceptable(width, height)) return false;
    const bool mono = bitsPerPixel == 1;
    Surface pixels;
    if (!pixels.Resize(width, height, kBlack)) return false;
    if (bits) {
        const auto* src = static_cast<const uint8_t*>(bits);
        if (mono) {
            // Example: width 10 needs (10 + 15) / 16 * 2 = 2 bytes per row; width 17 needs 4.
            const size_t rowBytes = ((size_t(width) + 15) / 16) * 2;  // word-aligned rows
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t b = src[size_t(y) * rowBytes + size_t(x >> 3)];
                    // The most significant bit is the leftmost pixel; a set bit is white.
                    pixels.Row(y)[x] = ((b >> (7 - (x & 7))) & 1) ? kWhite : kBlack;
                }
        } else if (bitsPerPixel == 24 || bitsPerPixel == 32) {
            const size_t bytesPerPixel = bitsPerPixel / 8;
            // Rows are padded to an even byte count: width 3 at 24 bpp is 9 bytes, rounded up to
            // 10.
            const size_t rowBytes = ((size_t(width) * bytesPerPixel + 1) / 2) * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = src + size_t(y) * rowBytes + size_t(x) * bytesPerPixel;
                    // Byte 2 goes to bits 16 to 23 and byte 0 to the low byte; at 32 bpp the
                    // fourth byte is ignored.
                    pixels.Row(y)[x] = kBlack | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                }
        } else {
            return false;
        }
    }
    return Attach(std::move(pixels), mono);
}

bool CBitmap::CreateFromDIB(const BITMAPINFO* info, size_t infoSize, const void* bits, size_t bitsSize) {
    if (created_) return false;
    DibReader::Info dib;
    if (!DibReader::ReadInfo(info, infoSize, &dib, nullptr)) return false;
    Surface pixels;
    if (!DibReader::DecodePixels(dib, bits, bitsSize, &pixels, nullptr)) return false;
    for (int y = 0; y < pixels.Height(); ++y) {
        uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x) row[x] |= kBlack;
    }
    return Attach(std::move(pixels), false);
}

bool CBitmap::Attach(Surface&& pixels, bool monochrome) {
    // Refusing empty surfaces means a created bitmap always has at least one pixel.
    if (created_ || pixels.IsEmpty()) return false;
    surface_ = std::move(pixels);
    monochrome_ = monochrome;
    created_ = true;
    return true;
}

bool CBitmap::DeleteObject() {
    if (IsStock() || !created_) return false;
    surface_ = Surface();
    monochrome_ = false;
    created_ = false;
    return true;
}

int CBitmap::GetBitmap(BITMAP* info) const {
    if (!info || !created_) return 0;
    info->bmType = 0;
    info->bmWidth = surface_.Width();
    info->bmHeight = surface_.Height();
    info->bmPlanes = 1;
    info->bmBitsPixel = monochrome_ ? 1 : 32;
    // Monochrome widths use the same word-aligned row size as CreateBitmap: width 10 gives 2.
    info->bmWidthBytes = monochrome_ ? ((surface_.Width() + 15) / 16) * 2 : surface_.Width() * 4;
    info->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

int CBitmap::GetDIBits(UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info) const {
    if (!created_ || !info) return 0;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Reading needs a context over our pixels; the surface is not modified.
    dc.SelectObject(const_cast<CBitmap*>(this));
    const int height = surface_.Height();
    if (startScan >= UINT(height)) return 0;
    // Lines are clamped to what remains: height 100, startScan 90 and scanLines 30 copy 10.
    const int lines = int(std::min<UINT>(scanLines, UINT(height) - startScan));
    const bool topDown = info->bmiHeader.biHeight < 0;
    // Scan lines count from the bottom for bottom-up requests.
    const int top = topDown ? int(startScan) : height - int(startScan) - lines;
    const RECT rect{0, top, surface_.Width(), top + lines};
    return dc.GetDIBits(rect, bits, info);
}
