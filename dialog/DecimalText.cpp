/*
 * Reads the leading decimal integer of a C string in the manner of atoi, but clamps it to the int
 * range.
 */
#include "dialog/DecimalText.h"

#include <climits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Leading whitespace and one sign are skipped, and reading stops at the first non-digit: "  -12ab"
// gives -12, "x" and null give 0.
int ReadLeadingInt(const char* text) {
    if (!text) return 0;
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Accumulate towards the limit of the sign so that INT_MIN is reachable.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        // Clamping after every digit keeps value at or below 2147483648, so the next
        // multiplication can't overflow; "99999999999" gives INT_MAX and "-99999999999" gives
        // INT_MIN.
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}
