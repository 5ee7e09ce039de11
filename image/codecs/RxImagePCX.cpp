#include "image/codecs/RxImagePCX.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/RxByteReader.h"
#include "image/codecs/RxByteWriter.h"
#include "platform/drawing/formats/LittleEndian.h"

struct RxImagePCX::Header {
    BYTE version;
    BYTE bitsPerPixel;  // of one plane
    BYTE planes;
    WORD bytesPerLine;  // of one plane's scan line
    LONG width, height;
    LONG xDpi, yDpi;
    uint8_t palette16[48];
    DWORD bpp;  // of the picture made from it
};

namespace {

// The texts this codec leaves in lastError.
constexpr char kCannotReadHeader[] = "Can't read PCX image";
constexpr char kNotPcx[] = "Error: Not a PCX file";
constexpr char kUnknownEncoding[] = "PCX file has unknown encoding scheme";
constexpr char kTooManyPlanes[] = "Can't handle image with more than 4 planes";
constexpr char kTooManyBits[] = "Can't handle more than 1 bit per pixel";
constexpr char kPackedPlanes[] = "Can't handle packed pixels with more than 1 plane.";
constexpr char kCorrupted[] = "corrupted PCX";
constexpr char kRunPastEnd[] = "repeat count spans end of image";
constexpr char kBadPaletteMarker[] = "bad color map signature";
constexpr char kBadEncodeDepth[] = "Bit depth must be 8 or 24";
constexpr char kTooLarge[] = "Image too large for PCX";
constexpr char kCannotWriteHeader[] = "cannot write PCX header";
constexpr char kWriteError[] = "Write Error in PCX file";

// The 128-byte header: where its fields lie, and the values this codec reads.
constexpr size_t kHeaderSize = 128;
constexpr size_t kManufacturerAt = 0, kVersionAt = 1, kEncodingAt = 2, kBitsPerPixelAt = 3;
constexpr size_t kXMinAt = 4, kYMinAt = 6, kXMaxAt = 8, kYMaxAt = 10, kXDpiAt = 12, kYDpiAt = 14;
constexpr size_t kPaletteAt = 16, kPlanesAt = 65, kBytesPerLineAt = 66, kPaletteInfoAt = 68;
constexpr BYTE kManufacturer = 10;
constexpr BYTE kVersionWithoutPalette = 3;
constexpr BYTE kCurrentVersion = 5;  // 3.0 and later: a 256-colour palette may follow the data
constexpr BYTE kRunLengthEncoding = 1;
constexpr WORD kColourPaletteInfo = 1;

// Scan-line coding: a byte with both top bits set repeats the next byte as
// many times as its low six bits say.
constexpr int kRunMarker = 0xC0;
constexpr int kLongestRun = 0x3F;

// The colours of pictures whose file holds none: the 16 standard EGA
// colours, as red, green, blue.
constexpr uint8_t kEgaPalette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The 256-colour palette after the data: a marker and red, green, blue.
constexpr BYTE kPaletteMarker = 12;
constexpr size_t kTrailerSize = 1 + 256 * 3;

}  // namespace

bool RxImagePCX::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImagePCX::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImagePCX::Decode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImagePCX::SetLastError, [&] {
        RxByteReader in(file);
        const Header h = ReadHeader(in);
        if (!MayHoldScanLines(in, h)) throw CodecError(kCorrupted);
        if (!FitsDecodeLimit(DWORD(h.width), DWORD(h.height), h.bpp) ||
            !Create(DWORD(h.width), DWORD(h.height), h.bpp, info.type))
            throw CodecError(CodecError::kOutOfMemory);
        SetXDPI(h.xDpi);
        SetYDPI(h.yDpi);
        if (h.planes == 4 && h.bpp == 24 && !AlphaCreate()) throw CodecError(CodecError::kOutOfMemory);
        ReadScanLines(in, h);
        ReadPalette(in, h);
    });
}

// Reads and checks the header, and chooses the picture's depth: 3 or 4
// planes of 8 bits make a 24-bit picture (the fourth plane is alpha), planes
// of 1 bit a 4-bit one, one plane its own depth (2 bits widened to 4).
RxImagePCX::Header RxImagePCX::ReadHeader(RxByteReader& in) {
    uint8_t raw[kHeaderSize];
    if (!in.Read(raw, sizeof(raw))) throw CodecError(kCannotReadHeader);
    if (raw[kManufacturerAt] != kManufacturer) throw CodecError(kNotPcx);
    if (raw[kEncodingAt] != kRunLengthEncoding) throw CodecError(kUnknownEncoding);
    Header h;
    h.version = raw[kVersionAt];
    h.bitsPerPixel = raw[kBitsPerPixelAt];
    h.planes = raw[kPlanesAt];
    h.bytesPerLine = LittleEndian::U16(raw + kBytesPerLineAt);
    if (h.planes > 4) throw CodecError(kTooManyPlanes);
    h.width = LONG(LittleEndian::U16(raw + kXMaxAt)) - LittleEndian::U16(raw + kXMinAt) + 1;
    h.height = LONG(LittleEndian::U16(raw + kYMaxAt)) - LittleEndian::U16(raw + kYMinAt) + 1;
    h.xDpi = LittleEndian::U16(raw + kXDpiAt);
    h.yDpi = LittleEndian::U16(raw + kYDpiAt);
    std::memcpy(h.palette16, raw + kPaletteAt, sizeof(h.palette16));
    if (h.width <= 0 || h.height <= 0 || h.planes == 0) throw CodecError(kCorrupted);

    if (h.planes >= 3 && h.bitsPerPixel == 8) {
        h.bpp = 24;
    } else if (h.planes == 1) {
        if (h.bitsPerPixel != 1 && h.bitsPerPixel != 2 && h.bitsPerPixel != 4 && h.bitsPerPixel != 8)
            throw CodecError(kTooManyBits);
        h.bpp = h.bitsPerPixel == 2 ? 4 : h.bitsPerPixel;
    } else if (h.bitsPerPixel == 1) {
        h.bpp = 4;
    } else {
        throw CodecError(kPackedPlanes);
    }
    // Each plane's scan line must hold the picture's width.
    if (uint64_t(h.bytesPerLine) * 8 < uint64_t(h.width) * h.bitsPerPixel) throw CodecError(kCorrupted);
    return h;
}

// Two bytes make at most 63: a file too short for the scan lines is refused
// before the picture is allocated.
bool RxImagePCX::MayHoldScanLines(const RxByteReader& in, const Header& h) {
    const int64_t fileSize = in.FileSize();
    if (fileSize < 0) return true;
    const uint64_t codedBytes = uint64_t(h.planes) * h.bytesPerLine * uint64_t(h.height);
    return uint64_t(fileSize - std::min(fileSize, in.Tell())) >= codedBytes / kLongestRun * 2;
}

// Decodes the scan lines, each holding every plane of one row in turn, the
// top row first.
void RxImagePCX::ReadScanLines(RxByteReader& in, const Header& h) {
    const size_t scanBytes = size_t(h.planes) * h.bytesPerLine;
    std::vector<BYTE> scan(scanBytes);
    // A run may reach into the next scan line; the rest is carried over.
    size_t runLeft = 0;
    BYTE runValue = 0;
    for (LONG row = 0; row < h.height; ++row) {
        ThrowIfCancelled();
        size_t n = 0;
        while (n < scanBytes) {
            if (runLeft) {
                size_t take = std::min(runLeft, scanBytes - n);
                std::memset(&scan[n], runValue, take);
                n += take;
                runLeft -= take;
                continue;
            }
            int c = in.GetByte();
            if (c < 0) throw CodecError(kCorrupted);
            if ((c & kRunMarker) == kRunMarker) {
                int value = in.GetByte();
                if (value < 0) throw CodecError(kCorrupted);
                runLeft = size_t(c & kLongestRun);
                runValue = BYTE(value);
                uint64_t remaining = uint64_t(scanBytes) * uint64_t(h.height - row) - n;
                if (runLeft > remaining) throw CodecError(kRunPastEnd);
            } else {
                scan[n++] = BYTE(c);
            }
        }
        StoreRow(scan.data(), h, h.height - 1 - row);
    }
}

// 8-bit pictures carry their palette after the data, 1-bit ones are black
// and white, the others take the 16 colours of the header, or the standard
// EGA colours when the header has none.
void RxImagePCX::ReadPalette(RxByteReader& in, const Header& h) {
    if (h.planes == 1 && h.bitsPerPixel == 8) {
        ReadTrailerPalette(in);
    } else if (h.planes == 1 && h.bitsPerPixel == 1) {
        SetPaletteColor(0, 0, 0, 0);
        SetPaletteColor(1, 255, 255, 255);
    } else if (h.bpp != 24) {
        const uint8_t* colours = HeaderHoldsPalette(h) ? h.palette16 : &kEgaPalette[0][0];
        for (BYTE i = 0; i < 16; ++i) SetPaletteColor(i, colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    }
}

// Version 3 files were written without palette information; the same goes
// for a header palette of nothing but black, which no picture of 16 colours
// means.
bool RxImagePCX::HeaderHoldsPalette(const Header& h) {
    if (h.version == kVersionWithoutPalette) return false;
    for (uint8_t byte : h.palette16)
        if (byte) return true;
    return false;
}

// The 256-colour palette: the marker 12 and 768 bytes of red, green, blue. It
// normally follows the data at once; files with padding between keep it in
// the last 769 bytes.
void RxImagePCX::ReadTrailerPalette(RxByteReader& in) {
    uint8_t raw[kTrailerSize];
    bool found = in.Read(raw, sizeof(raw)) && raw[0] == kPaletteMarker;
    if (!found) {
        int64_t size = in.FileSize();
        found = size >= int64_t(kTrailerSize) && in.SeekTo(size - int64_t(kTrailerSize)) && in.Read(raw, sizeof(raw)) &&
                raw[0] == kPaletteMarker;
    }
    if (!found) throw CodecError(kBadPaletteMarker);
    for (int i = 0; i < 256; ++i) SetPaletteColor(BYTE(i), raw[1 + 3 * i], raw[2 + 3 * i], raw[3 + 3 * i]);
}

void RxImagePCX::StoreRow(const BYTE* scan, const Header& h, LONG y) {
    BYTE* target = info.bits + size_t(y) * info.effWidth;
    const size_t line = h.bytesPerLine;
    if (header.biBitCount == 24) {
        const BYTE *r = scan, *g = scan + line, *b = scan + 2 * line;
        for (LONG x = 0; x < h.width; ++x, target += 3) {
            target[0] = b[x];
            target[1] = g[x];
            target[2] = r[x];
        }
        if (h.planes == 4) std::memcpy(alpha + size_t(y) * size_t(h.width), scan + 3 * line, size_t(h.width));
        return;
    }
    if (h.planes == 1 && h.bitsPerPixel != 2) {
        // Packed pixels in the image's own layout.
        std::memcpy(target, scan, (size_t(h.width) * h.bitsPerPixel + 7) / 8);
        return;
    }
    for (LONG x = 0; x < h.width; ++x) {
        BYTE index = 0;
        if (h.planes == 1) {  // two bits per pixel
            index = BYTE((scan[x >> 2] >> (6 - 2 * (x & 3))) & 3);
        } else {
            for (int p = 0; p < h.planes; ++p)
                index |= BYTE(((scan[p * line + size_t(x >> 3)] >> (7 - (x & 7))) & 1) << p);
        }
        BYTE& b = target[x >> 1];
        b = (x & 1) ? BYTE((b & 0xF0) | index) : BYTE((b & 0x0F) | (index << 4));
    }
}

void RxImagePCX::EncodeLine(RxByteWriter& out, const BYTE* data, size_t length) {
    size_t i = 0;
    while (i < length) {
        BYTE value = data[i];
        size_t run = 1;
        while (i + run < length && run < kLongestRun && data[i + run] == value) ++run;
        // A lone byte that looks like a run marker is written as a run of one.
        if (run > 1 || (value & kRunMarker) == kRunMarker) out.Put(BYTE(kRunMarker | run));
        out.Put(value);
        i += run;
    }
}

bool RxImagePCX::Encode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImagePCX::SetLastError, [&] {
        if (!dib) throw CodecError(CodecError::kEmptyImage);
        WORD bpp = GetBpp();
        if (bpp != 8 && bpp != 24) throw CodecError(kBadEncodeDepth);
        LONG width = GetWidth(), height = GetHeight();
        if (width > 0xFFFF || height > 0xFFFF) throw CodecError(kTooLarge);
        const BYTE planes = bpp == 24 ? 3 : 1;
        // Scan lines hold an even number of bytes.
        const size_t line = (size_t(width) + 1) & ~size_t(1);
        uint8_t raw[kHeaderSize] = {};
        raw[kManufacturerAt] = kManufacturer;
        raw[kVersionAt] = kCurrentVersion;
        raw[kEncodingAt] = kRunLengthEncoding;
        raw[kBitsPerPixelAt] = 8;
        auto put16 = [&](size_t at, LONG value) {
            raw[at] = BYTE(value);
            raw[at + 1] = BYTE(value >> 8);
        };
        put16(kXMaxAt, width - 1);
        put16(kYMaxAt, height - 1);
        put16(kXDpiAt, GetXDPI());
        put16(kYDpiAt, GetYDPI());
        raw[kPlanesAt] = planes;
        put16(kBytesPerLineAt, LONG(line));
        put16(kPaletteInfoAt, kColourPaletteInfo);
        RxByteWriter out(file);
        out.Write(raw, sizeof(raw));
        if (!out.Finish()) throw CodecError(kCannotWriteHeader);

        std::vector<BYTE> plane(line, 0);
        for (LONG y = height - 1; y >= 0; --y) {
            const BYTE* source = info.bits + size_t(y) * info.effWidth;
            if (planes == 1) {
                std::memcpy(plane.data(), source, size_t(width));
                EncodeLine(out, plane.data(), line);
                continue;
            }
            for (int p = 2; p >= 0; --p) {  // red, green, blue
                for (LONG x = 0; x < width; ++x) plane[size_t(x)] = source[3 * x + p];
                EncodeLine(out, plane.data(), line);
            }
        }
        if (planes == 1) {
            out.Put(kPaletteMarker);
            const RGBQUAD* palette = GetPalette();
            for (DWORD i = 0; i < 256; ++i) {
                RGBQUAD c = i < header.biClrUsed ? palette[i] : RGBQUAD{0, 0, 0, 0};
                out.Put(c.rgbRed);
                out.Put(c.rgbGreen);
                out.Put(c.rgbBlue);
            }
        }
        if (!out.Finish()) throw CodecError(kWriteError);
    });
}
