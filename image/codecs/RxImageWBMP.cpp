#include "image/codecs/RxImageWBMP.h"

#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/RxByteReader.h"
#include "image/codecs/RxByteWriter.h"

namespace {

// The texts this codec leaves in lastError.
constexpr char kNotWbmp[] = "Not a WBMP";
constexpr char kUnsupportedType[] = "Unsupported WBMP type";
constexpr char kCorrupted[] = "Corrupted WBMP";
constexpr char kCreateFailed[] = "WBMP Create failed";
constexpr char kCannotSave[] = "Can't save this image as WBMP";
constexpr char kWriteError[] = "Write Error in WBMP file";

// Header numbers are multi-byte integers: seven bits per byte, most
// significant first, the top bit set on every byte but the last. Numbers below
// 128 are one plain byte.
bool ReadNumber(RxByteReader& in, DWORD* value) {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
        int c = in.GetByte();
        if (c < 0) return false;
        v = (v << 7) | DWORD(c & 0x7F);
        if (!(c & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// The picture's size as one way of reading the header gives it, and where
// its rows would start.
struct Sizes {
    bool read = false;
    DWORD width = 0, height = 0;
    int64_t rowsAt = 0;

    // Whether a file laid out so, starting at `start`, ends at `end`.
    bool EndsAt(int64_t start, int64_t end) const {
        return read && uint64_t(rowsAt - start) + (uint64_t(width) + 7) / 8 * uint64_t(height) == uint64_t(end - start);
    }
};

// Sizes written as multi-byte numbers, the standard layout.
Sizes ReadMultiByteSizes(RxByteReader& in) {
    Sizes sizes;
    sizes.read = ReadNumber(in, &sizes.width) && ReadNumber(in, &sizes.height);
    sizes.rowsAt = in.Tell();
    return sizes;
}

// Sizes written as one plain byte each, as some writers lay them out, so
// that sides of 128 to 255 have the top bit set.
Sizes ReadOneByteSizes(RxByteReader& in) {
    Sizes sizes;
    const int width = in.GetByte(), height = in.GetByte();
    sizes.read = width >= 0 && height >= 0;
    sizes.width = DWORD(width);
    sizes.height = DWORD(height);
    sizes.rowsAt = in.Tell();
    return sizes;
}

// The standard reading, unless it does not give the length of the file
// (which started at `start`) and the one-byte reading does. Leaves the reader
// where the rows start.
Sizes ReadSizes(RxByteReader& in, int64_t start) {
    const int64_t sizesAt = in.Tell(), end = in.FileSize();
    const Sizes sizes = ReadMultiByteSizes(in);
    if (end < 0 || sizes.EndsAt(start, end)) return sizes;
    if (!in.SeekTo(sizesAt)) throw CodecError(kNotWbmp);
    const Sizes oneByte = ReadOneByteSizes(in);
    if (oneByte.EndsAt(start, end)) return oneByte;
    if (!in.SeekTo(sizes.rowsAt)) throw CodecError(kNotWbmp);
    return sizes;
}

void WriteNumber(RxByteWriter& out, DWORD value) {
    if (value >= 0x80) out.Put(BYTE(0x80 | (value >> 7)));
    out.Put(BYTE(value & 0x7F));
}

}  // namespace

bool RxImageWBMP::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageWBMP::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageWBMP::Decode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageWBMP::SetLastError, [&] {
        RxByteReader in(file);
        const int64_t start = in.Tell();
        DWORD type = 0;
        if (!ReadNumber(in, &type)) throw CodecError(kNotWbmp);
        if (type != 0) throw CodecError(kUnsupportedType);
        if (in.GetByte() < 0) throw CodecError(kNotWbmp);  // the fixed header byte
        const Sizes sizes = ReadSizes(in, start);
        if (!sizes.read) throw CodecError(kNotWbmp);
        const DWORD width = sizes.width, height = sizes.height;
        if (width == 0 || height == 0) throw CodecError(kCorrupted);
        if (!FitsDecodeLimit(width, height, 1) || !Create(width, height, 1, info.type)) throw CodecError(kCreateFailed);
        SetGrayPalette();
        const size_t rowBytes = (size_t(width) + 7) / 8;
        for (LONG row = 0; row < LONG(height); ++row) {
            ThrowIfCancelled();
            BYTE* target = info.bits + size_t(LONG(height) - 1 - row) * info.effWidth;
            if (!in.Read(target, rowBytes)) throw CodecError(kCorrupted);
        }
    });
}

bool RxImageWBMP::Encode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageWBMP::SetLastError, [&] {
        if (!dib || GetBpp() != 1 || GetWidth() > 255 || GetHeight() > 255) throw CodecError(kCannotSave);
        RxByteWriter out(file);
        out.Put(0);
        out.Put(0);
        WriteNumber(out, DWORD(GetWidth()));
        WriteNumber(out, DWORD(GetHeight()));
        const size_t rowBytes = (size_t(GetWidth()) + 7) / 8;
        // WBMP has no palette: 1 is white. An image whose index 0 is the
        // lighter colour is written inverted so that it looks the same.
        const RGBQUAD* palette = GetPalette();
        auto gray = [](RGBQUAD c) { return c.rgbRed * 306 + c.rgbGreen * 601 + c.rgbBlue * 117; };
        const bool invert = gray(palette[0]) > gray(palette[1]);
        std::vector<BYTE> line(rowBytes);
        for (LONG y = GetHeight() - 1; y >= 0; --y) {
            const BYTE* source = info.bits + size_t(y) * info.effWidth;
            for (size_t i = 0; i < rowBytes; ++i) line[i] = invert ? BYTE(~source[i]) : source[i];
            out.Write(line.data(), rowBytes);
        }
        if (!out.Finish()) throw CodecError(kWriteError);
    });
}
