/*
 * Connects libtiff to an RxFile through static callbacks passed to TIFFClientOpenExt, each finding
 * the client again through the handle. Every offset libtiff sees counts from m_base, the file
 * position at Open: SeekProc adds it, while Position, SeekProc's result and Size subtract it.
 * WriteProc keeps small writes in m_written so that ReadProc can answer later reads of them from
 * memory. MapProc hands libtiff an RxMemFile's block directly and caches it in m_mapped, which
 * MappedBytes and StoredStrip then use. Open must come before everything else; the handle ends
 * with either Close or Release.
 */
#include "image/codecs/TiffFileClient.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "image/RxFile.h"
#include "image/RxMemFile.h"

namespace {

// Directories, links and the header are far smaller; pixel strips mostly
// larger, and never read back.
constexpr size_t kLargestRemembered = 1024;

// The handle is the `this` that Open passes to TIFFClientOpenExt.
TiffFileClient* ClientOf(thandle_t handle) { return static_cast<TiffFileClient*>(handle); }

// The block of a memory file, read where it lies. The installed RxMemFile.h
// has no getter for it (and stays as programs were built against it); a
// class derived from RxMemFile may name its protected member.
class MemoryBlock : public RxMemFile {
public:
    // Naming the protected member through the derived class passes the access check, and the
    // resulting member pointer then applies to any RxMemFile.
    static const unsigned char* Of(const RxMemFile& file) { return file.*(&MemoryBlock::buffer); }
};

}  // namespace

TiffFileClient::~TiffFileClient() { Close(); }

bool TiffFileClient::Open(RxFile* file, const char* mode, uint64_t maxAllocation) {
    // Closes any earlier handle first, so reopening a client does not leak it.
    Close();
    m_file = file;
    m_base = file->Tell();
    m_maxAllocation = maxAllocation;
    m_mapped = nullptr;
    // A file that cannot tell its position is taken to hold the TIFF from byte 0.
    if (m_base < 0) m_base = 0;
    m_written.clear();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &KeepError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &IgnoreWarning, this);
    // With 0, libtiff's own allocation limit stays in force.
    if (maxAllocation) TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxAllocation));
    m_tif = TIFFClientOpenExt("RxFile", mode, this, &ReadProc, &WriteProc, &SeekProc, &CloseProc, &SizeProc, &MapProc,
                              &UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return m_tif != nullptr;
}

void TiffFileClient::Close() {
    if (m_tif) TIFFClose(m_tif);
    m_tif = nullptr;
    m_mapped = nullptr;
}

// libtiff's cleanup flushes what a page left unwritten: with the file
// forgotten first, whatever it tries to read or write goes nowhere.
void TiffFileClient::Release() {
    m_file = nullptr;
    if (m_tif) TIFFCleanup(m_tif);
    m_tif = nullptr;
}

int64_t TiffFileClient::Position() const {
    const int32_t position = m_file->Tell();
    return position < 0 ? -1 : int64_t(position) - m_base;
}

void TiffFileClient::Remember(int64_t at, const uint8_t* bytes, size_t size) {
    // Writes over remembered bytes change them.
    const int64_t end = at + int64_t(size);
    // Patches every remembered range that overlaps the write. For example, with 10 bytes kept at
    // 100 and 4 written at 108, from is 108 and to is 110, so kept[8..10) is overwritten.
    for (auto& [start, kept] : m_written) {
        const int64_t from = std::max(start, at), to = std::min(start + int64_t(kept.size()), end);
        if (from < to) std::memcpy(kept.data() + (from - start), bytes + (from - at), size_t(to - from));
    }
    // A write at the same position replaces the earlier entry whole. Writes over 1024 bytes only
    // patch overlapping entries and are not kept themselves.
    if (size <= kLargestRemembered) m_written[at].assign(bytes, bytes + size);
}

bool TiffFileClient::Recall(int64_t at, uint8_t* buffer, size_t size) const {
    // Walks back from the nearest entry starting at or before `at`. For example, a read of 4 bytes
    // at 104 is served from 10 bytes kept at 100 (110 >= 108), copying kept[4..8).
    auto it = m_written.upper_bound(at);
    while (it != m_written.begin()) {
        --it;
        const int64_t start = it->first;
        const std::vector<uint8_t>& kept = it->second;
        if (start + int64_t(kept.size()) >= at + int64_t(size)) {
            std::memcpy(buffer, kept.data() + (at - start), size);
            return true;
        }
    }
    return false;
}

tmsize_t TiffFileClient::ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    TiffFileClient* client = ClientOf(handle);
    if (size <= 0 || !client->m_file) return 0;
    // When nothing has been written, as when only reading, reads go straight to the file.
    if (!client->m_written.empty()) {
        const int64_t at = client->Position();
        if (at >= 0 && client->Recall(at, static_cast<uint8_t*>(buffer), size_t(size)) &&
            client->m_file->Seek(int32_t(size), SEEK_CUR))
            return size;
    }
    return tmsize_t(client->m_file->Read(buffer, 1, size_t(size)));
}

tmsize_t TiffFileClient::WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    TiffFileClient* client = ClientOf(handle);
    if (size <= 0 || !client->m_file) return 0;
    const int64_t at = client->Position();
    const tmsize_t written = tmsize_t(client->m_file->Write(buffer, 1, size_t(size)));
    // Only writes that went through in full, at a known position, are remembered.
    if (at >= 0 && written == size) client->Remember(at, static_cast<const uint8_t*>(buffer), size_t(size));
    return written;
}

toff_t TiffFileClient::SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffFileClient* client = ClientOf(handle);
    RxFile* file = client->m_file;
    if (!file) return toff_t(-1);
    int64_t target = int64_t(offset);
    if (whence == SEEK_SET) target += client->m_base;
    // The file's offsets are 32-bit: anything further is out of reach.
    if (offset > toff_t(INT32_MAX) || target > INT32_MAX || target < INT32_MIN) return toff_t(-1);
    if (!file->Seek(int32_t(target), whence)) return toff_t(-1);
    int32_t position = file->Tell();
    // Positions before the TIFF's start are refused.
    if (position < client->m_base) return toff_t(-1);
    return toff_t(position - client->m_base);
}

int TiffFileClient::CloseProc(thandle_t) { return 0; }

toff_t TiffFileClient::SizeProc(thandle_t handle) { return ClientOf(handle)->Size(); }

uint64_t TiffFileClient::Size() const {
    if (!m_file) return 0;
    const int32_t size = m_file->Size();
    // For example, a 1000-byte file with m_base 200 gives 800, and a file no longer than m_base
    // gives 0.
    return size > m_base ? uint64_t(size - m_base) : 0;
}

// A file in memory is read where it lies: libtiff then decodes strips from
// it instead of copying each into a buffer of its own first. Other files are
// read through ReadProc.
int TiffFileClient::MapProc(thandle_t handle, void** base, toff_t* size) {
    TiffFileClient* client = ClientOf(handle);
    // Returning 0 tells libtiff the file is not mapped, so it reads through ReadProc.
    if (!client->InMemory(&client->m_mapped, &client->m_mappedLength)) return 0;
    *base = const_cast<uint8_t*>(client->m_mapped);
    *size = toff_t(client->m_mappedLength);
    return 1;
}

bool TiffFileClient::InMemory(const uint8_t** bytes, uint64_t* length) const {
    RxMemFile* memory = dynamic_cast<RxMemFile*>(m_file);
    const unsigned char* block = memory ? MemoryBlock::Of(*memory) : nullptr;
    if (!block) return false;
    const int32_t size = memory->Size();
    if (size <= m_base) return false;
    *bytes = block + m_base;
    *length = uint64_t(size - m_base);
    return true;
}

const uint8_t* TiffFileClient::MappedBytes(uint64_t offset, uint64_t length) const {
    // Compares length with the bytes left after offset, rather than adding offset + length, so the
    // check cannot overflow.
    if (!m_mapped || offset > m_mappedLength || length > m_mappedLength - offset) return nullptr;
    return m_mapped + offset;
}

const uint8_t* TiffFileClient::StoredStrip(uint32_t strip, std::vector<uint8_t>& buffer, size_t* size) const {
    const uint64_t offset = TIFFGetStrileOffset(m_tif, strip), length = TIFFGetStrileByteCount(m_tif, strip);
    const uint64_t fileSize = Size();
    // The same overflow-free bound as in MappedBytes.
    if (length == 0 || offset > fileSize || length > fileSize - offset || (m_maxAllocation && length > m_maxAllocation))
        return nullptr;
    *size = size_t(length);
    if (const uint8_t* mapped = MappedBytes(offset, length)) return mapped;
    // The buffer only grows, so it is reused across strips.
    if (buffer.size() < length) buffer.resize(size_t(length));
    if (TIFFReadRawStrip(m_tif, strip, buffer.data(), tmsize_t(length)) != tmsize_t(length)) return nullptr;
    return buffer.data();
}

void TiffFileClient::UnmapProc(thandle_t, void*, toff_t) {}

int TiffFileClient::KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[512];
    // Messages longer than 511 characters are cut short.
    std::vsnprintf(text, sizeof(text), format, args);
    TiffFileClient* client = static_cast<TiffFileClient*>(user);
    client->m_lastError = module ? std::string(module) + ": " + text : std::string(text);
    // A nonzero return tells libtiff the message has been handled, so the library's default
    // handler does not print it.
    return 1;
}

int TiffFileClient::IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
