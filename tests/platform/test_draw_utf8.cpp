// Decoding UTF-8 that may hold any bytes, and where characters begin.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/drawing/Utf8.h"

namespace {

// Every byte that is not part of a well-formed sequence becomes a code point of its own, 0xDC00
// plus the byte (0xFF becomes 0xDCFF), including overlong forms, encoded surrogates and values
// past U+10FFFF, so any byte string decodes without loss.
TEST(Utf8, DecodesWellFormedAndKeepsEveryOtherByte) {
    const struct {
        const char* what;
        std::string bytes;
        std::u32string characters;
    } cases[] = {
        {"ASCII", "a.pdf", U"a.pdf"},
        {"two bytes", "\xC3\xA4\xC3\x96\xC3\x9F", U"\u00E4\u00D6\u00DF"},
        {"three bytes", "\xE5\xB9\xB3\xE9\x9D\xA2", U"\u5E73\u9762"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"the ends of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         U"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        {"a stray follower",
         "a\x80"
         "b",
         U"a\xDC80"
         "b"},
        {"0xFF and 0xFE", "\xFF\xFE", U"\xDCFF\xDCFE"},
        {"a lead byte without followers", "\xC3(", U"\xDCC3("},
        {"cut off at the end", "ab\xE5\xB9", U"ab\xDCE5\xDCB9"},
        {"cut off by another lead", "\xF0\x9F\xC3\xA4", U"\xDCF0\xDC9F\u00E4"},
        {"overlong slash", "\xC0\xAF\xE0\x80\xAF", U"\xDCC0\xDCAF\xDCE0\xDC80\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80", U"\xDCED\xDCA0\xDC80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", U"\xDCF4\xDC90\xDC80\xDC80\xDCF5\xDC80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u32string decoded = Utf8::Decode(c.bytes);
        EXPECT_EQ(decoded, c.characters);
        std::string encoded;
        // Each decoded character is re-encoded with Append, which turns raw-byte code points back
        // into the bytes they came from; that is why the result must equal c.bytes exactly.
        for (char32_t ch : decoded) Utf8::Append(encoded, ch);
        EXPECT_EQ(encoded, c.bytes) << "the same bytes come back";
    }
}

// Shown replaces a raw-byte code point with kReplacement only for display, and WellFormed does the
// same to a whole string, so the stray 0xFF comes out as the three-byte replacement character.
TEST(Utf8, ShowsRawBytesAsReplacementAndEncodesOnlyRealCharacters) {
    EXPECT_EQ(Utf8::Shown(0xDCFF), Utf8::kReplacement);
    EXPECT_EQ(Utf8::Shown(U'\u041F'), U'\u041F');
    EXPECT_EQ(Utf8::WellFormed("a\xFF\xD0\x9F"), "a\xEF\xBF\xBD\xD0\x9F");
    // Surrogates outside the raw-byte range and values past Unicode have no
    // UTF-8 form.
    EXPECT_EQ(Utf8::Encode(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8::Encode(0x110000), "\xEF\xBF\xBD");
    // 0xDC41 lies in the surrogate range but below 0xDC80, where raw bytes begin, so Encode treats
    // it as a plain surrogate.
    EXPECT_EQ(Utf8::Encode(0xDC41), "\xEF\xBF\xBD") << "below the raw bytes of 0x80 and up";
}

// The boundaries of every character of a text, from both directions.
std::vector<size_t> Forward(const std::string& text) {
    // Every stop of NextBoundary is recorded, starting at 0 and ending at text.size(); the loop
    // ends only because each call moves forward.
    std::vector<size_t> at{0};
    for (size_t p = 0; p < text.size();) at.push_back(p = Utf8::NextBoundary(text, p));
    return at;
}

std::vector<size_t> Backward(const std::string& text) {
    std::vector<size_t> at{text.size()};
    // Each PreviousBoundary result is inserted at the front, so the backward walk yields the same
    // ascending list as Forward and both compare with one expected vector.
    for (size_t p = text.size(); p > 0;) at.insert(at.begin(), p = Utf8::PreviousBoundary(text, p));
    return at;
}

// A character keeps its combining marks, skin-tone modifier, ZWJ-joined emoji and the second half
// of a flag pair, while a raw byte always stands alone and a mark after it starts a character of
// its own.
TEST(Utf8, CharactersKeepTheirMarksJoinersAndPairs) {
    const struct {
        const char* what;
        std::string text;
        std::vector<size_t> boundaries;
    } cases[] = {
        {"ASCII", "ab", {0, 1, 2}},
        {"e and a combining acute", "e\xCC\x81x", {0, 3, 4}},
        {"two marks on one letter", "a\xCC\x81\xCC\xA3", {0, 5}},
        {"a mark at the start stands alone",
         "\xCC\x81"
         "a",
         {0, 2, 3}},
        {"Cyrillic", "\xD0\x9F\xD0\xBB", {0, 2, 4}},
        {"Chinese", "\xE5\xB9\xB3\xE9\x9D\xA2", {0, 3, 6}},
        {"emoji with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", {0, 8, 9}},
        {"emoji joined by ZWJ", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", {0, 11}},
        {"two flags", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {0, 8, 16}},
        {"raw bytes one by one",
         "a\xFF\xFE"
         "b",
         {0, 1, 2, 3, 4}},
        {"a raw byte takes no mark", "\xFF\xCC\x81", {0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Forward(c.text), c.boundaries);
        EXPECT_EQ(Backward(c.text), c.boundaries);
        // Every offset from 0 up to and including the size is checked, so IsBoundary must be false
        // inside a character and true at both ends of the text.
        for (size_t p = 0; p <= c.text.size(); ++p) {
            const bool listed = std::find(c.boundaries.begin(), c.boundaries.end(), p) != c.boundaries.end();
            EXPECT_EQ(Utf8::IsBoundary(c.text, p), listed) << "at " << p;
        }
    }
}

TEST(Utf8, BlanksAndCaseOfEveryAlphabet) {
    // Ideographic and em spaces count as blanks as well as space and tab; a raw-byte code point
    // such as 0xDCA0 never does.
    for (char32_t c : {U' ', U'\t', U'\u3000', U'\u2003'}) EXPECT_TRUE(Utf8::IsBlank(c)) << unsigned(c);
    for (char32_t c : {U'a', U'\u00E4', U'\u5E73', char32_t(0xDCA0)}) EXPECT_FALSE(Utf8::IsBlank(c)) << unsigned(c);
    const struct {
        char32_t upper, lower;
    } cases[] = {{U'A', U'a'}, {U'\u00D6', U'\u00F6'}, {U'\u041F', U'\u043F'}, {U'\u03A3', U'\u03C3'},
                 {U'7', U'7'}, {U'\u5E73', U'\u5E73'}, {0xDCC4, 0xDCC4}};
    // ToLower changes Latin, Cyrillic and Greek capitals and leaves digits, Han characters and
    // raw-byte code points as they are.
    for (const auto& c : cases) EXPECT_EQ(Utf8::ToLower(c.upper), c.lower) << unsigned(c.upper);
}

}  // namespace
