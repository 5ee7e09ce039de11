#include "platform/drawing/formats/BitmapHeader.h"

#include <cstdint>

#include "platform/GdiDefs.h"
#include "platform/drawing/formats/LittleEndian.h"

namespace {

constexpr uint32_t kOs2ShortSize = 16;
constexpr uint32_t kOs2Size = 64;
constexpr uint32_t kWindowsSize = 40;
// Windows headers from 52 bytes on carry the red, green and blue masks at
// byte 40, from 56 bytes on the alpha mask at byte 52.
constexpr uint32_t kWithColorMasks = 52;
constexpr uint32_t kWithAlphaMask = 56;
// OS/2 numbers its Huffman and 24-bit run-length compressions 3 and 4, which
// Windows uses for bit fields and JPEG; they are moved out of the way.
constexpr uint32_t kOs2Compressions = 0x100;

}  // namespace

bool BitmapHeader::ReadFileHeader(const uint8_t* p, size_t size, uint32_t* dataOffset) {
    if (!p || size < kFileHeaderSize || p[0] != 'B' || p[1] != 'M') return false;
    *dataOffset = LittleEndian::U32(p + 10);
    return true;
}

uint32_t BitmapHeader::AnnouncedSize(const uint8_t* p) { return LittleEndian::U32(p); }

bool BitmapHeader::IsKnownSize(uint32_t size) {
    switch (size) {
        case kCoreSize:
        case kOs2ShortSize:
        case kWindowsSize:
        case kWithColorMasks:
        case kWithAlphaMask:
        case kOs2Size:
        case 108:
        case kLargestSize: return true;
        default: return false;
    }
}

const char* BitmapHeader::Read(const uint8_t* p, size_t available) {
    *this = BitmapHeader();
    if (!p || available < 4) return "bitmap header missing";
    m_size = AnnouncedSize(p);
    if (!IsKnownSize(m_size)) return "unknown bitmap header";
    if (available < m_size) return "truncated bitmap header";
    if (m_size == kCoreSize)
        ReadCore(p);
    else
        ReadExtended(p);
    // The most negative height has no positive counterpart.
    if (m_width <= 0 || m_height == 0 || m_height == INT32_MIN) return "bitmap has no pixels";
    if (m_height < 0) {
        m_topDown = true;
        m_height = -m_height;
    }
    switch (m_bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return "unsupported bits per pixel";
    }
    TakeDefaultMasks();
    return nullptr;
}

// Width and height are unsigned 16-bit numbers here; the rest is implied.
void BitmapHeader::ReadCore(const uint8_t* p) {
    m_width = LittleEndian::U16(p + 4);
    m_height = LittleEndian::U16(p + 6);
    m_bitCount = LittleEndian::U16(p + 10);
    m_compression = BI_RGB;
}

// The fields of the 40-byte header, which every longer header starts with.
// The short OS/2 header stops after the bit count: the rest is zero.
void BitmapHeader::ReadExtended(const uint8_t* p) {
    m_width = LittleEndian::I32(p + 4);
    m_height = LittleEndian::I32(p + 8);
    m_bitCount = LittleEndian::U16(p + 14);
    if (m_size == kOs2ShortSize) return;
    m_compression = LittleEndian::U32(p + 16);
    m_xPelsPerMeter = LittleEndian::I32(p + 24);
    m_yPelsPerMeter = LittleEndian::I32(p + 28);
    m_colorsUsed = LittleEndian::U32(p + 32);
    if (m_size == kOs2Size) {
        // It holds other fields where Windows keeps the masks.
        if (m_compression >= BI_BITFIELDS) m_compression += kOs2Compressions;
        return;
    }
    if (m_size < kWithColorMasks) return;
    m_masksInHeader = true;
    for (int i = 0; i < 3; ++i) m_masks[i] = LittleEndian::U32(p + 40 + 4 * i);
    if (m_size >= kWithAlphaMask) m_masks[3] = LittleEndian::U32(p + 52);
}

void BitmapHeader::TakeDefaultMasks() {
    if (m_compression == BI_BITFIELDS && m_masksInHeader) return;
    if (m_bitCount == 16) {
        m_masks[0] = 0x7C00;
        m_masks[1] = 0x03E0;
        m_masks[2] = 0x001F;
        m_masks[3] = 0;
    } else if (m_bitCount == 32) {
        m_masks[0] = 0x00FF0000;
        m_masks[1] = 0x0000FF00;
        m_masks[2] = 0x000000FF;
        m_masks[3] = 0xFF000000;
    }
}

bool BitmapHeader::MasksFollow() const { return m_compression == BI_BITFIELDS && !m_masksInHeader; }

void BitmapHeader::ReadFollowingMasks(const uint8_t* p) {
    for (int i = 0; i < 3; ++i) m_masks[i] = LittleEndian::U32(p + 4 * i);
    m_masks[3] = 0;
}

uint32_t BitmapHeader::IndexedColors() const {
    if (m_bitCount > 8) return 0;
    const uint32_t full = 1u << m_bitCount;
    return m_colorsUsed == 0 || m_colorsUsed > full ? full : m_colorsUsed;
}
