#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tiffio.h>

class RxFile;

// A libtiff handle over an RxFile, with the library's messages kept here
// instead of printed. Offsets inside the TIFF count from the file position at
// opening, so a TIFF stream may start anywhere in the file. The file stays
// the caller's: closing the handle does not close it.
//
// While writing, libtiff reads back the directory it wrote last, to link the
// next one to it. The small writes (directories, links, the header) are
// remembered and such reads answered from them, so that pages can be written
// one by one to a file opened for writing only.
class TiffFileClient {
public:
    TiffFileClient() = default;
    ~TiffFileClient();
    TiffFileClient(const TiffFileClient&) = delete;
    TiffFileClient& operator=(const TiffFileClient&) = delete;

    // mode as for TIFFClientOpen ("r", "w", "a"); false when the library
    // refuses the file.
    bool Open(RxFile* file, const char* mode, uint64_t maxAllocation);
    // Writes any pending directory and releases the handle.
    void Close();
    // Releases the handle without reading or writing the file any more: for
    // a file whose owner may have released it.
    void Release();

    TIFF* Handle() const { return m_tif; }
    // The TIFF's bytes [offset, offset + length) where they lie, for a file
    // in memory that libtiff reads where it lies; nullptr for other files and
    // for a range past the end.
    const uint8_t* MappedBytes(uint64_t offset, uint64_t length) const;
    // The bytes of the TIFF, from its start to the end of the file.
    uint64_t Size() const;
    // The stored bytes of strip `strip`: where they lie for a file in memory,
    // else read into `buffer`, bounded by the file's size and the largest
    // allocation allowed at opening. nullptr where libtiff must read the
    // strip itself: an empty one, one reaching past the end, a failed read.
    const uint8_t* StoredStrip(uint32_t strip, std::vector<uint8_t>& buffer, size_t* size) const;
    const std::string& LastError() const { return m_lastError; }

private:
    static tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size);
    static tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size);
    static toff_t SeekProc(thandle_t handle, toff_t offset, int whence);
    static int CloseProc(thandle_t handle);
    static toff_t SizeProc(thandle_t handle);
    static int MapProc(thandle_t handle, void** base, toff_t* size);
    static void UnmapProc(thandle_t handle, void* base, toff_t size);
    static int KeepError(TIFF* tif, void* user, const char* module, const char* format, va_list args);
    static int IgnoreWarning(TIFF* tif, void* user, const char* module, const char* format, va_list args);

    // The TIFF's bytes, when the file is a block in memory.
    bool InMemory(const uint8_t** bytes, uint64_t* length) const;
    // The position inside the TIFF, or -1 when the file cannot tell it.
    int64_t Position() const;
    void Remember(int64_t at, const uint8_t* bytes, size_t size);
    // Copies [at, at + size) from the remembered writes; false unless one of
    // them holds all of it.
    bool Recall(int64_t at, uint8_t* buffer, size_t size) const;

    RxFile* m_file = nullptr;
    int32_t m_base = 0;
    uint64_t m_maxAllocation = 0;  // 0: no bound
    // The file's block as libtiff maps it, taken once rather than per strip.
    const uint8_t* m_mapped = nullptr;
    uint64_t m_mappedLength = 0;
    TIFF* m_tif = nullptr;
    std::string m_lastError;
    std::map<int64_t, std::vector<uint8_t>> m_written;  // small writes by their position
};
