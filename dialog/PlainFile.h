#pragma once

#include <cstdio>
#include <string>

// Small files at fixed names (settings, results) are opened only when they
// are regular files: a FIFO or device placed at such a name must not block
// or feed the program forever.

// Opens a regular file for reading in binary mode; nullptr when it is
// missing, unreadable or not a regular file.
FILE* OpenRegularFileForReading(const std::string& path);

// Creates the file or replaces it whole with bytes: a new file moved over the
// name, so a failed write leaves the earlier contents. For a name in a shared
// folder such as /tmp: a symbolic link at the name is refused, never
// followed. Returns false when the file can't be created, is not a regular
// file or a link, or can't be fully written.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Writes bytes into the file as it stands, so that it keeps its owner, mode,
// links and every other attribute an administrator gave it; a missing file
// is created. A file that can't be opened for writing is left alone, and room
// for the new bytes is taken before any old byte changes, so that a full disk
// leaves the old contents whole. A link at the name is followed. Returns
// false when the file can't be opened or created for writing, is not a
// regular file, or the new bytes can't all be written; a file created here
// is then removed again.
bool RewriteFileContents(const std::string& path, const std::string& bytes);
