/*
 * Wraps POSIX calls for the shell and system services declared with it. Paths come from the
 * environment, the dynamic loader and /proc; files are opened by a detached xdg-open; the version
 * comes from uname. The A-suffixed buffer forms call the string functions and share one copy
 * helper, so both report sizes the same way.
 */
#include "platform/system/Shell.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

std::string GetTempDirectory() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = (env && *env) ? env : "/tmp/";
    // The fallback already ends in a slash; "TMPDIR=/var/tmp" becomes "/var/tmp/".
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string GetModuleFileName() {
    Dl_info info;
    static const int anchor = 0;  // any address inside this module
    // dladdr on a static inside this code names the shared object that holds it, not the program
    // that loaded it.
    if (dladdr(&anchor, &info) && info.dli_fname && *info.dli_fname) {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved)) return resolved;
        return info.dli_fname;
    }
    return GetProgramFileName();
}

std::string GetProgramFileName() {
    char buffer[PATH_MAX];
    // readlink does not add a terminating zero, so only the n bytes it reports are taken.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, size_t(n));
}

void ShellOpen(const std::string& target) {
    if (target.empty()) return;
    // Double fork: the opener is adopted by init, so we neither wait for the
    // application nor leave a zombie behind.
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        // The grandchild detaches into its own session with null standard streams; 127 reports
        // that xdg-open could not be run.
        if (fork() == 0) {
            setsid();
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            execlp("xdg-open", "xdg-open", target.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The middle child exits at once, so the wait below is short and xdg-open is adopted.
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

OsVersion GetOsVersion() {
    OsVersion version;
    struct utsname name;
    if (uname(&name) != 0) return version;
    version.system = name.sysname;
    version.release = name.release;
    char* end = nullptr;
    version.major = int(std::strtol(name.release, &end, 10));
    // "6.1.0-18-amd64" gives major 6 and minor 1; a failed uname leaves 0 and empty names.
    if (end && *end == '.') version.minor = int(std::strtol(end + 1, nullptr, 10));
    return version;
}

namespace {

DWORD CopyToBuffer(const std::string& text, char* buffer, DWORD bufferSize) {
    // "/tmp/" into 5 bytes returns 6 and empties the buffer; into 6 bytes it copies and returns 5.
    if (!buffer || text.size() + 1 > bufferSize) {
        if (buffer && bufferSize > 0) buffer[0] = '\0';
        return DWORD(text.size() + 1);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

}  // namespace

DWORD GetTempPathA(DWORD bufferSize, char* buffer) { return CopyToBuffer(GetTempDirectory(), buffer, bufferSize); }

DWORD GetModuleFileNameA(char* buffer, DWORD bufferSize) {
    return CopyToBuffer(GetModuleFileName(), buffer, bufferSize);
}
