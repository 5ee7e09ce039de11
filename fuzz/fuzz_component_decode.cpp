// Any bytes through the component layer's format table (PNM, JPEG 2000),
// then the sRGB conversion and the PNM writer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "image/codecs/component/ComponentFormatTable.h"
#include "image/codecs/component/ComponentImage.h"
#include "image/codecs/component/ComponentStream.h"

namespace {

// Reads the fuzz input in place; Seek may leave position past size, which Read then treats as end
// of input.
struct Memory {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t Read(void* handle, void* buffer, size_t count) {
    Memory* m = static_cast<Memory*>(handle);
    // Past the end n is zero, so nothing is copied; with size 10, position 8 and count 5 it gives
    // 2.
    size_t n = m->position < m->size ? std::min(count, m->size - m->position) : 0;
    std::memcpy(buffer, m->data + m->position, n);
    m->position += n;
    return n;
}

// The write side keeps nothing but reports every byte as written, so the encoder runs to
// completion.
size_t Discard(void*, const void*, size_t count) { return count; }

bool Seek(void* handle, int64_t offset, int origin) {
    Memory* m = static_cast<Memory*>(handle);
    // Origin 0 counts from the start, 1 from the position, any other value from the end; seeking
    // past the end is allowed.
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m->position) : int64_t(m->size);
    if (base + offset < 0) return false;
    m->position = size_t(base + offset);
    return true;
}

int64_t Tell(void* handle) { return int64_t(static_cast<Memory*>(handle)->position); }

bool Close(void*) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ComponentStreamOps ops = {&Read, &Discard, &Seek, &Tell, &Close};
    Memory memory{data, size, 0};
    ComponentStream stream(ops, &memory);
    std::string error;
    std::unique_ptr<ComponentImage> image = ComponentFormatTable::Instance().Decode(stream, 64u << 20, &error);
    if (!image) return 0;
    // When conversion fails, the decoded image itself is encoded instead.
    std::unique_ptr<ComponentImage> rgb = image->ToSRGB8(&error);
    Memory sink{nullptr, 0, 0};
    ComponentStream out(ops, &sink);
    ComponentFormatTable::Instance().Encode(rgb ? *rgb : *image, out, "pnm", "", &error);
    return 0;
}
