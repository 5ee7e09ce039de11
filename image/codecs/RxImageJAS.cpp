/*
 * Decodes pictures through the component layer's format table into the image's bottom-up pixel
 * rows, and encodes those rows back through the same table. Both directions reach the caller's
 * RxFile through kFileOps and run their body inside CodecFrame::Run, handing it SetLastError; each
 * failure is thrown as a CodecError. A decoded image may have at most 64 components and is
 * converted to 8-bit sRGB when its samples cannot be stored directly. It is then stored either as
 * a 24-bit picture, when it has three equal components, or as one chosen component with a grey
 * palette. Encoding builds an interleaved 8-bit grey or red-green-blue image with its rows turned
 * top first.
 */
#include "image/codecs/RxImageJAS.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image/RxFile.h"
#include "image/RxIOFile.h"
#include "image/codecs/ChannelOrder.h"
#include "image/codecs/CodecFrame.h"
#include "image/codecs/component/ComponentFormatTable.h"
#include "image/codecs/component/ComponentImage.h"
#include "image/codecs/component/ComponentStream.h"

namespace {

// The texts this codec leaves in lastError.
constexpr char kCannotInitialize[] = "cannot initialize jasper";
constexpr char kCannotLoad[] = "error: cannot load image data";
constexpr char kTooManyComponents[] = "error: too much components";
constexpr char kCannotConvert[] = "cannot convert to sRGB";
constexpr char kWrongFrame[] = "wrong frame!";
constexpr char kCannotSaveDepth[] = "JasPer can save only RGB or GrayScale images";
constexpr char kCannotCreate[] = "error : jas_image_create";
constexpr char kCannotEncode[] = "error: cannot encode image\n";

// The component stream's operations, routed to an RxFile.
size_t FileRead(void* handle, void* buffer, size_t count) {
    // An element size of 1 makes the returned count a byte count, which is what the stream
    // expects.
    return size_t(static_cast<RxFile*>(handle)->Read(buffer, 1, count));
}

size_t FileWrite(void* handle, const void* buffer, size_t count) {
    return size_t(static_cast<RxFile*>(handle)->Write(buffer, 1, count));
}

bool FileSeek(void* handle, int64_t offset, int origin) {
    // RxFile::Seek takes a 32-bit offset, so a wider offset is refused rather than truncated.
    if (offset < INT32_MIN || offset > INT32_MAX) return false;
    return static_cast<RxFile*>(handle)->Seek(int32_t(offset), origin);
}

int64_t FileTell(void* handle) { return static_cast<RxFile*>(handle)->Tell(); }

// The file belongs to whoever handed it to the codec: ending the stream must
// not close it (that would free a caller's memory block or stream).
bool LeaveFileOpen(void*) { return true; }

// Both Decode and Encode build their ComponentStream over these same operations.
const ComponentStreamOps kFileOps = {&FileRead, &FileWrite, &FileSeek, &FileTell, &LeaveFileOpen};

// The first three components of one size make a colour picture; a fourth
// (alpha, say) does not turn it into frames.
bool ThreeEqualComponents(const ComponentImage& image) {
    if (image.NumComponents() < 3) return false;
    const ComponentImage::Component& c0 = image.Get(0);
    const ComponentImage::Component& c1 = image.Get(1);
    const ComponentImage::Component& c2 = image.Get(2);
    return c1.width == c0.width && c1.height == c0.height && c1.precision == c0.precision && c2.width == c1.width &&
           c2.height == c1.height && c2.precision == c1.precision;
}

// Palette images of 1, 4 and 8 bits take such samples as they are; colour
// pictures need 8-bit samples to be shown right.
bool NeedsConversion(const ComponentImage& image) {
    int precision = image.Get(0).precision;
    // A 3-component 8-bit unsigned picture is stored as it is; 16-bit or signed samples go through
    // conversion first.
    if (ThreeEqualComponents(image)) return precision != 8 || image.Get(0).isSigned;
    // Here component 0 is a lone frame or a palette image; a 12-bit component, for example, needs
    // conversion.
    return precision != 1 && precision != 4 && precision != 8;
}

}  // namespace

// The RxIOFile wrapper lives only for this call; it wraps the stream without taking it over.
bool RxImageJAS::Decode(FILE* stream) {
    RxIOFile file(stream);
    return Decode(&file);
}

bool RxImageJAS::Encode(FILE* stream) {
    RxIOFile file(stream);
    return Encode(&file);
}

bool RxImageJAS::Decode(RxFile* file) {
    if (!file) return false;
    // Cleared first so a detail left by an earlier failure does not outlive a later successful
    // decode.
    m_detail.clear();
    return CodecFrame::Run(this, &RxImageJAS::SetLastError, [&] {
        const ComponentFormatTable& formats = ComponentFormatTable::Instance();
        if (formats.Count() == 0) throw CodecError(kCannotInitialize);
        ComponentStream stream(kFileOps, file);
        std::string detail;
        // The decode limit lets the format table refuse oversized data before it allocates it; on
        // failure the table explains why in detail.
        std::unique_ptr<ComponentImage> image = formats.Decode(stream, GetDecodeLimit(), &detail);
        if (!image) {
            m_detail = detail;
            throw CodecError(kCannotLoad);
        }
        // Checked before any storing, so StoreFrame's frame count stays within 0..64.
        if (image->NumComponents() > 64 || image->NumComponents() < 0) throw CodecError(kTooManyComponents);
        if (NeedsConversion(*image)) {
            // The converted image replaces the decoded one, and the unique_ptr releases the
            // original.
            image = image->ToSRGB8(&detail);
            if (!image) {
                m_detail = detail;
                throw CodecError(kCannotConvert);
            }
        }
        // Tested again after conversion, because conversion may change the components' sizes or
        // precision.
        if (ThreeEqualComponents(*image))
            StoreColour(*image);
        else
            StoreFrame(*image);
    });
}

void RxImageJAS::StoreColour(const ComponentImage& image) {
    const ComponentImage::Component& c0 = image.Get(0);
    // The limit is checked before Create so an oversized picture is refused without allocating.
    if (!FitsDecodeLimit(DWORD(c0.width), DWORD(c0.height), 24) ||
        !Create(DWORD(c0.width), DWORD(c0.height), 24, info.type))
        throw CodecError(CodecError::kOutOfMemory);
    std::vector<int32_t> rows[3];
    for (std::vector<int32_t>& row : rows) row.resize(size_t(c0.width));
    for (int32_t y = 0; y < c0.height; ++y) {
        ThrowIfCancelled();
        // The picture is stored bottom-up: with a height of 10, source row 0 lands in memory row
        // 9.
        BYTE* target = info.bits + size_t(c0.height - 1 - y) * info.effWidth;
        int steps[3];
        const uint8_t* direct[3];
        for (int c = 0; c < 3; ++c) direct[c] = image.Row8(c, y, &steps[c]);
        if (direct[0] && direct[1] && direct[2]) {
            // Step 3 with components one byte apart means a contiguous red-green-blue run, which
            // one swap call turns into blue-green-red.
            if (steps[0] == 3 && direct[1] == direct[0] + 1 && direct[2] == direct[0] + 2) {
                // Interleaved red, green, blue: swap into blue, green, red.
                ChannelOrder::SwapRedAndBlue(direct[0], target, size_t(c0.width));
            } else {
                for (int32_t x = 0; x < c0.width; ++x, target += 3) {
                    target[0] = direct[2][size_t(x) * size_t(steps[2])];
                    target[1] = direct[1][size_t(x) * size_t(steps[1])];
                    target[2] = direct[0][size_t(x) * size_t(steps[0])];
                }
            }
            // The direct path has filled this row, so the slower per-component read is skipped.
            continue;
        }
        // Reached when a component has no direct 8-bit row; its samples are read as 32-bit values
        // and cut to a byte each.
        for (int c = 0; c < 3; ++c) image.ReadRow(c, y, rows[c].data());
        for (int32_t x = 0; x < c0.width; ++x, target += 3) {
            target[0] = BYTE(rows[2][size_t(x)]);
            target[1] = BYTE(rows[1][size_t(x)]);
            target[2] = BYTE(rows[0][size_t(x)]);
        }
    }
}

void RxImageJAS::StoreFrame(const ComponentImage& image) {
    // Set before the range check so the caller can learn the frame count even when the chosen
    // frame is out of range.
    info.numFrames = image.NumComponents();
    if (info.frame < 0 || info.frame >= info.numFrames) throw CodecError(kWrongFrame);
    const ComponentImage::Component& component = image.Get(info.frame);
    // Depth is capped at 8: a 4-bit component gives a 4 bpp picture, and a 12-bit one gives 8.
    DWORD bpp = DWORD(component.precision < 8 ? component.precision : 8);
    if (!FitsDecodeLimit(DWORD(component.width), DWORD(component.height), bpp) ||
        !Create(DWORD(component.width), DWORD(component.height), bpp, info.type))
        throw CodecError(CodecError::kOutOfMemory);
    SetGrayPalette();
    std::vector<int32_t> row(size_t(component.width));
    for (int32_t y = 0; y < component.height; ++y) {
        ThrowIfCancelled();
        LONG targetY = component.height - 1 - y;
        image.ReadRow(info.frame, y, row.data());
        // 8-bit rows are written byte by byte; smaller depths go through SetPixelIndex, which
        // packs several indices into a byte.
        if (header.biBitCount == 8) {
            BYTE* target = info.bits + size_t(targetY) * info.effWidth;
            for (int32_t x = 0; x < component.width; ++x) target[x] = BYTE(row[size_t(x)]);
        } else {
            for (int32_t x = 0; x < component.width; ++x) SetPixelIndex(x, targetY, BYTE(row[size_t(x)]));
        }
    }
}

bool RxImageJAS::Encode(RxFile* file) {
    if (!file) return false;
    return CodecFrame::Run(this, &RxImageJAS::SetLastError, [&] {
        if (!dib) throw CodecError(CodecError::kEmptyImage);
        bool grey = IsIndexed();
        // Only palette images whose entries are grey levels can be saved as one grey component,
        // because their indices are written as grey values.
        if (grey && !IsGrayScale()) throw CodecError(kCannotSaveDepth);
        LONG width = GetWidth(), height = GetHeight();

        ComponentImage image;
        ComponentImage::Component component;
        component.width = width;
        component.height = height;
        component.precision = 8;
        std::string detail;
        // One interleaved 8-bit component block of width by height, with one channel for grey and
        // three for colour.
        if (!image.AddInterleaved(component, grey ? 1 : 3, &detail)) throw CodecError(kCannotCreate);
        if (grey) {
            image.SetColorSpace(ComponentImage::ColorSpace::Gray);
            image.SetType(0, ComponentImage::ComponentType::Gray);
        } else {
            image.SetColorSpace(ComponentImage::ColorSpace::SRGB);
            image.SetType(0, ComponentImage::ComponentType::Red);
            image.SetType(1, ComponentImage::ComponentType::Green);
            image.SetType(2, ComponentImage::ComponentType::Blue);
        }
        for (LONG j = 0; j < height; ++j) {
            const BYTE* source = info.bits + size_t(j) * info.effWidth;
            int step = 0;
            // Memory row j is written to picture row height-1-j: with a height of 100, row 0
            // becomes the bottom picture row 99.
            uint8_t* target = image.Row8(0, height - 1 - j, &step);
            if (grey) {
                // GetPixelIndex widens packed 1- or 4-bit indices to one byte per sample.
                for (LONG x = 0; x < width; ++x) target[x] = GetPixelIndex(x, j);
            } else {
                // Interleaved red, green, blue out of the image's blue, green, red.
                ChannelOrder::SwapRedAndBlue(source, target, size_t(width));
            }
        }

        const char* formatName = info.type == RXIMAGE_FORMAT_PNM ? "pnm" : "";
        char options[32];
        // The quality percentage becomes a fraction: a quality of 75 gives "rate=0.750".
        std::snprintf(options, sizeof(options), "rate=%.3f", info.jpegQuality / 100.0);
        ComponentStream stream(kFileOps, file);
        if (!ComponentFormatTable::Instance().Encode(image, stream, formatName, options, &detail))
            throw CodecError(kCannotEncode);
    });
}
