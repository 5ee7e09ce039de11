/*
 * Reads and writes BMP pictures through RxFile. Decode runs inside CodecFrame::Run with
 * SetLastError handed to it, and each step throws CodecError with one of the texts below. The
 * steps are: an optional file header or a bare info header, the info header, a size check,
 * creating the picture and setting its resolution, the palette, and then ReadRows, ReadRle or
 * ReadBitFields for the pixels. Layout carries the header and offsets between these steps, and all
 * three pixel readers place rows through RowForFileRow. Encode writes a file header followed by
 * the image's packed bitmap, with a refreshed info header.
 */
#include "image/codecs/RxImageBMP.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/RxByteReader.h"
#include "image/codecs/RxByteWriter.h"
#include "platform/GdiDefs.h"
#include "platform/drawing/formats/BitmapHeader.h"
#include "platform/drawing/formats/BitmapRle.h"
#include "platform/drawing/formats/LittleEndian.h"
#include "platform/drawing/formats/MaskChannel.h"

namespace {

// The texts this codec leaves in lastError.
constexpr char kNotBmp[] = "Not a BMP";
constexpr char kBadInfoHeader[] = "Error reading BMP info";
constexpr char kDataEnds[] = "Unexpected end of BMP data";
constexpr char kCompressionNotSupported[] = "compression type not supported";
constexpr char kUnknownCompression[] = "unknown compression";
constexpr char kRlePastEnd[] = "RLE data passes the end of the bitmap";
constexpr char kNoRowBuffer[] = "can't allocate memory";
constexpr char kWriteError[] = "Write Error in BMP file";

// Resolutions beyond any device are kept within a range whose conversions
// stay in 32 bits; negative ones are taken as unknown (0).
constexpr LONG kMaxDotsPerInch = 1000000;

// Rounds to the nearest whole number and clamps to 0..kMaxDotsPerInch: 2835 pixels per metre gives
// 2835 * 0.0254 = 72.009, so 72.
LONG DotsPerInch(LONG pixelsPerMetre) {
    double dpi = std::floor(pixelsPerMetre * 254.0 / 10000.0 + 0.5);
    return LONG(std::min(std::max(dpi, 0.0), double(kMaxDotsPerInch)));
}

// The inverse of DotsPerInch, clamping first: 72 gives 72 / 0.0254 = 2834.6, rounded to 2835, and
// a negative value gives 0.
LONG PixelsPerMetre(LONG dotsPerInch) {
    LONG dpi = std::min(std::max(dotsPerInch, LONG(0)), kMaxDotsPerInch);
    return LONG(std::floor(dpi * 10000.0 / 254.0 + 0.5));
}

}  // namespace

// State shared by the decode steps. dataOffset is read only when fileHeader is true; otherwise the
// pixels are taken to follow the palette directly.
struct RxImageBMP::Layout {
    int64_t start = 0;  // file position of the file header (or bare header)
    bool fileHeader = false;
    uint32_t dataOffset = 0;
    BitmapHeader header;
};

bool RxImageBMP::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageBMP::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageBMP::Decode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageBMP::SetLastError, [&] {
        RxByteReader in(file);
        Layout layout;
        // The start position is kept so that a bare header can be read again and dataOffset can be
        // applied relative to it.
        layout.start = in.Tell();
        uint8_t fileHeader[BitmapHeader::kFileHeaderSize];
        if (!in.Read(fileHeader, sizeof(fileHeader))) throw CodecError(kNotBmp);
        // When the bytes are not a file header, they are treated as the start of a bare info
        // header, so the reader goes back and reads them again.
        if (BitmapHeader::ReadFileHeader(fileHeader, sizeof(fileHeader), &layout.dataOffset))
            layout.fileHeader = true;
        else if (!in.SeekTo(layout.start))
            throw CodecError(kNotBmp);
        ReadInfoHeader(in, layout);

        const BitmapHeader& h = layout.header;
        // This runs before Create, so a short file fails here and no memory is spent on a picture
        // it cannot fill.
        if (!MayHoldRows(in, layout)) throw CodecError(kDataEnds);
        // Pictures of 16 and 32 bits, as well as any other depth above 8, are stored as 24-bit;
        // depths of 8 or less keep their palette.
        DWORD targetBpp = h.BitCount() <= 8 ? h.BitCount() : 24;
        if (!FitsDecodeLimit(DWORD(h.Width()), DWORD(h.Height()), targetBpp) ||
            !Create(DWORD(h.Width()), DWORD(h.Height()), targetBpp, info.type))
            throw CodecError(CodecError::kOutOfMemory);
        SetXDPI(DotsPerInch(h.XPelsPerMeter()));
        SetYDPI(DotsPerInch(h.YPelsPerMeter()));
        ReadPalette(in, layout);

        if (layout.fileHeader && !in.SeekTo(layout.start + layout.dataOffset)) throw CodecError(kDataEnds);
        if (h.BitCount() <= 8) {
            if (h.Compression() == BI_RGB)
                ReadRows(in, layout);
            else if ((h.Compression() == BI_RLE8 && h.BitCount() == 8) ||
                     (h.Compression() == BI_RLE4 && h.BitCount() == 4))
                ReadRle(in, layout);
            else
                throw CodecError(kCompressionNotSupported);
        } else if (h.BitCount() == 24) {
            if (h.Compression() != BI_RGB) throw CodecError(kUnknownCompression);
            ReadRows(in, layout);
        } else {
            ReadBitFields(in, layout);
        }
    });
}

// Reads the information header in any of the sizes writers use.
void RxImageBMP::ReadInfoHeader(RxByteReader& in, Layout& layout) {
    uint8_t raw[BitmapHeader::kLargestSize];
    // The first four bytes announce the header's length; the rest is read only for a size that
    // IsKnownSize accepts.
    if (!in.Read(raw, 4)) throw CodecError(kBadInfoHeader);
    const uint32_t size = BitmapHeader::AnnouncedSize(raw);
    if (!BitmapHeader::IsKnownSize(size) || !in.Read(raw + 4, size - 4) || layout.header.Read(raw, size))
        throw CodecError(kBadInfoHeader);
}

void RxImageBMP::ReadPalette(RxByteReader& in, const Layout& layout) {
    const BitmapHeader& h = layout.header;
    if (h.BitCount() > 8) return;
    // Only the first three bytes of each entry are kept, in RGBQUAD's blue, green, red order.
    const size_t entrySize = h.PaletteEntryBytes();
    DWORD colors = h.IndexedColors();
    // A palette cannot reach into the pixel data.
    if (layout.fileHeader) {
        // The room between the headers and the pixel data limits the count: 1024 bytes of 4-byte
        // entries allow at most 256 colours. A negative room leaves the announced count as it is.
        int64_t room = int64_t(layout.dataOffset) - int64_t(BitmapHeader::kFileHeaderSize) - h.Size();
        if (room >= 0 && uint64_t(room) / entrySize < colors) colors = DWORD(uint64_t(room) / entrySize);
    }
    std::vector<uint8_t> raw(colors * entrySize);
    if (!in.Read(raw.data(), raw.size())) throw CodecError(kDataEnds);
    std::vector<RGBQUAD> entries(colors);
    for (DWORD i = 0; i < colors; ++i) {
        const uint8_t* p = raw.data() + i * entrySize;
        entries[i] = RGBQUAD{p[0], p[1], p[2], 0};
    }
    SetPalette(entries.data(), colors);
}

// Plain rows have a known length: a file too short to hold them is refused
// before the picture is allocated, so that a few bytes cannot claim megabytes.
bool RxImageBMP::MayHoldRows(const RxByteReader& in, const Layout& layout) {
    const BitmapHeader& h = layout.header;
    // Uncompressed data at any depth, and bit fields at 16 or 32 bits, have a fixed row length.
    const bool plain =
        h.Compression() == BI_RGB || (h.Compression() == BI_BITFIELDS && (h.BitCount() == 16 || h.BitCount() == 32));
    if (!plain) return true;
    int64_t fileSize = in.FileSize();
    if (fileSize < 0) return true;
    // std::min keeps the subtraction from going below zero. For example, 10,000 bytes from the
    // start with a RowBytes of 400 hold 25 rows, so a Height of 30 is refused. The header bytes
    // count as room, so this check only refuses files that are clearly too short.
    return uint64_t(fileSize - std::min(fileSize, layout.start)) / h.RowBytes() >= uint64_t(h.Height());
}

BYTE* RxImageBMP::RowForFileRow(LONG fileRow, const Layout& layout) const {
    // Image rows are stored from the bottom, as bottom-up files store them. For a top-down file of
    // height 100, file row 0 lands on image row 99.
    LONG y = layout.header.TopDown() ? layout.header.Height() - 1 - fileRow : fileRow;
    return info.bits + size_t(y) * info.effWidth;
}

void RxImageBMP::ReadRows(RxByteReader& in, const Layout& layout) {
    // Stored rows have the same padded length as the image's own rows.
    for (LONG row = 0; row < layout.header.Height(); ++row) {
        // The cancel check runs once per row.
        ThrowIfCancelled();
        if (!in.Read(RowForFileRow(row, layout), info.effWidth)) throw CodecError(kDataEnds);
    }
}

void RxImageBMP::ReadRle(RxByteReader& in, const Layout& layout) {
    // Pixels that the RLE data never sets, such as those skipped by a jump or by an early end of
    // line, stay at index 0.
    Clear(0);
    const bool four = layout.header.Compression() == BI_RLE4;
    auto put = [&](int32_t x, int32_t row, uint8_t index) {
        BYTE* line = RowForFileRow(row, layout);
        if (four) {
            // Two pixels share a byte, with the even one in the high nibble: x = 3 is the low
            // nibble of byte 1.
            BYTE& b = line[x >> 1];
            b = (x & 1) ? BYTE((b & 0xF0) | (index & 0x0F)) : BYTE((b & 0x0F) | (index << 4));
        } else {
            line[x] = index;
        }
    };
    // Walk takes bytes through the reader (-1 at the end), places each pixel with put, and lets
    // the third callback cancel the walk. Each of its three outcomes maps to a return or an error.
    switch (BitmapRle::Walk(
        four, layout.header.Width(), layout.header.Height(), [&] { return in.GetByte(); }, put,
        [&](int32_t) { ThrowIfCancelled(); })) {
        case BitmapRle::End::kComplete: return;
        case BitmapRle::End::kDataEnded: throw CodecError(kDataEnds);
        case BitmapRle::End::kPastLastRow: throw CodecError(kRlePastEnd);
    }
}

void RxImageBMP::ReadBitFields(RxByteReader& in, Layout& layout) {
    BitmapHeader& h = layout.header;
    // 16-bit data with any other compression gets "not supported"; other depths get "unknown".
    if (h.Compression() != BI_RGB && h.Compression() != BI_BITFIELDS)
        throw CodecError(h.BitCount() == 16 ? kCompressionNotSupported : kUnknownCompression);
    if (h.MasksFollow()) {
        // The 40-byte header is followed by the three masks.
        uint8_t raw[BitmapHeader::kFollowingMaskBytes];
        // By now the reader has gone past the masks to the pixel data, so it goes back to just
        // after the info header, then returns to dataOffset. Without a file header, the pixels are
        // taken to follow the masks.
        if (!in.SeekTo(layout.start + (layout.fileHeader ? BitmapHeader::kFileHeaderSize : 0) + h.Size()) ||
            !in.Read(raw, sizeof(raw)))
            throw CodecError(kDataEnds);
        h.ReadFollowingMasks(raw);
        if (layout.fileHeader && !in.SeekTo(layout.start + layout.dataOffset)) throw CodecError(kDataEnds);
    }
    // The stored bits go to the top of each byte: 5 bits of 31 give 248.
    const MaskChannel red(h.Mask(0)), green(h.Mask(1)), blue(h.Mask(2));
    const size_t bytesPerPixel = h.BitCount() / 8;
    const size_t stride = size_t(h.RowBytes());
    // With these masks the little-endian bytes are already in blue, green, red order, so they are
    // copied and the fourth byte is dropped.
    const bool plain32 = h.BitCount() == 32 && h.Mask(0) == 0xFF0000 && h.Mask(1) == 0xFF00 && h.Mask(2) == 0xFF;
    std::vector<uint8_t> line;
    try {
        line.resize(stride);
    } catch (const std::bad_alloc&) {
        // A failed allocation of the row buffer becomes a codec error with its own text instead of
        // escaping Run.
        throw CodecError(kNoRowBuffer);
    }
    for (LONG row = 0; row < h.Height(); ++row) {
        ThrowIfCancelled();
        if (!in.Read(line.data(), stride)) throw CodecError(kDataEnds);
        BYTE* target = RowForFileRow(row, layout);
        const uint8_t* source = line.data();
        if (plain32) {
            for (LONG x = 0; x < h.Width(); ++x, source += 4, target += 3) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
            }
            continue;
        }
        for (LONG x = 0; x < h.Width(); ++x, source += bytesPerPixel, target += 3) {
            // bytesPerPixel is 2 for 16-bit rows and 4 otherwise; each channel is pulled from the
            // whole pixel value.
            DWORD pixel = bytesPerPixel == 2 ? LittleEndian::U16(source) : LittleEndian::U32(source);
            target[0] = blue.TopAligned(pixel);
            target[1] = green.TopAligned(pixel);
            target[2] = red.TopAligned(pixel);
        }
    }
}

bool RxImageBMP::Encode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageBMP::SetLastError, [&] {
        // An image without a packed bitmap is refused before anything is written.
        if (!dib) throw CodecError(CodecError::kEmptyImage);
        const DWORD paletteBytes = GetPaletteSize();
        const DWORD bitmapBytes = GetSize();
        const DWORD fileHeaderBytes = BitmapHeader::kFileHeaderSize;
        RxByteWriter out(file);
        out.Put('B');
        out.Put('M');
        // bitmapBytes counts the packed bitmap from its info header onward, so the file's length
        // is the file header plus this value.
        out.Put32(fileHeaderBytes + bitmapBytes);
        out.Put32(0);  // reserved
        // The pixel bits start after the file header, the info header and the palette, which is
        // the order of the packed bitmap written below.
        out.Put32(fileHeaderBytes + sizeof(BITMAPINFOHEADER) + paletteBytes);
        // The resolution is taken from the image's dots per inch: the copy of
        // the header inside the packed bitmap does not follow later changes.
        BITMAPINFOHEADER current = header;
        // biSize is set so that the header matches the bytes actually written.
        current.biSize = sizeof(BITMAPINFOHEADER);
        current.biXPelsPerMeter = PixelsPerMetre(info.xDpi);
        current.biYPelsPerMeter = PixelsPerMetre(info.yDpi);
        out.Write(&current, sizeof(current));
        out.Write(static_cast<const BYTE*>(dib) + sizeof(BITMAPINFOHEADER), bitmapBytes - sizeof(BITMAPINFOHEADER));
        // Write errors from any of the writes above show up only here, after the final drain and
        // flush.
        if (!out.Finish()) throw CodecError(kWriteError);
    });
}
