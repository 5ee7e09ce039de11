#pragma once

#include <cstdio>

#include <jpeglib.h>

class RxFile;

// The JPEG library's source manager over an RxFile: reads blocks of 64 KiB;
// data that ends before the end-of-image marker gets one supplied (with a
// warning), so a truncated file still yields its rows.
struct JpegFileSource {
    // The library takes its quick entropy-decoding path only while a few KiB
    // of the file lie ahead in the block; with blocks of 4 KiB most of the
    // file went through the slow one (2.4 % more instructions per decode).
    static constexpr size_t kBlockSize = 64 * 1024;

    jpeg_source_mgr manager;  // first, so the library's pointer is ours too
    RxFile* file;
    bool atStart;  // nothing read yet: an empty read means an empty input
    bool atEnd;    // the file ran out and an end-of-image marker stands in
    JOCTET block[kBlockSize];

    void Attach(j_decompress_ptr cinfo, RxFile* source);
};
