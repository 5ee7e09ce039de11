/*
 * Reads one folder into a sorted list of entries and does path arithmetic on strings. Read clears
 * the old state, walks the folder with readdir, and follows each name through stat. It keeps
 * folders, plus regular files that acceptFile takes. Reading stops at kMaxEntries, and the list is
 * then sorted with the stored order. SetOrder stores a new order and sorts again; Sort keeps
 * folders first and uses CompareBy for the key, then the name. Resolve, Parent, Join and NameOf
 * only work on strings and never touch the file system.
 */
#include "platform/filedialog/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/drawing/Utf8.h"

namespace {

// Lets the unique_ptr in Read close the folder on every return path, the error returns included.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Names compare character by character with the letter case of every
// alphabet ignored, in code point order; names equal so compare by their
// bytes. A byte that is no UTF-8 sorts by its value among the characters of
// U+DC80..U+DCFF (Utf8), so such names are listed in a stable place too.
int CompareFolded(const std::string& a, const std::string& b) {
    // Decode reports each character's byte count in lengthA and lengthB, so i and j step over
    // whole UTF-8 sequences even when the two names use different byte lengths at the same place.
    size_t i = 0, j = 0, lengthA = 0, lengthB = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = Utf8::ToLower(Utf8::Decode(a, i, &lengthA));
        const char32_t cb = Utf8::ToLower(Utf8::Decode(b, j, &lengthB));
        if (ca != cb) return ca < cb ? -1 : 1;
        i += lengthA;
        j += lengthB;
    }
    // All compared characters were equal, so the shorter name sorts first: "ab" against "abc" ends
    // with i at the end of a and j short of the end of b, giving 0 - 1 = -1; two names ending
    // together give 0.
    return (i < a.size()) - (j < b.size());
}

int CompareNames(const FolderEntry& a, const FolderEntry& b) {
    const int folded = CompareFolded(a.name, b.name);
    // Names that fold equal still get a fixed order from their bytes: "Readme" and "README" fold
    // the same, and "README" comes first because 'E' is 0x45 and 'e' is 0x65.
    return folded != 0 ? folded : a.name.compare(b.name);
}

template <typename T>
int CompareValues(T a, T b) {
    // A three-way compare that subtracts nothing, so unsigned sizes cannot wrap into a wrong sign.
    return a < b ? -1 : a > b ? 1 : 0;
}

// By the key, then by name, so that equal sizes and times keep a stable order.
int CompareBy(FolderListing::SortKey key, const FolderEntry& a, const FolderEntry& b) {
    int order = 0;
    // Sort compares only entries of the same kind, so checking a alone covers both; folders leave
    // order at 0 and fall through to their names.
    if (key == FolderListing::SortKey::Size && !a.folder) order = CompareValues(a.size, b.size);
    if (key == FolderListing::SortKey::Modified) order = CompareValues(a.modified, b.modified);
    return order != 0 ? order : CompareNames(a, b);
}

}  // namespace

bool FolderListing::Read(const std::string& folder, const std::function<bool(const std::string&)>& acceptFile,
                         std::string& error) {
    // Cleared before opening, so a folder that cannot be opened leaves no entries from the
    // previous Read.
    m_entries.clear();
    m_truncated = false;
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on an error; only a changed errno tells the two
        // apart, so it must be zero beforehand.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                error = std::strerror(errno);
                // A read error part-way drops the partial list rather than showing an incomplete
                // folder.
                m_entries.clear();
                return false;
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == ".." || (name[0] == '.' && !m_showHidden)) continue;
        // The limit counts kept entries only, since skipped, hidden and rejected names never reach
        // m_entries; the next listable name after kMaxEntries kept ones sets m_truncated even if
        // the filter would have refused it.
        if (m_entries.size() >= kMaxEntries) {
            m_truncated = true;
            break;
        }
        // Links count as what they point to.
        struct stat info {};
        // stat follows links, so a dangling link fails here and is skipped, as is a name removed
        // between readdir and stat.
        if (stat(Join(folder, name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            m_entries.push_back(FolderEntry{name, true, 0, info.st_mtime});
        else if (S_ISREG(info.st_mode) && acceptFile && acceptFile(name))
            m_entries.push_back(FolderEntry{name, false, uint64_t(info.st_size), info.st_mtime});
    }
    Sort();
    return true;
}

void FolderListing::SetOrder(Order order) {
    m_order = order;
    Sort();
}

void FolderListing::Sort() {
    const Order order = m_order;
    std::sort(m_entries.begin(), m_entries.end(), [order](const FolderEntry& a, const FolderEntry& b) {
        // Folders first: true only when a is a folder and b is not, whatever the direction.
        if (a.folder != b.folder) return a.folder;
        const int compared = CompareBy(order.key, a, b);
        // Descending flips only the comparison inside each group; equal entries give false both
        // ways, which keeps a strict weak order for std::sort.
        return order.descending ? compared > 0 : compared < 0;
    });
}

std::string FolderListing::Resolve(const std::string& base, const std::string& path) {
    std::string full = path;
    // Only "~" alone or "~/..." is expanded; "~name" is taken as a relative name under base.
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME becomes "/". substr(1) keeps the slash, so "~/docs" gives home +
        // "//docs", and the doubled slash is dropped when the path is split.
        full = std::string(home && *home ? home : "/") + "/" + path.substr(1);
    } else if (path.empty() || path[0] != '/') {
        // Example: base "/home/u" and path "../x" give "/home/u/../x", whose parts home, u, .., x
        // reduce to "/home/x".
        full = base + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= also handles the part after the last slash, and an empty string; start moves past the
    // end only after that part.
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            // ".." at the root stays at the root: "/../a" resolves to "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& part : parts) resolved += "/" + part;
    return resolved.empty() ? "/" : resolved;
}

// "/a/b" gives "/a/b/.." and so "/a"; "/" gives "/"; a relative path is taken from "/".
std::string FolderListing::Parent(const std::string& path) { return Resolve("/", path + "/.."); }

std::string FolderListing::Join(const std::string& folder, const std::string& name) {
    // Avoids a doubled slash when folder is "/" or already ends in one.
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string FolderListing::NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name: "/a/" yields "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
