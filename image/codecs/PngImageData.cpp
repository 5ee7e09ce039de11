#include "image/codecs/PngImageData.h"

#include <algorithm>
#include <cstring>

#include "image/RxFile.h"
#include "image/codecs/PngRowFilter.h"

namespace {

// The compressed data is read in pieces of this size: few calls into the
// file, and a buffer that stays in the processor's cache.
constexpr size_t kPieceBytes = 64 * 1024;
// Rows are inflated in batches of about this many bytes: few inflate calls,
// and a batch that stays in the cache until it has been stored.
constexpr size_t kBatchBytes = 32 * 1024;
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr BYTE kImageDataType[4] = {'I', 'D', 'A', 'T'};

uint32_t BigEndian32(const BYTE* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

uLong TypeCrc() { return crc32(crc32(0, Z_NULL, 0), kImageDataType, sizeof(kImageDataType)); }

}  // namespace

PngImageData::PngImageData(RxFile* file, uint32_t firstLength, size_t rowBytes, unsigned pixelBytes, uint32_t height)
    : m_file(file),
      m_rowBytes(rowBytes),
      m_pixelBytes(pixelBytes),
      m_height(height),
      m_chunkLeft(firstLength),
      m_crc(TypeCrc()) {
    std::memset(&m_zlib, 0, sizeof(m_zlib));
}

PngImageData::~PngImageData() {
    if (m_zlibReady) inflateEnd(&m_zlib);
}

PngImageData::Outcome PngImageData::Read(const LONG* escape, const RowSink& sink) {
    if (m_chunkLeft > kLargestChunk || m_rowBytes == 0 || m_rowBytes > kLargestChunk) return Outcome::kUnclean;
    // zlib checks the stream's header and its Adler-32 checksum.
    if (inflateInit(&m_zlib) != Z_OK) return Outcome::kUnclean;
    m_zlibReady = true;
    const size_t stride = m_rowBytes + 1;  // filter byte and row
    const size_t batch = std::min<size_t>(std::max<size_t>(kBatchBytes / stride, 1), m_height);
    m_input.resize(kPieceBytes);
    // The row above the first row of a batch, then the batch.
    m_rows.assign(m_rowBytes + batch * stride, 0);
    BYTE* const previous = m_rows.data();
    BYTE* const first = previous + m_rowBytes;
    for (uint32_t y = 0; y < m_height;) {
        const size_t count = std::min<size_t>(batch, m_height - y);
        if (!Inflate(first, count * stride)) return Outcome::kUnclean;
        const BYTE* above = previous;
        for (size_t k = 0; k < count; ++k, ++y) {
            if (*escape) return Outcome::kCancelled;
            BYTE* line = first + k * stride;
            if (line[0] >= PngRowFilter::kFilterTypes) return Outcome::kUnclean;
            PngRowFilter::Unfilter(line[0], line + 1, above, m_rowBytes, m_pixelBytes);
            sink(y, line + 1);
            above = line + 1;
        }
        std::memcpy(previous, above, m_rowBytes);
    }
    return FinishStream() ? Outcome::kClean : Outcome::kUnclean;
}

// Fills `out` with exactly `bytes` inflated bytes.
bool PngImageData::Inflate(BYTE* out, size_t bytes) {
    m_zlib.next_out = out;
    m_zlib.avail_out = uInt(bytes);
    while (m_zlib.avail_out > 0) {
        if (m_streamEnded) return false;  // fewer bytes than the rows need
        if (m_zlib.avail_in == 0 && !RefillInput()) return false;
        const int result = inflate(&m_zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            m_streamEnded = true;
        else if (result != Z_OK)
            return false;
    }
    return true;
}

// Every row is in: the stream must end now, at the end of a chunk's data,
// with nothing more to inflate.
bool PngImageData::FinishStream() {
    while (!m_streamEnded) {
        if (m_zlib.avail_in == 0 && !RefillInput()) return false;
        BYTE extra;
        m_zlib.next_out = &extra;
        m_zlib.avail_out = 1;
        const int result = inflate(&m_zlib, Z_NO_FLUSH);
        if (m_zlib.avail_out == 0) return false;  // more bytes than the rows need
        if (result == Z_STREAM_END)
            m_streamEnded = true;
        else if (result != Z_OK)
            return false;
    }
    return m_zlib.avail_in == 0 && m_chunkLeft == 0 && EndChunk();
}

// The next piece of compressed data, from the current chunk or the
// image data chunks that follow it.
bool PngImageData::RefillInput() {
    while (m_chunkLeft == 0)
        if (!EndChunk() || !BeginChunk()) return false;
    const size_t piece = std::min<size_t>(kPieceBytes, m_chunkLeft);
    if (m_file->Read(m_input.data(), 1, piece) != piece) return false;
    m_crc = crc32(m_crc, m_input.data(), uInt(piece));
    m_chunkLeft -= uint32_t(piece);
    m_zlib.next_in = m_input.data();
    m_zlib.avail_in = uInt(piece);
    return true;
}

// Reads the current chunk's checksum and checks it.
bool PngImageData::EndChunk() {
    BYTE stored[4];
    return m_file->Read(stored, 1, sizeof(stored)) == sizeof(stored) && BigEndian32(stored) == m_crc;
}

// Reads the next chunk's header, which must be another image data chunk.
bool PngImageData::BeginChunk() {
    BYTE header[8];
    if (m_file->Read(header, 1, sizeof(header)) != sizeof(header)) return false;
    const uint32_t length = BigEndian32(header);
    if (length > kLargestChunk || std::memcmp(header + 4, kImageDataType, 4) != 0) return false;
    m_chunkLeft = length;
    m_crc = TypeCrc();
    return true;
}
