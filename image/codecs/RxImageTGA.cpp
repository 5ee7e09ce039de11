#include "image/codecs/RxImageTGA.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/RxByteReader.h"
#include "image/codecs/RxByteWriter.h"
#include "platform/drawing/formats/LittleEndian.h"

namespace {

// Image types: colour-mapped, true-colour and grey pictures, plain or
// run-length coded.
enum ImageType : BYTE {
    kMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRunLengthMapped = 9,
    kRunLengthTrueColour = 10,
    kRunLengthGrey = 11,
};

// The 18-byte header: where its fields lie.
constexpr size_t kHeaderSize = 18;
constexpr size_t kIdLengthAt = 0, kColorMapTypeAt = 1, kImageTypeAt = 2, kMapFirstAt = 3, kMapLengthAt = 5;
constexpr size_t kMapEntryBitsAt = 7, kWidthAt = 12, kHeightAt = 14, kDepthAt = 16, kDescriptorAt = 17;
constexpr BYTE kHasColorMap = 1;
// Descriptor bits: the low four count the attribute (alpha) bits of a
// pixel; the two above say the rows run from the right and from the top.
constexpr BYTE kAttributeBits = 0x0F, kRightToLeft = 0x10, kTopDown = 0x20;

}  // namespace

struct RxImageTGA::Header {
    BYTE idLength, colorMapType, imageType;
    WORD mapFirst, mapLength;
    BYTE mapEntryBits;
    WORD width, height;
    BYTE depth, descriptor;

    static Header Parse(const uint8_t* raw) {
        return Header{raw[kIdLengthAt],
                      raw[kColorMapTypeAt],
                      raw[kImageTypeAt],
                      LittleEndian::U16(raw + kMapFirstAt),
                      LittleEndian::U16(raw + kMapLengthAt),
                      raw[kMapEntryBitsAt],
                      LittleEndian::U16(raw + kWidthAt),
                      LittleEndian::U16(raw + kHeightAt),
                      raw[kDepthAt],
                      raw[kDescriptorAt]};
    }
    bool KnownType() const {
        switch (imageType) {
            case kMapped:
            case kTrueColour:
            case kGrey:
            case kRunLengthMapped:
            case kRunLengthTrueColour:
            case kRunLengthGrey: return true;
            default: return false;
        }
    }
    bool RunLength() const { return imageType >= kRunLengthMapped; }
    bool Gray() const { return imageType == kGrey || imageType == kRunLengthGrey; }
    // 16-bit grey pixels are a grey byte and an attribute byte: alpha when
    // the descriptor counts attribute bits. (The 5-5-5 reading of 16 bits
    // is for colour pictures.)
    bool GrayWithAttribute() const { return Gray() && depth == 16; }
    bool HasAlpha() const { return depth == 32 || (GrayWithAttribute() && (descriptor & kAttributeBits)); }
    bool Mapped() const { return imageType == kMapped || imageType == kRunLengthMapped; }
    bool HasColorMap() const { return colorMapType == kHasColorMap; }
};

namespace {

// The texts this codec leaves in lastError.
constexpr char kNotTga[] = "Not a TGA";
constexpr char kUnknownType[] = "Unknown TGA image type";
constexpr char kBadHeader[] = "bad TGA header";
constexpr char kCorrupted[] = "corrupted TGA";
constexpr char kCreateFailed[] = "TGA Create failed";
constexpr char kBadEncodeDepth[] = "Bit depth must be 8 or 24";
constexpr char kTooLarge[] = "Image too large for TGA";
constexpr char kWriteError[] = "Write Error in TGA file";

// A 15- or 16-bit pixel: five bits per channel, blue lowest.
inline void Store555(WORD value, BYTE* target) {
    target[0] = BYTE(value << 3);
    target[1] = BYTE((value >> 2) & 0xF8);
    target[2] = BYTE((value >> 7) & 0xF8);
}

size_t EntryBytes(BYTE bits) { return (size_t(bits) + 7) / 8; }

}  // namespace

bool RxImageTGA::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageTGA::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageTGA::Decode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageTGA::SetLastError, [&] {
        RxByteReader in(file);
        uint8_t raw[kHeaderSize];
        if (!in.Read(raw, sizeof(raw))) throw CodecError(kNotTga);
        const Header h = Header::Parse(raw);
        if (!h.KnownType()) throw CodecError(kUnknownType);
        if (h.width == 0 || h.height == 0 || h.depth == 0 || h.mapLength > 256) throw CodecError(kBadHeader);
        if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
            throw CodecError(kBadHeader);
        // A colour map must fit the 256 entries of an 8-bit palette, and only
        // 8-bit pixels can index one.
        if (h.Mapped() && (h.depth != 8 || !h.HasColorMap() || h.mapFirst + h.mapLength > 256))
            throw CodecError(kBadHeader);
        if (h.HasColorMap() && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
            h.mapEntryBits != 32)
            throw CodecError(kBadHeader);
        if (!in.Skip(h.idLength)) throw CodecError(kCorrupted);

        if (!MayHoldPixels(in, h)) throw CodecError(kCorrupted);
        const DWORD bpp = h.depth == 8 || h.GrayWithAttribute() ? 8 : 24;
        if (!FitsDecodeLimit(h.width, h.height, bpp) || !Create(h.width, h.height, bpp, info.type))
            throw CodecError(kCreateFailed);
        if (h.HasAlpha() && !AlphaCreate()) throw CodecError(kCreateFailed);
        if (h.HasColorMap()) ReadColorMap(in, h);
        if (bpp == 8 && !h.Mapped()) SetGrayPalette();
        ReadPixels(in, h);
        if (FourthByteIsPadding(h)) AlphaDelete();
    });
}

// Many writers fill the fourth byte of 32-bit pixels with zeros and say so by
// counting no attribute bits: read as alpha, the picture would vanish.
bool RxImageTGA::FourthByteIsPadding(const Header& h) const {
    if (!alpha || h.depth != 32 || (h.descriptor & kAttributeBits)) return false;
    const size_t bytes = size_t(h.width) * h.height;
    return std::all_of(alpha, alpha + bytes, [](BYTE a) { return a == 0; });
}

// The fewest bytes that can carry the pixels: all of them when plain, one
// packet per 128 pixels when run-length coded. A shorter file is refused
// before the picture is allocated, so that a few bytes cannot claim megabytes.
bool RxImageTGA::MayHoldPixels(const RxByteReader& in, const Header& h) {
    int64_t fileSize = in.FileSize();
    if (fileSize < 0) return true;
    const uint64_t pixels = uint64_t(h.width) * h.height, pixelBytes = EntryBytes(h.depth);
    uint64_t least = h.RunLength() ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (h.HasColorMap()) least += uint64_t(h.mapLength) * EntryBytes(h.mapEntryBits);
    return uint64_t(fileSize - std::min(fileSize, in.Tell())) >= least;
}

void RxImageTGA::ReadColorMap(RxByteReader& in, const Header& h) {
    size_t entry = EntryBytes(h.mapEntryBits);
    std::vector<uint8_t> raw(size_t(h.mapLength) * entry);
    if (!in.Read(raw.data(), raw.size())) throw CodecError(kCorrupted);
    if (!h.Mapped()) return;  // a true-colour or grey picture does not use it
    for (size_t i = 0; i < h.mapLength; ++i) {
        const uint8_t* p = raw.data() + i * entry;
        BYTE bgr[3];
        if (entry == 2)
            Store555(LittleEndian::U16(p), bgr);
        else
            std::memcpy(bgr, p, 3);
        SetPaletteColor(BYTE(h.mapFirst + i), bgr[2], bgr[1], bgr[0]);
    }
}

namespace {

// What is left of the run-length packet read last: a packet may continue
// into the next row.
struct RunLengthState {
    size_t runLeft = 0, rawLeft = 0;
    uint8_t runPixel[4] = {0, 0, 0, 0};
};

// `count` copies of one pixel: the first written, then what is written
// doubled, so that a long run takes a few copies.
void FillRun(uint8_t* target, const uint8_t* pixel, size_t count, size_t pixelBytes) {
    if (pixelBytes == 1) {
        std::memset(target, pixel[0], count);
        return;
    }
    const size_t bytes = count * pixelBytes;
    std::memcpy(target, pixel, pixelBytes);
    for (size_t done = pixelBytes; done < bytes; done *= 2)
        std::memcpy(target + done, target, std::min(done, bytes - done));
}

// One row of `width` pixels as stored, out of run-length packets.
void ReadRunLengthRow(RxByteReader& in, uint8_t* row, size_t width, size_t pixelBytes, RunLengthState& state) {
    size_t x = 0;
    while (x < width) {
        if (!state.runLeft && !state.rawLeft) {
            int count = in.GetByte();
            if (count < 0) throw CodecError(kCorrupted);
            if (count & 0x80) {
                state.runLeft = size_t(count - 127);
                if (!in.Read(state.runPixel, pixelBytes)) throw CodecError(kCorrupted);
            } else {
                state.rawLeft = size_t(count + 1);
            }
        }
        if (state.runLeft) {
            const size_t n = std::min(state.runLeft, width - x);
            FillRun(row + x * pixelBytes, state.runPixel, n, pixelBytes);
            x += n;
            state.runLeft -= n;
        } else {
            const size_t n = std::min(state.rawLeft, width - x);
            if (!in.Read(row + x * pixelBytes, n * pixelBytes)) throw CodecError(kCorrupted);
            x += n;
            state.rawLeft -= n;
        }
    }
}

}  // namespace

void RxImageTGA::ReadPixels(RxByteReader& in, const Header& h) {
    const size_t pixelBytes = EntryBytes(h.depth);
    const LONG width = h.width, height = h.height;
    const bool topDown = (h.descriptor & kTopDown) != 0;
    const bool mirrored = (h.descriptor & kRightToLeft) != 0;
    const size_t imageBytes = size_t(width) * pixelBytes;
    // 8- and 24-bit rows in reading order are the image's own rows: read, or
    // decoded, straight into place. Others pass through a line.
    const bool inPlace = !mirrored && (pixelBytes == 1 || pixelBytes == 3);
    std::vector<uint8_t> line(inPlace ? 0 : imageBytes);
    RunLengthState runs;
    for (LONG row = 0; row < height; ++row) {
        ThrowIfCancelled();
        LONG y = topDown ? height - 1 - row : row;
        BYTE* target = info.bits + size_t(y) * info.effWidth;
        uint8_t* decoded = inPlace ? target : line.data();
        if (!h.RunLength()) {
            if (!in.Read(decoded, imageBytes)) throw CodecError(kCorrupted);
        } else {
            ReadRunLengthRow(in, decoded, size_t(width), pixelBytes, runs);
        }
        if (inPlace) continue;
        BYTE* alphaRow = alpha ? alpha + size_t(y) * size_t(width) : nullptr;
        const uint8_t* source = line.data();
        for (LONG i = 0; i < width; ++i, source += pixelBytes) {
            LONG x = mirrored ? width - 1 - i : i;
            switch (pixelBytes) {
                case 1: target[x] = source[0]; break;
                case 2:
                    if (!h.Gray()) {
                        Store555(LittleEndian::U16(source), target + 3 * x);
                        break;
                    }
                    target[x] = source[0];
                    if (alphaRow) alphaRow[x] = source[1];
                    break;
                default:
                    std::memcpy(target + 3 * x, source, 3);
                    if (alphaRow) alphaRow[x] = source[3];
            }
        }
    }
}

bool RxImageTGA::Encode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageTGA::SetLastError, [&] {
        if (!dib) throw CodecError(CodecError::kEmptyImage);
        WORD bpp = GetBpp();
        if (bpp < 8) throw CodecError(kBadEncodeDepth);
        LONG width = GetWidth(), height = GetHeight();
        if (width > 0xFFFF || height > 0xFFFF) throw CodecError(kTooLarge);
        const bool withAlpha = bpp == 24 && alpha;
        const bool mapped = bpp == 8;
        RxByteWriter out(file);
        out.Put(0);  // no identifier
        out.Put(mapped ? kHasColorMap : 0);
        out.Put(mapped ? kMapped : kTrueColour);
        out.Put16(0);  // first map entry
        out.Put16(mapped ? 256 : 0);
        out.Put(mapped ? 24 : 0);  // bits per map entry
        out.Put16(0);              // x and y origin
        out.Put16(0);
        out.Put16(WORD(width));
        out.Put16(WORD(height));
        out.Put(withAlpha ? 32 : BYTE(bpp));
        // Eight attribute bits tell readers that the fourth byte is alpha;
        // rows go bottom-up, from the left.
        out.Put(withAlpha ? 8 : 0);
        if (mapped) {
            const RGBQUAD* palette = GetPalette();
            for (DWORD i = 0; i < 256; ++i) {
                RGBQUAD c = i < header.biClrUsed ? palette[i] : RGBQUAD{0, 0, 0, 0};
                out.Put(c.rgbBlue);
                out.Put(c.rgbGreen);
                out.Put(c.rgbRed);
            }
        }
        const size_t rowBytes = size_t(width) * (bpp / 8);
        // Rows without padding between them go out in one piece, copied once.
        if (!withAlpha && rowBytes == info.effWidth) {
            out.Write(info.bits, rowBytes * size_t(height));
            if (!out.Finish()) throw CodecError(kWriteError);
            return;
        }
        std::vector<uint8_t> line(size_t(width) * 4);
        for (LONG y = 0; y < height; ++y) {
            const BYTE* source = info.bits + size_t(y) * info.effWidth;
            if (!withAlpha) {
                out.Write(source, rowBytes);
                continue;
            }
            const BYTE* alphaRow = alpha + size_t(y) * size_t(width);
            for (LONG x = 0; x < width; ++x) {
                std::memcpy(&line[size_t(x) * 4], source + 3 * x, 3);
                line[size_t(x) * 4 + 3] = BYTE(alphaRow[x] * info.alphaMax / 255);
            }
            out.Write(line.data(), line.size());
        }
        if (!out.Finish()) throw CodecError(kWriteError);
    });
}
