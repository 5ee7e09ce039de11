/*
 * Parses "Description|patterns|...||" filter text into file types with pattern lists and matches
 * file names against one type, plus helpers that clean up a default extension and make a pattern
 * match letters in any case. A text without any usable type yields one catch-all type, so a parsed
 * filter always holds at least one.
 */
#include "platform/filedialog/FileTypeFilter.h"

#include <cctype>

#include <fnmatch.h>

#include "platform/TextHelper.h"

namespace {

// Empty parts are kept, so "a||b" gives three parts and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

FileTypeFilter FileTypeFilter::Parse(const std::string& filterText) {
    FileTypeFilter filter;
    const std::vector<std::string> fields = Split(filterText, '|');
    // Fields come in pairs; the empty fields of the closing "||" end the list.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty() && fields[i + 1].empty()) break;
        FileType type;
        type.description = fields[i];
        for (const std::string& pattern : Split(fields[i + 1], ';'))
            if (!TextHelper::Trim(pattern, TextHelper::kBlanks).empty())
                type.patterns.push_back(TextHelper::Trim(pattern, TextHelper::kBlanks));
        // A description whose patterns are all blank is dropped.
        if (!type.patterns.empty()) filter.m_types.push_back(type);
    }
    if (filter.m_types.empty()) filter.m_types.push_back(FileType{"All files (*.*)", {"*"}});
    return filter;
}

bool FileTypeFilter::Matches(size_t typeIndex, const std::string& name) const {
    if (typeIndex >= m_types.size()) return false;
    for (const std::string& pattern : m_types[typeIndex].patterns) {
        // "*.*" means every file on the system the filters come from, dot or not.
        if (pattern == "*" || pattern == "*.*") return true;
        // FNM_PERIOD keeps wildcards from matching a leading dot, so "*.pdf" does not match
        // ".x.pdf"; FNM_CASEFOLD ignores case.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    }
    return false;
}

std::string FileTypeFilter::ExtensionOf(const std::string& defaultExtension) {
    std::string extension = TextHelper::Trim(defaultExtension, TextHelper::kBlanks);
    // "*.pdf", ".pdf" and "pdf" all give "pdf"; a result still holding a wildcard, bracket or
    // slash gives empty.
    if (extension.compare(0, 2, "*.") == 0)
        extension.erase(0, 2);
    else if (!extension.empty() && extension[0] == '.')
        extension.erase(0, 1);
    if (extension.find_first_of("*?[/") != std::string::npos) return std::string();
    return extension;
}

std::string FileTypeFilter::AnyCaseGlob(const std::string& pattern) {
    std::string glob;
    bool inClass = false;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '[')
            inClass = true;
        else if (c == ']')
            inClass = false;
        // Letters outside brackets become a class of both cases, e.g. "*.pdf" becomes
        // "*.[pP][dD][fF]"; letters without a second case are copied as they are.
        if (!inClass && std::isalpha(u) && std::tolower(u) != std::toupper(u)) {
            glob += '[';
            glob += char(std::tolower(u));
            glob += char(std::toupper(u));
            glob += ']';
        } else {
            glob += c;
        }
    }
    return glob;
}
