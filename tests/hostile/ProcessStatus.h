#pragma once

// What the kernel says of this process's memory, for the hostile-file tests
// and the preview bench, which both measure a child's peak.

#include <cstdint>
#include <fstream>
#include <string>

// A field of /proc/self/status in bytes ("VmHWM", "VmSize"); 0 when absent.
inline uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
    return 0;
}

// Lets the resident peak start again from the current size.
inline void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
