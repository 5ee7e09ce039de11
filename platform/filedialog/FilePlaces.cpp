/*
 * Collects the places for the file dialog: home, desktop and documents from user-dirs.dirs, the
 * last folder, the root, and drives from /proc/self/mountinfo. Find passes every candidate through
 * one filter that drops folders that do not exist or are already listed, so an earlier place wins
 * over a later duplicate. Files are read with a byte limit, and MountedDrives and UserDir parse
 * given text, so they can be used without touching the file system.
 */
#include "platform/filedialog/FilePlaces.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

#include "platform/filedialog/FolderListing.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    // An empty path is rejected before stat; stat follows symbolic links, so a link to a folder
    // counts as a folder.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ReadBounded(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    // Reads at most limit bytes; a file that cannot be opened gives an empty string because gcount
    // is then 0.
    std::string text(limit, '\0');
    in.read(&text[0], std::streamsize(limit));
    text.resize(size_t(in.gcount()));
    return text;
}

// The mount list writes space, tab, newline and backslash in a path as a
// backslash and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash; the first digit is limited to 0–3 so
        // the value fits a byte, e.g. "\040" gives 32, a space.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                           field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
        if (!octal) {
            path += field[i];
            continue;
        }
        path += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
        // Skips the three digits; the loop's ++i then steps past the last one.
        i += 3;
    }
    return path;
}

bool UnderDriveFolder(const std::string& mountPoint) {
    // The mount point must lie strictly inside /media/, /run/media/ or /mnt/; those folders
    // themselves are not drives, except /mnt, which counts as one.
    for (const char* folder : {"/media/", "/run/media/", "/mnt/"})
        if (mountPoint.compare(0, std::string(folder).size(), folder) == 0 &&
            mountPoint.size() > std::string(folder).size())
            return true;
    return mountPoint == "/mnt";
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives no home, and Find then skips Home, Desktop and Documents.
    return home && *home ? FolderListing::Resolve("/", home) : std::string();
}

std::string UserDirsText(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME when set and not empty, else .config in the home folder.
    const std::string folder = config && *config ? std::string(config) : home + "/.config";
    return ReadBounded(folder + "/user-dirs.dirs", 64 * 1024);
}

}  // namespace

std::vector<FilePlace> FilePlaces::MountedDrives(const std::string& mountInfo) {
    std::vector<FilePlace> drives;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        // ID, parent ID, device, root, mount point, ...
        std::istringstream fields(line);
        std::string field, mountPoint;
        // Takes the fifth whitespace-separated field; a line with fewer fields leaves mountPoint
        // empty and is skipped.
        for (int i = 0; i < 5 && fields >> field; ++i)
            if (i == 4) mountPoint = Unescaped(field);
        if (mountPoint.empty() || mountPoint[0] != '/' || !UnderDriveFolder(mountPoint)) continue;
        bool known = false;
        // A mount point listed twice, as with stacked mounts, is kept once at its first position.
        for (const FilePlace& drive : drives) known = known || drive.folder == mountPoint;
        if (!known) drives.push_back(FilePlace{FolderListing::NameOf(mountPoint), mountPoint});
    }
    return drives;
}

std::string FilePlaces::UserDir(const std::string& userDirs, const std::string& key, const std::string& home) {
    std::istringstream lines(userDirs);
    std::string line;
    const std::string start = key + "=\"";
    while (std::getline(lines, line)) {
        // Only lines of the form KEY="..." ending in a quote count; e.g.
        // XDG_DESKTOP_DIR="$HOME/Desktop" with home "/home/u" becomes "/home/u/Desktop" before
        // resolving.
        if (line.compare(0, start.size(), start) != 0 || line.size() < start.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(start.size(), line.size() - start.size() - 1);
        // $HOME is replaced only at the start; any other value must be absolute, else the line is
        // skipped and later lines are tried.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        return FolderListing::Resolve("/", value);
    }
    return std::string();
}

std::vector<FilePlace> FilePlaces::Find(const std::string& lastFolder) {
    std::vector<FilePlace> places;
    // The one gate for every place: folders that do not exist and folders already offered are
    // dropped, keeping the first name.
    auto offer = [&places](const std::string& name, const std::string& folder) {
        if (!IsFolder(folder)) return;
        for (const FilePlace& place : places)
            if (place.folder == folder) return;
        places.push_back(FilePlace{name, folder});
    };
    const std::string home = HomeFolder();
    if (!home.empty()) {
        const std::string userDirs = UserDirsText(home);
        offer("Home", home);
        const std::string desktop = UserDir(userDirs, "XDG_DESKTOP_DIR", home);
        // Without an entry in user-dirs.dirs the usual folder name under home is tried.
        offer("Desktop", desktop.empty() ? home + "/Desktop" : desktop);
        const std::string documents = UserDir(userDirs, "XDG_DOCUMENTS_DIR", home);
        offer("Documents", documents.empty() ? home + "/Documents" : documents);
    }
    if (!lastFolder.empty()) offer("Last folder", lastFolder);
    offer("File System", "/");
    // Mount points under the drive folders come last and are also dropped when they match an
    // earlier place.
    for (const FilePlace& drive : MountedDrives(ReadBounded("/proc/self/mountinfo", kMaxMountListBytes)))
        offer(drive.name, drive.folder);
    return places;
}
