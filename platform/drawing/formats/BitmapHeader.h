#pragma once

#include <cstddef>
#include <cstdint>

// The headers of a device-independent bitmap: the 14-byte file header that
// starts a .bmp file, and the information header in the sizes writers use:
// the 12-byte core header, the OS/2 2.x header (16 or 64 bytes) and the
// Windows headers of 40, 52, 56, 108 and 124 bytes, which extend the 40-byte
// one with colour masks and colour-space fields. Reading never goes past the
// bytes it is given.
class BitmapHeader {
public:
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr size_t kCoreSize = 12;
    static constexpr size_t kLargestSize = 124;
    // Bytes of the red, green and blue masks that follow a 40-byte header
    // whose pixels are bit fields.
    static constexpr size_t kFollowingMaskBytes = 12;

    // True when `p` starts a .bmp file header ("BM"); `dataOffset` receives
    // where the pixel rows start, counted from the start of the file header.
    static bool ReadFileHeader(const uint8_t* p, size_t size, uint32_t* dataOffset);
    // The size an information header gives in its first four bytes, and
    // whether it is one of the sizes above.
    static uint32_t AnnouncedSize(const uint8_t* p);
    static bool IsKnownSize(uint32_t size);

    // Reads an information header from the `available` bytes at `p`. Returns
    // nullptr, or why the header does not describe a picture this code reads:
    // an unknown size, fewer bytes than it announces, no pixels, or a depth
    // other than 1, 4, 8, 16, 24 or 32 bits.
    const char* Read(const uint8_t* p, size_t available);
    // Takes the three masks that follow a 40-byte header (MasksFollow).
    void ReadFollowingMasks(const uint8_t* p);

    uint32_t Size() const { return m_size; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }  // always positive
    bool TopDown() const { return m_topDown; }
    uint16_t BitCount() const { return m_bitCount; }
    uint32_t Compression() const { return m_compression; }
    uint32_t ColorsUsed() const { return m_colorsUsed; }
    int32_t XPelsPerMeter() const { return m_xPelsPerMeter; }
    int32_t YPelsPerMeter() const { return m_yPelsPerMeter; }
    // Red, green, blue and alpha masks of 16- and 32-bit pixels: those the
    // header gives for bit fields, else 5-5-5 for 16 bits and 8-8-8-8 for 32.
    uint32_t Mask(int channel) const { return m_masks[channel]; }
    bool MasksFollow() const;

    // Bytes per palette entry: blue, green, red in a core header, with a
    // fourth byte after the others.
    size_t PaletteEntryBytes() const { return m_size == kCoreSize ? 3 : 4; }
    // Entries 1-, 4- and 8-bit pixels index: the count the header gives, or
    // 2^bits when it gives none or more than that; 0 above 8 bits.
    uint32_t IndexedColors() const;
    // Bytes of one stored row of uncompressed pixels, padded to four bytes.
    uint64_t RowBytes() const { return (uint64_t(m_width) * m_bitCount + 31) / 32 * 4; }

private:
    void ReadCore(const uint8_t* p);
    void ReadExtended(const uint8_t* p);
    void TakeDefaultMasks();

    uint32_t m_size = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_topDown = false;
    uint16_t m_bitCount = 0;
    uint32_t m_compression = 0;
    uint32_t m_colorsUsed = 0;
    int32_t m_xPelsPerMeter = 0;
    int32_t m_yPelsPerMeter = 0;
    uint32_t m_masks[4] = {};
    bool m_masksInHeader = false;
};
