#pragma once

#include <string>

// Writes a page image where a later step of the preview reads it again. The
// temporary directory may be shared with other users, so the file is the
// owner's alone (0600), no link someone put under the name is followed, and
// the name never shows a half-written or cancelled image: the bytes go to a
// new file beside it, which then takes the name over.
class PageImageFile {
public:
    // False when the file could not be written or could not take the name
    // (a folder that cannot be written to, a full disk, a file of that name
    // that belongs to someone else); the name then still shows what it did.
    static bool Write(const std::string& path, const std::string& bytes);
};
