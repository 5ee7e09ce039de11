/*
 * Formats a file's size in decimal units and its modification time relative to a given moment,
 * both through small fixed snprintf buffers.
 */
#include "platform/filedialog/FileDetailText.h"

#include <cstdio>

std::string FileDetailText::Size(uint64_t bytes) {
    char text[32];
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%u bytes", unsigned(bytes));
        return text;
    }
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    // Tenths of the unit, rounded, carried over to the next unit at 1000.0.
    double value = double(bytes) / 1000.0;
    size_t unit = 0;
    // 999.95 is where %.1f would round up to 1000.0; e.g. 999,960 bytes is 999.96 kB, divided
    // again to 0.99996, printed "1.0 MB" rather than "1000.0 kB". EB takes anything larger.
    while (value >= 999.95 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1000.0;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FileDetailText::Modified(time_t modified, time_t now) {
    tm when{}, today{};
    // If either conversion fails the result is an empty string.
    if (!localtime_r(&modified, &when) || !localtime_r(&now, &today)) return std::string();
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[48];
    // The same year and day of year in local time means today.
    if (when.tm_year == today.tm_year && when.tm_yday == today.tm_yday)
        std::snprintf(text, sizeof text, "%02d:%02d", when.tm_hour, when.tm_min);
    else if (when.tm_year == today.tm_year)
        std::snprintf(text, sizeof text, "%d %s", when.tm_mday, kMonths[when.tm_mon]);
    else
        std::snprintf(text, sizeof text, "%d %s %lld", when.tm_mday, kMonths[when.tm_mon],
                      static_cast<long long>(when.tm_year) + 1900);
    return text;
}
