#include "preview/PageImageFile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

}  // namespace

bool PageImageFile::Write(const std::string& path, const std::string& bytes) {
    // mkstemp makes a name of its own, exclusively and owner-only: neither a
    // link nor someone else's file can be under it.
    std::vector<char> fresh(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    fresh.insert(fresh.end(), suffix.begin(), suffix.end());
    fresh.push_back('\0');
    const int fd = mkstemp(fresh.data());
    if (fd < 0) return false;
    const bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    // The name itself is replaced, never a file a link there points to.
    if (written && closed && std::rename(fresh.data(), path.c_str()) == 0) return true;
    ::unlink(fresh.data());
    return false;
}
