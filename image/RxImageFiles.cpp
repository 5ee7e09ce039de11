/*
 * Loads, saves, decodes and encodes pictures by dispatching to codecs listed in RxImageCodecTable.
 * Load tries the requested format and falls back to recognising the format by content; Save
 * encodes into a memory block before it touches the file. Decoding either tries each table entry
 * in turn from the same stream position or uses the single entry for the type. A codec that
 * succeeds hands its picture to this object through Transfer. Encoding creates a codec of the
 * requested type, points it at this picture with Ghost and lets the entry's encode function write;
 * failures are reported through SetLastError.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "image/RxIOFile.h"
#include "image/RxImage.h"
#include "image/RxImageCodecTable.h"
#include "image/RxMemFile.h"
#include "platform/TextHelper.h"

namespace {

// unique_ptr calls this only for a non-null handle, so a failed open is never closed.
struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};
typedef std::unique_ptr<FILE, CloseFile> FileHandle;

// A null name gives an empty handle instead of calling fopen.
FileHandle OpenFile(const char* name, const char* mode) { return FileHandle(name ? std::fopen(name, mode) : nullptr); }

// Wide names go to the file system in the locale's multibyte encoding.
FileHandle OpenFile(const wchar_t* name, const char* mode) {
    std::string narrow;
    // A name that cannot be converted gives an empty handle.
    return TextHelper::NarrowName(name, &narrow) ? OpenFile(narrow.c_str(), mode) : FileHandle();
}

struct FreeBlock {
    void operator()(BYTE* block) const { std::free(block); }
};

// The codec object of the dispatch, released on every path.
struct CodecDeleter {
    void operator()(RxImage* codec) const { delete codec; }
};
typedef std::unique_ptr<RxImage, CodecDeleter> CodecHandle;

}  // namespace

// A type within the table's range is tried first. On failure, or for any other type, the file is
// reopened and decoded with type 0, which recognises the format by content.
template <class Name>
static bool LoadFrom(RxImage& image, Name fileName, DWORD type, char* lastError, size_t errorSize) {
    if (type >= 1 && type < RXIMAGE_FORMAT_COUNT) {
        // This handle closes when the block ends, before the file is reopened for the fallback.
        FileHandle file = OpenFile(fileName, "rb");
        if (!file) return false;
        if (image.Decode(file.get(), type)) return true;
    }
    // Holds the error as it stands before the fallback, such as the message from the requested
    // codec. It is restored when the fallback also fails and a type was asked for.
    std::string kept(lastError);
    FileHandle file = OpenFile(fileName, "rb");
    if (!file) return false;
    bool decoded = image.Decode(file.get(), 0);
    if (!decoded && type != 0) {
        // The copy stops one short of the buffer and is then terminated; errorSize must be at
        // least 1.
        std::strncpy(lastError, kept.c_str(), errorSize - 1);
        lastError[errorSize - 1] = '\0';
    }
    return decoded;
}

bool RxImage::Load(const char* fileName, DWORD type) {
    return LoadFrom(*this, fileName, type, info.lastError, sizeof(info.lastError));
}

bool RxImage::Load(const wchar_t* fileName, DWORD type) {
    return LoadFrom(*this, fileName, type, info.lastError, sizeof(info.lastError));
}

// The picture is encoded in memory before the file is opened: a picture the
// format cannot hold leaves an existing file as it was instead of emptying it.
// A file this save created and could not write completely is removed rather
// than left cut short; an existing one (perhaps a device) is never removed.
template <class Name>
static bool SaveTo(RxImage& image, Name fileName, DWORD type) {
    // Encode into a block requires a null buffer on entry.
    BYTE* encoded = nullptr;
    LONG size = 0;
    if (!image.Encode(encoded, size, type)) return false;
    // The encoded block is released with free on every return below.
    std::unique_ptr<BYTE, FreeBlock> owned(encoded);
    std::string path;
    if (!TextHelper::NarrowName(fileName, &path)) return false;
    struct stat status;
    // Checked before fopen with "wb", which would create the file and make it look as if it had
    // existed.
    const bool existed = ::stat(path.c_str(), &status) == 0;
    FileHandle file = OpenFile(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(encoded, 1, size_t(size), file.get()) == size_t(size);
    // release hands the stream to fclose here so its result can be checked, since buffered data is
    // only written at close.
    if (std::fclose(file.release()) != 0) written = false;
    if (!written && !existed) std::remove(path.c_str());
    return written;
}

bool RxImage::Save(const char* fileName, DWORD type) { return SaveTo(*this, fileName, type); }

bool RxImage::Save(const wchar_t* fileName, DWORD type) { return SaveTo(*this, fileName, type); }

bool RxImage::Decode(FILE* stream, DWORD type) {
    RxIOFile file(stream);
    return Decode(&file, type);
}

bool RxImage::Decode(BYTE* buffer, DWORD size, DWORD type) {
    RxMemFile file(buffer, size);
    return Decode(&file, type);
}

// RXIMAGE_FORMAT_UNKNOWN means the format is recognised by content. Other types must be in range
// and have a table entry.
bool RxImage::Decode(RxFile* file, DWORD type) {
    if (!file) return false;
    if (type == RXIMAGE_FORMAT_UNKNOWN) return DecodeByContent(file);
    if (type < RXIMAGE_FORMAT_COUNT && RxImageCodecTable::Find(type)) return DecodeWith(file, type);
    SetLastError("Decode: Unknown or wrong format");
    return false;
}

bool RxImage::DecodeByContent(RxFile* file) {
    // Each failed codec seeks back here, so every codec reads from the same start.
    int32_t start = file->Tell();
    for (size_t i = 0; i < RxImageCodecTable::Count(); ++i) {
        const RxImageCodecTable::Entry& entry = RxImageCodecTable::At(i);
        // The component codec recognises its formats by content itself.
        DWORD codecType = entry.type == RXIMAGE_FORMAT_PNM ? RXIMAGE_FORMAT_UNKNOWN : entry.type;
        // A codec of each entry's type is created, released when the iteration ends.
        CodecHandle codec(entry.create(codecType));
        if (!codec) {
            SetLastError("Can't allocate memory");
            return false;
        }
        // The escape setting is always passed on; the requested frame is passed only to entries
        // that take one.
        codec->info.escape = info.escape;
        if (entry.takesFrame) codec->info.frame = info.frame;
        if (entry.decode(codec.get(), file)) {
            // The decoded picture moves from the codec into this object.
            Transfer(*codec);
            return true;
        }
        file->Seek(start, SEEK_SET);
    }
    // The message from the last failing codec is replaced by this general one.
    SetLastError("Decode: Unknown or wrong format");
    return false;
}

bool RxImage::DecodeWith(RxFile* file, DWORD type) {
    // Decode calls this only after Find has succeeded for this type, so entry is not null.
    const RxImageCodecTable::Entry* entry = RxImageCodecTable::Find(type);
    CodecHandle codec(entry->create(type));
    if (!codec) {
        SetLastError("Can't allocate memory");
        return false;
    }
    codec->info.escape = info.escape;
    if (entry->takesFrame) codec->info.frame = info.frame;
    if (entry->decode(codec.get(), file)) {
        Transfer(*codec);
        return true;
    }
    // On failure the codec's own message and, for multi-frame formats, its frame count are passed
    // back.
    SetLastError(codec->info.lastError);
    if (entry->takesFrame) info.numFrames = codec->info.numFrames;
    return false;
}

bool RxImage::Encode(FILE* stream, DWORD type) {
    RxIOFile file(stream);
    return Encode(&file, type);
}

bool RxImage::Encode(RxFile* file, DWORD type) {
    const RxImageCodecTable::Entry* entry =
        (type >= 1 && type < RXIMAGE_FORMAT_COUNT) ? RxImageCodecTable::Find(type) : nullptr;
    if (!entry) {
        SetLastError("Encode: Unknown format");
        return false;
    }
    CodecHandle codec(entry->create(type));
    if (!codec) {
        SetLastError("Can't allocate memory");
        return false;
    }
    // The codec is pointed at this picture before the entry's encode function runs.
    codec->Ghost(this);
    // The codec writes the format that was asked for, whatever this
    // picture was read from.
    codec->info.type = type;
    if (entry->encode(codec.get(), file)) return true;
    SetLastError(codec->info.lastError);
    return false;
}

bool RxImage::Encode(FILE* stream, RxImage** images, int count, DWORD type) {
    RxIOFile file(stream);
    return Encode(&file, images, count, type);
}

bool RxImage::Encode(RxFile* file, RxImage** images, int count, DWORD type) {
    const RxImageCodecTable::Entry* entry = nullptr;
    // Only TIF and GIF are considered, and their entry must provide a multi-page encoder.
    if (type == RXIMAGE_FORMAT_TIF || type == RXIMAGE_FORMAT_GIF) entry = RxImageCodecTable::Find(type);
    if (!entry || !entry->encodePages) {
        SetLastError("Multipage Encode, Unsupported operation for this format");
        return false;
    }
    CodecHandle codec(entry->create(type));
    if (!codec) {
        SetLastError("Can't allocate memory");
        return false;
    }
    codec->Ghost(this);
    if (entry->encodePages(codec.get(), file, images, count)) return true;
    SetLastError(codec->info.lastError);
    return false;
}

// On success the buffer comes from GetBuffer, which leaves freeing it to the caller, as SaveTo
// does with free.
bool RxImage::Encode(BYTE*& buffer, LONG& size, DWORD type) {
    if (buffer) return false;
    RxMemFile file;
    if (!file.Open()) {
        SetLastError("Can't allocate memory");
        return false;
    }
    // On failure the memory file's destructor frees its block and buffer stays null.
    if (!Encode(&file, type)) return false;
    size = file.Size();
    buffer = file.GetBuffer();
    return true;
}
