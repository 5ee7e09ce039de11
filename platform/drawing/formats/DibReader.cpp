/*
 * Turns a packed DIB (information header, optional bit masks, palette, then pixel rows) into a
 * Surface of 0xAARRGGBB pixels. ReadInfo fills an Info through four steps run in order, the first
 * failure ending the chain. TakeSize checks the dimensions and works out the row stride.
 * TakeCompression matches the compression to the depth. TakeMasks reads masks stored after a
 * 40-byte header. ReadPalette copies the colour table and records where the pixels begin.
 * DecodePixels then reads the rows using that Info, through BitmapRle for run-length data or row
 * by row for the other depths. Decode joins the two for a DIB held in one block.
 */
#include "platform/drawing/formats/DibReader.h"

#include <algorithm>

#include "platform/GdiDefs.h"
#include "platform/drawing/formats/BitmapHeader.h"
#include "platform/drawing/formats/BitmapRle.h"
#include "platform/drawing/formats/LittleEndian.h"
#include "platform/drawing/formats/MaskChannel.h"

namespace {

// ImageSize refuses totals above 2^31 bytes, so the total always fits the size_t it is cast to,
// even where size_t is 32 bits.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 31;

bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

// Palette entries are stored as blue, green, red; the fourth byte is ignored and the colour made
// opaque.
uint32_t PaletteColour(const DibReader::Info& info, unsigned index) {
    if (index >= unsigned(info.paletteSize)) return 0xFF000000u;  // out-of-range index: black
    const RGBQUAD& q = info.palette[index];
    return 0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

// Artwork keeps whatever the codes drew, however they end.
void DecodeRle(const DibReader::Info& info, const uint8_t* data, size_t size, Surface* out) {
    // Pixels the codes never reach keep palette entry 0. These include pixels skipped by a move
    // and those left after the codes end early.
    out->Fill(PaletteColour(info, 0));
    size_t pos = 0;
    // RLE rows count from the bottom, so walk row r lands on surface row height - 1 - r. Walk only
    // passes positions inside the bitmap, so the row index stays in range.
    BitmapRle::Walk(
        info.compression == BI_RLE4, info.width, info.height, [&] { return pos < size ? int(data[pos++]) : -1; },
        [&](int32_t x, int32_t row, uint8_t index) { out->Row(info.height - 1 - row)[x] = PaletteColour(info, index); },
        [](int32_t) {});
}

}  // namespace

bool DibReader::ImageSize(int width, int height, int bitCount, size_t* bytes) {
    // A zero height is accepted here and gives 0 bytes. A zero or negative width, or a depth
    // outside 1 to 32, is refused.
    if (width <= 0 || height < 0 || bitCount <= 0 || bitCount > 32) return false;
    // Rows are padded to four bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes, not
    // 9.
    const uint64_t rowBytes = ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
    const uint64_t total = rowBytes * uint64_t(height);
    if (total > kMaxImageBytes) return false;
    *bytes = size_t(total);
    return true;
}

bool DibReader::ReadInfo(const void* header, size_t headerSize, Info* info, std::string* error, int heightDivisor) {
    const auto* p = static_cast<const uint8_t*>(header);
    *info = Info();
    BitmapHeader h;
    if (const char* problem = h.Read(p, headerSize)) return Fail(error, problem);
    // offset marks the end of what has been read so far: the header, then any following masks,
    // then the palette.
    size_t offset = h.Size();
    // TakeMasks relies on bitCount from TakeSize, and ReadPalette on the offset that TakeMasks
    // advanced.
    return TakeSize(h, heightDivisor, info, error) && TakeCompression(h, info, error) &&
           TakeMasks(&h, p, headerSize, &offset, info, error) && ReadPalette(h, p, headerSize, offset, info, error);
}

bool DibReader::TakeSize(const BitmapHeader& h, int heightDivisor, Info* info, std::string* error) {
    // Integer division: with divisor 2, a stored height of 64 gives 32 rows, while a stored height
    // of 1 gives 0 and fails below.
    const int32_t height = heightDivisor > 1 ? h.Height() / heightDivisor : h.Height();
    if (height <= 0) return Fail(error, "bitmap has no pixels");
    // Each side is clamped to kMaxSide + 1, so an oversized side still fails the side test.
    if (!Surface::SizeIsAcceptable(std::min<int32_t>(h.Width(), Surface::kMaxSide + 1),
                                   std::min<int32_t>(height, Surface::kMaxSide + 1)))
        return Fail(error, "bitmap too large");
    info->width = h.Width();
    info->height = height;
    info->topDown = h.TopDown();
    info->bitCount = h.BitCount();
    size_t imageBytes = 0;
    if (!ImageSize(info->width, info->height, info->bitCount, &imageBytes)) return Fail(error, "bitmap too large");
    // The division is exact, because ImageSize multiplied the padded row bytes by the height; this
    // recovers the stride between stored rows.
    info->rowBytes = imageBytes / size_t(info->height);
    return true;
}

bool DibReader::TakeCompression(const BitmapHeader& h, Info* info, std::string* error) {
    info->compression = h.Compression();
    switch (info->compression) {
        case BI_RGB: return true;
        case BI_RLE8:
            // Run-length data is only read as bottom-up rows, and RLE8 only fits 8-bit pixels.
            if (info->bitCount != 8 || info->topDown) return Fail(error, "invalid RLE8 bitmap");
            return true;
        case BI_RLE4:
            if (info->bitCount != 4 || info->topDown) return Fail(error, "invalid RLE4 bitmap");
            return true;
        case BI_BITFIELDS:
            // The masks only describe 16- and 32-bit pixels.
            if (info->bitCount != 16 && info->bitCount != 32) return Fail(error, "invalid bit-field bitmap");
            return true;
        // Any other value ends here, including the OS/2 codes that BitmapHeader moved up by 0x100.
        default: return Fail(error, "unsupported compression");
    }
}

bool DibReader::TakeMasks(BitmapHeader* h, const uint8_t* p, size_t headerSize, size_t* offset, Info* info,
                          std::string* error) {
    if (h->MasksFollow()) {
        // Checked against the bytes given before reading them: a 40-byte bit-field header needs 52
        // bytes.
        if (headerSize < *offset + BitmapHeader::kFollowingMaskBytes) return Fail(error, "truncated bit masks");
        h->ReadFollowingMasks(p + *offset);
        *offset += BitmapHeader::kFollowingMaskBytes;
    }
    // Other depths leave the masks at zero; DecodePixels reads them only for 16 and 32 bits.
    if (info->bitCount == 16 || info->bitCount == 32)
        for (int i = 0; i < 4; ++i) info->masks[i] = h->Mask(i);
    return true;
}

// Pictures above 8 bits may carry a palette for display devices: it is
// skipped.
bool DibReader::ReadPalette(const BitmapHeader& h, const uint8_t* p, size_t headerSize, size_t offset, Info* info,
                            std::string* error) {
    const size_t entrySize = h.PaletteEntryBytes();
    // Above 8 bits, the header's own count sizes the skipped table. At 8 bits or fewer, the count
    // is clamped to 2^bits: 8 bits with colorsUsed 0 gives 256 entries of 4 bytes, 1024 bytes.
    const uint64_t entries = h.BitCount() <= 8 ? h.IndexedColors() : h.ColorsUsed();
    // IndexedColors is 0 above 8 bits, so no entries are copied at those depths.
    info->paletteSize = int(h.IndexedColors());
    const uint64_t paletteBytes = entries * entrySize;
    // A palette that would run past the given bytes fails before anything is copied.
    if (paletteBytes > headerSize || offset + paletteBytes > headerSize) return Fail(error, "truncated palette");
    for (int i = 0; i < info->paletteSize; ++i) {
        const uint8_t* q = p + offset + size_t(i) * entrySize;
        // A core header has 3-byte entries, so the reserved field is set to 0.
        info->palette[i] = RGBQUAD{q[0], q[1], q[2], entrySize == 4 ? q[3] : uint8_t(0)};
    }
    // The pixel rows begin here when the DIB is packed.
    info->headerSize = offset + size_t(paletteBytes);
    return true;
}

bool DibReader::DecodePixels(const Info& info, const void* rows, size_t rowsSize, Surface* out, std::string* error) {
    const auto* data = static_cast<const uint8_t*>(rows);
    if (!data) return Fail(error, "no pixel data");
    const bool rle = info.compression == BI_RLE4 || info.compression == BI_RLE8;
    // Check the data before allocating, so a short file cannot claim a huge image.
    if (!rle && (info.rowBytes == 0 || rowsSize / info.rowBytes < size_t(info.height)))
        return Fail(error, "truncated pixel data");
    // On failure, Resize leaves the surface empty.
    if (!out->Resize(info.width, info.height)) return Fail(error, "bitmap too large");
    if (rle) {
        DecodeRle(info, data, rowsSize, out);
        return true;
    }
    // Artwork is drawn as the desktop draws it: a channel's largest value is
    // full intensity (31 of 5 bits is 255), so that the white of a 16-bit
    // bitmap meets the white of the window around it. The image class keeps
    // the stored bits at the top of each byte instead (248), which is what
    // its callers get from every 16-bit conversion it does.
    const MaskChannel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]), alpha(info.masks[3]);
    for (int r = 0; r < info.height; ++r) {
        const uint8_t* src = data + size_t(r) * info.rowBytes;
        // Stored rows run bottom-up unless topDown, so the first stored row goes to the last
        // surface row.
        uint32_t* dst = out->Row(info.topDown ? r : info.height - 1 - r);
        for (int x = 0; x < info.width; ++x) {
            uint32_t pixel;
            switch (info.bitCount) {
                // The leftmost pixel is the byte's high bit: x = 9 reads bit 6 of byte 1.
                case 1: pixel = PaletteColour(info, (src[x >> 3] >> (7 - (x & 7))) & 1); break;
                // An even x takes the high nibble, an odd x the low one.
                case 4: pixel = PaletteColour(info, (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
                case 8: pixel = PaletteColour(info, src[x]); break;
                case 24: {
                    const uint8_t* s = src + size_t(x) * 3;
                    // Stored as blue, green, red with no alpha, so the pixel is made opaque.
                    pixel = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                    break;
                }
                default: {
                    // BitmapHeader admits only 16 and 32 bits beyond the depths above.
                    const uint32_t v = info.bitCount == 16 ? LittleEndian::U16(src + size_t(x) * 2)
                                                           : LittleEndian::U32(src + size_t(x) * 4);
                    // The fourth channel is kept as read; callers that know it to be
                    // alpha (icons) use it, drawing ignores it.
                    const uint32_t a = info.masks[3] ? alpha.Scaled(v) : 0xFF;
                    pixel =
                        (a << 24) | (uint32_t(red.Scaled(v)) << 16) | (uint32_t(green.Scaled(v)) << 8) | blue.Scaled(v);
                    break;
                }
            }
            dst[x] = pixel;
        }
    }
    return true;
}

bool DibReader::Decode(const void* dib, size_t size, Surface* out, std::string* error) {
    Info info;
    if (!ReadInfo(dib, size, &info, error)) return false;
    const auto* p = static_cast<const uint8_t*>(dib);
    // ReadInfo has checked headerSize against size, so the subtraction cannot wrap.
    return DecodePixels(info, p + info.headerSize, size - info.headerSize, out, error);
}
