/*
 * Runs a callback in a forked child and reports how it ended, its memory peak and, in sanitizer
 * builds, whether it leaked. The child arms an alarm and sets up measuring: malloc hooks that
 * track allocated bytes under the sanitizer, otherwise an address-space limit and the VmHWM value.
 * It then runs the work and writes the line "peak leaked" followed by the work's text into a pipe.
 * The parent reads to end of file, reaps the child and parses that first line only when the child
 * exited with 0.
 */
#include "ChildRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/hostile/ProcessStatus.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_ASAN 1
#endif
#endif
#ifdef HOSTILE_ASAN
// The sanitizer runtime's allocator interface; not every compiler ships its
// header.
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t), void (*)(const volatile void*));
int __lsan_do_recoverable_leak_check();
}
#endif

namespace {

#ifdef HOSTILE_ASAN
std::atomic<uint64_t> heapPeak{0};

void OnMalloc(const volatile void*, size_t) {
    const uint64_t now = __sanitizer_get_current_allocated_bytes();
    uint64_t peak = heapPeak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once now is stored or
    // another thread has stored a larger value.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}
// Nothing to do on free: only the highest count matters.
void OnFree(const volatile void*) {}
#endif

void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Writes may be partial, so the loop goes on; on an error the rest is dropped and the
        // parent sees short output.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

[[noreturn]] void ChildMain(int fd, const std::function<std::string()>& work, uint64_t addressBound, unsigned seconds) {
    // When the alarm fires, the default SIGALRM action kills the child, which the parent reports
    // as a signal.
    alarm(seconds);
    uint64_t baseline = 0;
#ifdef HOSTILE_ASAN
    (void)addressBound;
    baseline = __sanitizer_get_current_allocated_bytes();
    heapPeak = baseline;
    __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#else
    // The limit is the current size plus addressBound, so addressBound is the room left for new
    // mappings.
    const rlimit limit = {StatusBytes("VmSize") + addressBound, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    ResetResidentPeak();
    baseline = StatusBytes("VmHWM");
#endif
    const std::string text = work();
    uint64_t peak = 0;
    bool leaked = false;
#ifdef HOSTILE_ASAN
    peak = heapPeak.load() - baseline;
    leaked = __lsan_do_recoverable_leak_check() != 0;
#else
    const uint64_t highWater = StatusBytes("VmHWM");
    peak = highWater > baseline ? highWater - baseline : 0;
#endif
    char head[64];
    std::snprintf(head, sizeof head, "%llu %d\n", static_cast<unsigned long long>(peak), leaked ? 1 : 0);
    WriteAll(fd, head + text);
    close(fd);
    // _exit skips exit handlers and the flushing of stdio buffers inherited from the parent.
    _exit(0);
}

}  // namespace

bool SanitizerBuild() {
#ifdef HOSTILE_ASAN
    return true;
#else
    return false;
#endif
}

ChildResult RunInChild(const std::function<std::string()>& work, uint64_t addressBound, unsigned seconds) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.how = "no pipe";
        return result;
    }
    // Flushed before fork so that text buffered in the parent cannot be written a second time from
    // the child's copy.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ChildMain(fds[1], work, addressBound, seconds);
    }
    // The parent's write end must be closed, or read never sees end of file.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        result.how = std::string("signal ") + strsignal(WTERMSIG(status));
        return result;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        result.how = "exit " + std::to_string(WEXITSTATUS(status));
        return result;
    }
    unsigned long long peak = 0;
    int leaked = 0;
    std::sscanf(output.c_str(), "%llu %d", &peak, &leaked);
    result.finished = true;
    result.peakBytes = peak;
    result.leaked = leaked != 0;
    result.text = output.substr(output.find('\n') + 1);
    return result;
}
