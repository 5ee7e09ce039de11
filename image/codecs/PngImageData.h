#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <zlib.h>

#include "platform/WinTypes.h"

class RxFile;

// Reads the image data of a plain PNG (not interlaced, whole bytes per
// sample) straight from the file, in place of libpng's row reader: the
// compressed chunks in large pieces, several rows per inflate call, the rows
// unfiltered where they were inflated and handed on from there. Only a clean
// stream is delivered whole; anything else is reported as unclean, so that the
// caller can decode the file again by libpng, which reports the fault.
class PngImageData {
public:
    enum class Outcome { kClean, kUnclean, kCancelled };
    // Takes row `y` (top row first), `rowBytes` unfiltered bytes.
    using RowSink = std::function<void(uint32_t y, const BYTE* row)>;

    // `file` stands just after the first image data chunk's header, whose
    // length is `firstLength`.
    PngImageData(RxFile* file, uint32_t firstLength, size_t rowBytes, unsigned pixelBytes, uint32_t height);
    ~PngImageData();
    PngImageData(const PngImageData&) = delete;
    PngImageData& operator=(const PngImageData&) = delete;

    // Delivers every row to `sink`, or stops at the first fault, or when
    // `*escape` is raised between rows.
    Outcome Read(const LONG* escape, const RowSink& sink);

private:
    bool Inflate(BYTE* out, size_t bytes);
    bool FinishStream();
    bool RefillInput();
    bool EndChunk();
    bool BeginChunk();

    RxFile* m_file;
    size_t m_rowBytes;
    unsigned m_pixelBytes;
    uint32_t m_height;
    uint32_t m_chunkLeft;  // data bytes of the current chunk not yet read
    uLong m_crc;           // of the current chunk so far
    bool m_streamEnded = false;
    bool m_zlibReady = false;
    z_stream m_zlib;
    std::vector<BYTE> m_input;
    std::vector<BYTE> m_rows;  // the previous row, then a batch of filter bytes and rows
};
