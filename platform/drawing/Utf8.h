#pragma once

// The framework's text is UTF-8, the code page of this platform, and a path
// is bytes: a name read from the disk may hold bytes that are no UTF-8 at
// all. Decoding therefore never fails. A byte that does not belong to a
// well-formed sequence (a stray follower, a truncated or overlong sequence,
// an encoded surrogate, anything past U+10FFFF) comes out as a character of
// its own, U+DC80..U+DCFF (0xDC00 plus the byte; code points well-formed text
// never holds), which is shown as U+FFFD and encodes back to the same byte.
// So a name survives being decoded, edited and encoded byte for byte.

#include <cstddef>
#include <string>
#include <string_view>

class Utf8 {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // The character starting at byte `pos` (< text.size()); `length` gets
    // its bytes (1 to 4). Reads nothing past the text.
    static char32_t Decode(std::string_view text, size_t pos, size_t* length);
    // Appends the character's bytes: a raw byte as itself, a code point that
    // has no UTF-8 form (a surrogate, past U+10FFFF) as U+FFFD.
    static void Append(std::string& out, char32_t c);
    static std::string Encode(char32_t c);
    // Every character of the text, raw bytes included.
    static std::u32string Decode(std::string_view text);

    // A character standing for a byte that is not UTF-8.
    static bool IsRawByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
    // What is drawn for the character (U+FFFD for a raw byte).
    static char32_t Shown(char32_t c) { return IsRawByte(c) ? kReplacement : c; }
    // The text with each raw byte replaced by U+FFFD, for interfaces that
    // take only well-formed UTF-8 (window titles).
    static std::string WellFormed(std::string_view text);

    // Characters as a reader counts them: a base with the combining marks,
    // joiners, variation selectors and skin tones that follow it, and flags
    // (pairs of regional indicators). The caret, Backspace and Delete move by
    // these; a raw byte is always one of its own.
    static size_t NextBoundary(std::string_view text, size_t pos);
    static size_t PreviousBoundary(std::string_view text, size_t pos);
    // `pos` lies between two characters (0 and the text's size do).
    static bool IsBoundary(std::string_view text, size_t pos);
    // Attaches to the character before it (a combining mark, a joiner,
    // variation selector or skin tone modifier).
    static bool Extends(char32_t c);
    // White space of any script (words end there for double clicks and
    // Ctrl+arrows).
    static bool IsBlank(char32_t c);
    // The simple lower case of a letter of any alphabet with case; other
    // characters (raw bytes too) stay.
    static char32_t ToLower(char32_t c);
};
