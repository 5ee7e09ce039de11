/*
 * Decodes a whole .bmp file. The 14-byte file header is checked for its signature. The information
 * header, masks and palette behind it go to DibReader::ReadInfo. The pixel rows are then handed to
 * DibReader::DecodePixels from the offset chosen here.
 */
#include "platform/drawing/formats/BmpDecoder.h"

#include "platform/drawing/formats/BitmapHeader.h"
#include "platform/drawing/formats/DibReader.h"

namespace {

constexpr size_t kFileHeaderSize = BitmapHeader::kFileHeaderSize;

}  // namespace

bool BmpDecoder::Decode(const void* data, size_t size, Surface* out, std::string* error) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t dataOffset = 0;
    if (!BitmapHeader::ReadFileHeader(p, size, &dataOffset)) {
        if (error) *error = "not a BMP file";
        return false;
    }
    const uint8_t* dib = p + kFileHeaderSize;
    // ReadFileHeader refuses any size under 14, so this subtraction cannot wrap.
    const size_t dibSize = size - kFileHeaderSize;
    DibReader::Info info;
    if (!DibReader::ReadInfo(dib, dibSize, &info, error)) return false;
    // The pixel offset of the file header wins when it is plausible; some
    // writers leave gaps after the palette.
    size_t pixelOffset = dataOffset;
    // Example: a 40-byte header with 256 four-byte palette entries gives headerSize 1064, so an
    // offset below 1078, or at or past the file's end, falls back to the bytes right after the
    // palette.
    if (pixelOffset < kFileHeaderSize + info.headerSize || pixelOffset >= size)
        pixelOffset = kFileHeaderSize + info.headerSize;
    if (pixelOffset > size) {
        if (error) *error = "truncated BMP file";
        return false;
    }
    return DibReader::DecodePixels(info, p + pixelOffset, size - pixelOffset, out, error);
}
