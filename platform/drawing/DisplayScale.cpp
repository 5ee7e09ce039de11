/*
 * Decides the display scale as a percentage, once and on first use. The order is the
 * PDFIMPORT_SCALE environment variable if it parses, then the registered display source, then
 * kMinPercent. SetPercent overrides the value, and setting 0 makes the next Percent call decide
 * again. A display source therefore takes effect only if it is set before the first decision or
 * after a reset. Scale, ScaleLine and LogPixels all derive pixel sizes from this one value.
 */
#include "platform/drawing/DisplayScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

int g_percent = 0;  // 0: not yet decided
DisplayScale::DisplayPercentSource g_displaySource = nullptr;

int ResolvePercent() {
    const char* text = std::getenv("PDFIMPORT_SCALE");
    if (text && *text) {
        int percent = 0;
        // Text that does not parse prints a warning and falls back to the display's scale.
        if (DisplayScale::ParsePercent(text, &percent)) return percent;
        std::cerr << "PDFIMPORT_SCALE=" << text << ": use a factor from 1 to 4 (1.5 for 150 %) or a percentage;"
                  << " using the display's scale\n";
    }
    return g_displaySource ? g_displaySource() : DisplayScale::kMinPercent;
}

}  // namespace

int DisplayScale::Percent() {
    if (g_percent == 0) g_percent = ResolvePercent();
    return g_percent;
}

void DisplayScale::SetPercent(int percent) {
    // Non-zero values are clamped to the range kMinPercent..kMaxPercent.
    g_percent = percent == 0 ? 0 : std::max(kMinPercent, std::min(kMaxPercent, percent));
}

void DisplayScale::SetDisplaySource(DisplayPercentSource source) { g_displaySource = source; }

int DisplayScale::Scale(int pixels) {
    const long scaled = long(pixels) * Percent();
    // Rounds half away from zero: 11 at 150 % is 1650, giving 17; -11 gives -17; 3 at 125 % is
    // 375, giving 4.
    return int(scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100));
}

int DisplayScale::ScaleLine(int pixels) {
    if (pixels <= 0) return pixels;
    // Rounds down but never below 1 for a positive width: 1 at 150 % gives 1, and 1 at 250 % gives
    // 2. Zero and negative values pass through unchanged.
    return std::max(1, int(long(pixels) * Percent() / 100));
}

// 96 at 100 %, 144 at 150 %.
int DisplayScale::LogPixels() { return Scale(96); }

bool DisplayScale::ParsePercent(const char* text, int* percent) {
    if (!text || !percent) return false;
    // Digits with an optional fraction of up to two places, then "%" or
    // nothing; parsed by hand so that the locale's decimal point does not
    // matter.
    long whole = 0;
    int fraction = 0, places = 0, digits = 0;
    const char* p = text;
    // At most six digits are read; a seventh is left in place and fails the end check.
    for (; *p >= '0' && *p <= '9' && digits < 6; ++p, ++digits) whole = whole * 10 + (*p - '0');
    if (digits == 0) return false;
    // Both "." and "," are taken as the decimal point.
    if (*p == '.' || *p == ',') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++places) {
            if (places >= 2) return false;
            fraction = fraction * 10 + (*p - '0');
        }
        if (places == 0) return false;
    }
    // One decimal place counts as tenths, so "1.5" gives fraction 50.
    if (places == 1) fraction *= 10;
    long value;
    if (*p == '%') {
        // A percentage with a fraction, such as "150.5%", is rejected.
        if (places != 0) return false;
        value = whole;
        ++p;
    } else {
        // A bare number is a factor: "2" gives 200, and "1.25" gives 125.
        value = whole * 100 + fraction;
    }
    // Trailing text or an out-of-range value fails and leaves *percent unchanged.
    if (*p != '\0' || value < kMinPercent || value > kMaxPercent) return false;
    *percent = int(value);
    return true;
}

int DisplayScale::PercentForDpi(float dpi) {
    // Zero, negative, NaN and infinite dpi all give kMinPercent.
    if (!(dpi > 0) || !std::isfinite(dpi)) return kMinPercent;
    // Snaps to 25 % steps: 120 dpi gives 5 steps, so 125; 144 dpi gives 150; 110 dpi is 4.58
    // steps, rounded to 5, so 125.
    const long steps = std::lround(dpi / 96.0f * 4.0f);
    return int(std::max<long>(kMinPercent, std::min<long>(kMaxPercent, steps * 25)));
}
