#pragma once

// Small text chores every room has: trimming with a stated set of characters,
// lower case, and file names given as wide text. They do not depend on the
// locale's character classes, so a host that sets a locale sees the same
// results.

#include <cwchar>
#include <string>

class TextHelper {
public:
    // The blanks of the C locale's isspace.
    static constexpr const char* kBlanks = " \t\n\v\f\r";

    // `text` without the leading and trailing characters that are in `characters`.
    static std::string Trim(const std::string& text, const char* characters) {
        const size_t first = text.find_first_not_of(characters);
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(characters) - first + 1);
    }

    // ASCII letters in lower case; every other byte (UTF-8 sequences too) as it is.
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return text;
    }

    // A wide file name in the locale's multibyte encoding, as the file system
    // takes it; false for a null name or one that encoding cannot express.
    static bool NarrowName(const wchar_t* wide, std::string* narrow) {
        if (!wide) return false;
        std::mbstate_t state{};
        const wchar_t* source = wide;
        const size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
        if (length == size_t(-1)) return false;
        narrow->assign(length, '\0');
        source = wide;
        state = std::mbstate_t{};
        std::wcsrtombs(&(*narrow)[0], &source, length + 1, &state);
        return true;
    }
    // A name already narrow, for code written once for both kinds of name.
    static bool NarrowName(const char* name, std::string* narrow) {
        if (!name) return false;
        *narrow = name;
        return true;
    }
};
