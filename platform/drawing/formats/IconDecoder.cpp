/*
 * Reads an icon or cursor file held in memory. It checks the directory header, scores every entry
 * whose bytes lie inside the buffer against the wanted size, and decodes only the winner. The
 * winner is read through libpng when it starts with the PNG signature, otherwise as a DIB followed
 * by a one-bit AND mask. Both paths fill the same Icon: colour as 0xAARRGGBB and a mask surface
 * where kWhite marks a transparent pixel and kBlack an opaque one. DecodeAtSize calls Decode and
 * hands any size mismatch to ImageScaler.
 */
#include "platform/drawing/formats/IconDecoder.h"

#include <cstring>
#include <vector>

#include <png.h>

#include "platform/GdiDefs.h"
#include "platform/drawing/formats/DibReader.h"
#include "platform/drawing/formats/ImageScaler.h"
#include "platform/drawing/formats/LittleEndian.h"

namespace {

// The directory header is three 16-bit words (zero, type, image count), and each entry after it
// takes 16 bytes.
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr int kMaxIconSide = 1024;  // far above any real icon; bounds what a file can make us allocate
// Mask values: kWhite is a transparent pixel and kBlack an opaque one, read the same way by the
// PNG, DIB and alpha-only paths.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

struct Entry {
    int width, height, bitCount;
    int hotX, hotY;
    uint32_t size, offset;
};

// Stores the message when the caller asked for one and returns null, so each failure in Decode is
// a single return.
std::unique_ptr<Icon> Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return nullptr;
}

bool IsPng(const uint8_t* p, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(p, signature, 8) == 0;
}

// Images stored as PNG (usual for large icons): colour with alpha.
bool DecodePng(const uint8_t* p, size_t size, Icon* icon, std::string* error) {
    // The simplified libpng API wants a zeroed struct with its version set before the first read.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, p, size)) {
        if (error) *error = "invalid PNG icon image";
        return false;
    }
    // The header alone gives the size, so an empty or oversized image is refused before any pixel
    // memory is allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
        png_image_free(&image);
        if (error) *error = "icon image too large";
        return false;
    }
    // Set after begin_read, so the finish call converts whatever the file holds to this layout;
    // the row stride of 0 lets libpng derive it from the width.
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory order
    icon->width = int(image.width);
    icon->height = int(image.height);
    icon->colour.Resize(icon->width, icon->height, 0);
    if (!png_image_finish_read(&image, nullptr, icon->colour.Pixels(), 0, nullptr)) {
        png_image_free(&image);
        if (error) *error = "invalid PNG icon image";
        return false;
    }
    icon->hasAlpha = true;
    // The mask is derived from alpha with the threshold 128, the same one ResizeIcon uses for
    // alpha pictures.
    icon->mask.Resize(icon->width, icon->height, kWhite);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x)
            if ((icon->colour.Row(y)[x] >> 24) >= 128) icon->mask.Row(y)[x] = kBlack;
    return true;
}

bool DecodeDib(const uint8_t* p, size_t size, Icon* icon, std::string* error) {
    DibReader::Info info;
    // Divisor 2 because an icon's header height counts the colour rows and the mask rows together:
    // a 32 x 64 header gives a 32 x 32 image.
    if (!DibReader::ReadInfo(p, size, &info, error, 2)) return false;
    if (info.width > kMaxIconSide || info.height > kMaxIconSide) {
        if (error) *error = "icon image too large";
        return false;
    }
    // Only uncompressed or bit-field rows have the fixed length rowBytes times height, which is
    // what lets the mask be found right after them.
    if (info.compression != BI_RGB && info.compression != BI_BITFIELDS) {
        if (error) *error = "compressed icon image";
        return false;
    }
    const size_t colourBytes = info.rowBytes * size_t(info.height);
    // Compared as a subtraction from size, so no sum can wrap around.
    if (size - info.headerSize < colourBytes) {
        if (error) *error = "truncated icon image";
        return false;
    }
    if (!DibReader::DecodePixels(info, p + info.headerSize, colourBytes, &icon->colour, error)) return false;
    icon->width = info.width;
    icon->height = info.height;

    bool anyAlpha = false;
    // Alpha counts only for 32 bpp rows with at least one nonzero alpha byte, and the scan stops
    // at the first one. An all-zero fourth byte is read as the layout without alpha.
    if (info.bitCount == 32) {
        for (int y = 0; y < icon->height && !anyAlpha; ++y)
            for (int x = 0; x < icon->width; ++x)
                if (icon->colour.Row(y)[x] >> 24) {
                    anyAlpha = true;
                    break;
                }
    }
    icon->hasAlpha = anyAlpha;
    if (!anyAlpha) {
        // Without alpha the fourth byte means nothing: opaque pixels.
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x) icon->colour.Row(y)[x] |= kBlack;
    }

    // The AND mask follows: one bit per pixel, rows bottom-up like the image.
    icon->mask.Resize(icon->width, icon->height, kBlack);
    // Mask rows are padded to whole 32-bit words: width 20 gives 4 bytes, width 33 gives 8.
    const size_t maskRow = ((size_t(icon->width) + 31) / 32) * 4;
    const size_t maskStart = info.headerSize + colourBytes;
    // Dividing the remaining bytes by the row size avoids multiplying maskRow by height, which
    // could wrap.
    const bool haveMask = size >= maskStart && (size - maskStart) / maskRow >= size_t(icon->height);
    if (!haveMask) {
        // An alpha image without a mask gets its mask from alpha as a PNG does. An image with
        // neither has no transparency to read and is refused.
        if (!anyAlpha) {
            if (error) *error = "icon image without mask";
            return false;
        }
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x)
                if ((icon->colour.Row(y)[x] >> 24) < 128) icon->mask.Row(y)[x] = kWhite;
        return true;
    }
    for (int r = 0; r < icon->height; ++r) {
        const uint8_t* bits = p + maskStart + size_t(r) * maskRow;
        // Mask rows are stored in the same order as the colour rows, so a bottom-up image fills
        // the mask from its last row.
        uint32_t* row = icon->mask.Row(info.topDown ? r : icon->height - 1 - r);
        // Bits run most significant first: pixel 0 is bit 7 of byte 0, pixel 9 is bit 6 of byte 1.
        // A set bit is transparent.
        for (int x = 0; x < icon->width; ++x) row[x] = ((bits[x >> 3] >> (7 - (x & 7))) & 1) ? kWhite : kBlack;
    }
    return true;
}

// How well an entry serves a wanted size, best first: the size itself, a
// whole fraction of it (enlarged exactly), then a size to resize from. Alpha
// pictures have smooth edges and are best reduced from the nearest larger
// size; pictures with a mask only (cursors, older icons) are pixel art,
// resized by dominant colour, where a reduction could drop a thin line, so
// they are enlarged from the nearest smaller one. Within a class the nearer
// size wins, then more colours.
struct Fitness {
    // 0 is the exact size, 1 a whole fraction, 2 the preferred direction and 3 the other
    // direction; lower is better.
    int rank;
    int64_t distance;
    int bitCount;

    // For a 32 x 32 want, a 16 x 16 entry is rank 1 with distance 768. A 48 x 48 32 bpp entry is
    // rank 2 with distance 1280, and a 24 x 24 8 bpp entry is also rank 2 with distance 448, so it
    // beats the 48 x 48 one.
    static Fitness Of(const Entry& e, int wantWidth, int wantHeight) {
        const int64_t area = int64_t(e.width) * e.height, wanted = int64_t(wantWidth) * wantHeight;
        if (e.width == wantWidth && e.height == wantHeight) return {0, 0, e.bitCount};
        // This needs the same whole factor on both axes, so 16 x 16 fits 32 x 32 but 16 x 8 does
        // not. Entry sides are never zero, because a zero byte was read as 256.
        if (wantWidth % e.width == 0 && wantHeight % e.height == 0 && wantWidth / e.width == wantHeight / e.height)
            return {1, wanted - area, e.bitCount};
        const bool larger = e.width >= wantWidth && e.height >= wantHeight;
        // Only 32 bpp entries count as alpha pictures. Cursor entries carry bitCount 0, so cursors
        // prefer the nearest smaller size.
        const bool reduceFromLarger = e.bitCount == 32;
        if (larger == reduceFromLarger) return {2, larger ? area - wanted : wanted - area, e.bitCount};
        return {3, larger ? area - wanted : wanted - area, e.bitCount};
    }
    bool BetterThan(const Fitness& other) const {
        if (rank != other.rank) return rank < other.rank;
        if (distance != other.distance) return distance < other.distance;
        return bitCount > other.bitCount;
    }
};

}  // namespace

std::unique_ptr<Icon> IconDecoder::Decode(const void* data, size_t size, int wantWidth, int wantHeight,
                                          std::string* error) {
    const auto* p = static_cast<const uint8_t*>(data);
    // A directory starts with a zero word, then type 1 (icon) or 2 (cursor).
    if (!p || size < kDirectorySize || LittleEndian::U16(p) != 0) return Fail(error, "not an icon file");
    const int type = LittleEndian::U16(p + 2);
    if (type != 1 && type != 2) return Fail(error, "not an icon file");
    const size_t count = LittleEndian::U16(p + 4);
    if (count == 0) return Fail(error, "icon file without images");
    // Division instead of count times 16 keeps the check from wrapping: a 38-byte buffer holds at
    // most 2 entries.
    if ((size - kDirectorySize) / kEntrySize < count) return Fail(error, "truncated icon directory");

    if (wantWidth <= 0) wantWidth = SM_CXICON;
    if (wantHeight <= 0) wantHeight = SM_CYICON;
    const bool cursor = type == 2;
    Entry best{};
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + kDirectorySize + i * kEntrySize;
        Entry entry;
        entry.width = e[0] ? e[0] : 256;
        entry.height = e[1] ? e[1] : 256;
        // In a cursor entry the words at 4 and 6 hold the hot spot instead of planes and bit
        // count, which is why cursors get bitCount 0.
        entry.hotX = cursor ? LittleEndian::U16(e + 4) : 0;
        entry.hotY = cursor ? LittleEndian::U16(e + 6) : 0;
        entry.bitCount = cursor ? 0 : LittleEndian::U16(e + 6);
        entry.size = LittleEndian::U32(e + 8);
        entry.offset = LittleEndian::U32(e + 12);
        // Entries that run past the buffer, or are empty, are skipped rather than failing the
        // file. The offset is checked first so that size - offset cannot wrap.
        if (entry.offset >= size || entry.size > size - entry.offset || entry.size == 0) continue;
        // The first valid entry is taken, then replaced only by a strictly better one, so among
        // equal entries the earlier one wins.
        if (!found || Fitness::Of(entry, wantWidth, wantHeight).BetterThan(Fitness::Of(best, wantWidth, wantHeight))) {
            best = entry;
            found = true;
        }
    }
    if (!found) return Fail(error, "icon images lie outside the file");

    std::unique_ptr<Icon> icon(new Icon());
    const uint8_t* image = p + best.offset;
    const bool ok = IsPng(image, best.size) ? DecodePng(image, best.size, icon.get(), error)
                                            : DecodeDib(image, best.size, icon.get(), error);
    if (!ok) return nullptr;
    icon->isCursor = cursor;
    // The hot spot is clamped to the decoded picture, whose size can differ from what the
    // directory says.
    if (cursor)
        icon->hotSpot = POINT{std::min(best.hotX, icon->width - 1), std::min(best.hotY, icon->height - 1)};
    else
        icon->hotSpot = POINT{icon->width / 2, icon->height / 2};
    return icon;
}

std::unique_ptr<Icon> IconDecoder::DecodeAtSize(const void* data, size_t size, int width, int height,
                                                std::string* error) {
    // The bounds are checked here because Decode accepts any wanted size.
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        return Fail(error, "unusable icon size");
    std::unique_ptr<Icon> icon = Decode(data, size, width, height, error);
    // A failed decode or an exact size is returned as it is; only a size mismatch goes to the
    // scaler.
    if (!icon || (icon->width == width && icon->height == height)) return icon;
    std::unique_ptr<Icon> resized = ImageScaler::ResizeIcon(*icon, width, height);
    if (!resized) return Fail(error, "icon could not be resized");
    return resized;
}
