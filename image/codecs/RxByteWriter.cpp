/*
 * Buffers small writes into blocks of kBlock bytes and sends larger ones straight to the RxFile;
 * after the first failed write nothing more reaches the file, and Finish reports the failure once
 * it has drained and flushed.
 */
#include "image/codecs/RxByteWriter.h"

#include "image/RxFile.h"

RxByteWriter::RxByteWriter(RxFile* file) : file(file) { buffer.reserve(kBlock); }

void RxByteWriter::Drain() {
    if (!buffer.empty() && !failed && file->Write(buffer.data(), 1, buffer.size()) != buffer.size()) failed = true;
    buffer.clear();
}

void RxByteWriter::Write(const void* data, size_t n) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (n >= kBlock) {
        // Draining first keeps the buffered bytes ahead of the large block in the file.
        Drain();
        if (!failed && file->Write(bytes, 1, n) != n) failed = true;
        return;
    }
    buffer.insert(buffer.end(), bytes, bytes + n);
    if (buffer.size() >= kBlock) Drain();
}

bool RxByteWriter::Finish() {
    Drain();
    if (!failed && !file->Flush()) failed = true;
    return !failed;
}
