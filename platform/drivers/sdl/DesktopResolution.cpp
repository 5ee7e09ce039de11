/*
 * Finds the desktop's Xft.dpi setting in the X resource string. The string is scanned line by line
 * for that name, and only a plain positive number is accepted as its value.
 */
#include "platform/drivers/sdl/DesktopResolution.h"

#include <cstdlib>

#include <X11/Xlib.h>

#include "platform/TextHelper.h"

namespace {

constexpr const char* kLineBlanks = " \t\r";

float PlainNumber(const std::string& text) {
    // Trailing text ("96dpi"), zero, negatives, NaN, values above 10000 or more than 16 characters
    // all give 0, like an absent setting.
    if (text.empty() || text.size() > 16) return 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value > 0) || value > 10000) return 0;
    return value;
}

}  // namespace

float DesktopResolution::XftDpiOfResources(const std::string& resources) {
    size_t start = 0;
    while (start < resources.size()) {
        size_t end = resources.find('\n', start);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        // Blanks around the name are trimmed, so "Xft.dpi :\t192" matches. The first matching line
        // decides, even when its value is rejected.
        if (colon == std::string::npos || TextHelper::Trim(line.substr(0, colon), kLineBlanks) != "Xft.dpi") continue;
        return PlainNumber(TextHelper::Trim(line.substr(colon + 1), kLineBlanks));
    }
    return 0;
}

float DesktopResolution::XftDpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const char* resources = XResourceManagerString(display);
    const float dpi = resources ? XftDpiOfResources(resources) : 0;
    // The resource string belongs to the display connection, so it is parsed before the connection
    // closes.
    XCloseDisplay(display);
    return dpi;
}
