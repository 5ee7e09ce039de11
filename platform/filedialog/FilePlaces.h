#pragma once

// The places an open-file dialog offers beside the folder list: the home
// folder, the desktop and documents folders the user's desktop names
// (user-dirs.dirs, else the usual names), the folder of the last chosen file,
// the root of the file system and the drives mounted where desktops mount
// removable and extra drives (/media, /run/media, /mnt), read from the
// system's list of mounts. Only folders that exist are offered.

#include <string>
#include <vector>

struct FilePlace {
    std::string name;
    std::string folder;
};

class FilePlaces {
public:
    // More of the mount list than this is not read.
    static constexpr size_t kMaxMountListBytes = 1 << 20;

    // The places in the order shown; `lastFolder` may be empty.
    static std::vector<FilePlace> Find(const std::string& lastFolder);

    // The drives of a mount list in the format of /proc/self/mountinfo,
    // named by their last path part, in the order listed, each mount point once.
    static std::vector<FilePlace> MountedDrives(const std::string& mountInfo);
    // A folder from a user-dirs.dirs text (`key` as XDG_DESKTOP_DIR), with
    // "$HOME" replaced; empty when not there.
    static std::string UserDir(const std::string& userDirs, const std::string& key, const std::string& home);
};
