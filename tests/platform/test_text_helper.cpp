// The shared text chores: the results must not depend on the locale.

#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "platform/TextHelper.h"

// Only the characters passed are removed, from both ends. The 0xA0 byte is not among kBlanks, so
// it stays. With " \t", the trailing '\r' is kept. An empty text, or one made only of blanks,
// gives "".
TEST(TextHelperTest, TrimTakesOnlyTheCharactersGiven) {
    const struct {
        const char* text;
        const char* characters;
        const char* trimmed;
    } cases[] = {
        {"  a b \t", TextHelper::kBlanks, "a b"},
        {"\r\n\v\f", TextHelper::kBlanks, ""},
        {"", TextHelper::kBlanks, ""},
        {"\xA0x\xA0", TextHelper::kBlanks, "\xA0x\xA0"},
        {" \tx\r", " \t", "x\r"},
        {"--x--", "-", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextHelper::Trim(c.text, c.characters), c.trimmed) << '"' << c.text << '"';
}

// Only ASCII letters may change. The two bytes of the UTF-8 A-umlaut, 0xC3 0x84, come out
// unchanged in both locales. Digits, '+', spaces and brackets stay as they are.
TEST(TextHelperTest, LowerChangesAsciiLettersOnlyWhateverTheLocale) {
    const std::string utf8 = "\xC3\x84PFEL.PDF";  // "ÄPFEL.PDF": the A-umlaut's bytes stay
    // The name setlocale returns can be overwritten by the next setlocale call, so it is copied
    // into `saved` first. "C" is used if the query fails.
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before ? before : "C";
    for (const char* locale : {"C", "C.UTF-8"}) {
        // A locale the system lacks is skipped, not failed.
        if (!std::setlocale(LC_CTYPE, locale)) continue;
        EXPECT_EQ(TextHelper::Lower(utf8), "\xC3\x84pfel.pdf") << locale;
        EXPECT_EQ(TextHelper::Lower("Shift+TAB 09[]"), "shift+tab 09[]") << locale;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(TextHelperTest, WideNamesNarrowInTheLocalesEncoding) {
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = before ? before : "C";
    std::string narrow = "untouched";
    // Null input in either width gives false and must leave the output string as it was.
    EXPECT_FALSE(TextHelper::NarrowName(static_cast<const wchar_t*>(nullptr), &narrow));
    EXPECT_FALSE(TextHelper::NarrowName(static_cast<const char*>(nullptr), &narrow));
    EXPECT_EQ(narrow, "untouched");
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    // Under C.UTF-8 the wide U+00C4 becomes the two bytes C3 84. Under "C" the same name cannot be
    // narrowed, so the call returns false.
    ASSERT_TRUE(TextHelper::NarrowName(L"/tmp/\u00C4pfel.pdf", &narrow));
    EXPECT_EQ(narrow, "/tmp/\xC3\x84pfel.pdf");
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C"));
    EXPECT_FALSE(TextHelper::NarrowName(L"/tmp/\u00C4pfel.pdf", &narrow)) << "the C locale has no A-umlaut";
    std::setlocale(LC_CTYPE, saved.c_str());
}
