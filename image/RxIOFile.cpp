/*
 * Wraps a C stdio FILE so the RxFile interface can read, write, seek and measure it. Every call on
 * an object without a stream returns a fixed fallback instead of touching stdio. closeOnRelease
 * records whether this object opened the stream itself and so must fclose it; streams passed in
 * and copies only borrow theirs.
 */
#include "image/RxIOFile.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/TextHelper.h"

// A stream passed in is borrowed and never closed here; only an object built without one can Open
// and own a stream.
RxIOFile::RxIOFile(FILE* stream) : fp(stream), closeOnRelease(stream == nullptr) {}

RxIOFile::~RxIOFile() { Close(); }

// The copy shares the same FILE but never closes it.
RxIOFile::RxIOFile(const RxIOFile& other) : RxFile(other), fp(other.fp), closeOnRelease(false) {}

RxIOFile& RxIOFile::operator=(const RxIOFile& other) {
    if (this == &other) return *this;
    Close();
    fp = other.fp;
    closeOnRelease = false;
    return *this;
}

bool RxIOFile::Open(const char* fileName, const char* mode) {
    // Refuses while any stream is held, so reopening cannot drop an owned stream.
    if (fp || !fileName || !mode) return false;
    fp = std::fopen(fileName, mode);
    if (!fp) return false;
    closeOnRelease = true;
    return true;
}

// Wide names are converted to the multibyte encoding of the locale (UTF-8 on
// this platform) before opening.
bool RxIOFile::Open(const wchar_t* fileName, const wchar_t* mode) {
    std::string name, narrowMode;
    if (!TextHelper::NarrowName(fileName, &name) || !TextHelper::NarrowName(mode, &narrowMode)) return false;
    return Open(name.c_str(), narrowMode.c_str());
}

bool RxIOFile::Close() {
    if (!fp) return true;
    // A borrowed stream stays attached and open; only an owned one is closed and detached.
    if (!closeOnRelease) return true;
    int result = std::fclose(fp);
    fp = nullptr;
    return result == 0;
}

uint64_t RxIOFile::Read(void* buffer, size_t size, size_t count) {
    if (!fp) return 0;
    return std::fread(buffer, size, count, fp);
}

uint64_t RxIOFile::Write(const void* buffer, size_t size, size_t count) {
    if (!fp) return 0;
    return std::fwrite(buffer, size, count, fp);
}

bool RxIOFile::Seek(int32_t offset, int origin) {
    if (!fp) return false;
    return std::fseek(fp, offset, origin) == 0;
}

int32_t RxIOFile::Tell() {
    if (!fp) return 0;
    long position = std::ftell(fp);
    // An ftell failure or a position past INT32_MAX gives -1, because the interface counts in 32
    // bits.
    if (position < 0 || position > INT32_MAX) return -1;
    return int32_t(position);
}

int32_t RxIOFile::Size() {
    if (!fp) return -1;
    // The size is found by seeking to the end and then back to the saved position, so the read
    // position is kept.
    long position = std::ftell(fp);
    std::fseek(fp, 0, SEEK_END);
    long end = std::ftell(fp);
    std::fseek(fp, position, SEEK_SET);
    if (end < 0 || end > INT32_MAX) return -1;
    return int32_t(end);
}

bool RxIOFile::Flush() { return fp && std::fflush(fp) == 0; }

bool RxIOFile::Eof() {
    if (!fp) return true;
    return std::feof(fp) != 0;
}

int32_t RxIOFile::Error() {
    if (!fp) return -1;
    return std::ferror(fp);
}

bool RxIOFile::PutC(unsigned char c) {
    if (!fp) return false;
    // fputc returns the byte written as an unsigned char widened to int, so equality with c means
    // success and EOF means failure.
    return std::fputc(c, fp) == c;
}

int32_t RxIOFile::GetC() {
    if (!fp) return -1;
    return std::fgetc(fp);
}
