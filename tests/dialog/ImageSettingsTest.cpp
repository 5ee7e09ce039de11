/*
 * Tests ImageSettings, six integer settings saved as key:value lines: the defaults and their exact
 * bytes, what Load takes from each kind of line, and how Save replaces an existing file. Tests
 * that touch files use paths inside a TempFolder. Rewrite rules depend on ordinary permission
 * checks, so under root SaveAsWriter saves in a forked child running as nobody.
 * ProgramFolder::Make hands the fixture's folder and file to that user before each save.
 */
#include <csignal>
#include <filesystem>
#include <optional>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"
#include "dialog/ImageSettings.h"

namespace {

// What Save writes for the defaults: the six keys in this fixed order, each ended by CR LF,
// 12+14+14+14+15+16 = 85 bytes.
const char DefaultText[] =
    "LineType:1\r\nbackground:1\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\nLayoutpreImg:0\r\n";

// A plain copy of the six fields, so that EXPECT_EQ can compare and print them in one go; its
// order is not the file's key order.
struct Values {
    int imageToDwg, lineType, background, ignoreColor, appendFile, layoutPerImage;
};

Values ValuesOf(const ImageSettings& s) {
    return {s.imageToDwg, s.lineType, s.background, s.ignoreColor, s.appendFile, s.layoutPerImage};
}

bool operator==(const Values& a, const Values& b) {
    return a.imageToDwg == b.imageToDwg && a.lineType == b.lineType && a.background == b.background &&
           a.ignoreColor == b.ignoreColor && a.appendFile == b.appendFile && a.layoutPerImage == b.layoutPerImage;
}

std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "{imageToDwg " << v.imageToDwg << ", lineType " << v.lineType << ", background " << v.background
               << ", ignoreColor " << v.ignoreColor << ", appendFile " << v.appendFile << ", layoutPerImage "
               << v.layoutPerImage << "}";
}

// In Values order: imageToDwg 0, lineType 1, background 1, ignoreColor 1, appendFile 1,
// layoutPerImage 0.
const Values Defaults{0, 1, 1, 1, 1, 0};

}  // namespace

TEST(ImageSettings, DefaultsAreWrittenAsEightyFiveBytes) {
    TempFolder folder;
    const std::string path = folder.File("ImageSet.dat");
    ImageSettings settings;
    EXPECT_EQ(ValuesOf(settings), Defaults);
    ASSERT_TRUE(settings.Save(path));
    const std::string bytes = TempFolder::Read(path);
    EXPECT_EQ(bytes.size(), 85u);
    EXPECT_EQ(bytes, DefaultText);
}

// A key must start the line, match ignoring case, and reach the colon directly. The value is the
// integer leading whatever follows the colon, so "1:2" gives 1, " 7" gives 7, and "abc" or nothing
// gives 0. A line that matches nothing changes nothing.
TEST(ImageSettings, LoadsEachKindOfLine) {
    struct Case {
        const char* name;
        std::string file;
        Values expected;
    };
    // 1020 'z's leave room for only "Lin" in the first 1023-character piece, so the next piece
    // starts "eType:6" and matches nothing. 1023 'y's fill the first piece exactly, so
    // "LineType:6" starts the second piece whole.
    const std::string longPad(1100, 'x');
    // A lone CR does not end a line, so "4", CR, "background:0" reads as 4 and background keeps 1.
    // The zero-byte case passes length 25, its 24 characters plus the literal's terminator,
    // because a bare char pointer would stop at the embedded zero.
    const Case cases[] = {
        {"own output", DefaultText, Defaults},
        {"every key changed",
         "LineType:0\r\nbackground:0\r\nImageToDWG:1\r\nAppendFile:0\r\n"
         "IgnoreColor:0\r\nLayoutpreImg:1\r\n",
         {1, 0, 0, 0, 0, 1}},
        {"lower case, bare line feed", "linetype:0\n", {0, 0, 1, 1, 1, 0}},
        {"upper case", "IMAGETODWG:1\nBACKGROUND:0", {1, 1, 0, 1, 1, 0}},
        {"blank before the key", " LineType:0\n", Defaults},
        {"blank after the key", "LineType :0\n", Defaults},
        {"second colon ends the value", "AppendFile:1:2\n", Defaults},
        {"second colon, other value", "AppendFile:0:1\n", {0, 1, 1, 1, 0, 0}},
        {"nothing after the colon", "IgnoreColor:\n", {0, 1, 1, 0, 1, 0}},
        {"blank after the colon", "LayoutpreImg: 7\n", {0, 1, 1, 1, 1, 7}},
        {"value not a number", "LineType:abc\n", {0, 0, 1, 1, 1, 0}},
        {"negative value", "background:-3\n", {0, 1, -3, 1, 1, 0}},
        {"value beyond 32 bits saturates", "ImageToDWG:99999999999\n", {2147483647, 1, 1, 1, 1, 0}},
        {"no colon", "LineType 0\n\nbackground\n", Defaults},
        {"unknown key", "Colour:5\nLineTypes:0\n", Defaults},
        {"last value wins", "LineType:0\nLineType:5\nLineType:3\n", {0, 3, 1, 1, 1, 0}},
        {"last line without line end", "LineType:1\r\nLayoutpreImg:1", {0, 1, 1, 1, 1, 1}},
        {"carriage return alone stays in the value", "LineType:4\rbackground:0\n", {0, 4, 1, 1, 1, 0}},
        {"carriage return at the end of the file", "LineType:0\r", {0, 0, 1, 1, 1, 0}},
        {"empty file", "", Defaults},
        {"zero byte ends the line", std::string("LineType:0\0background:0\n", 25), {0, 0, 1, 1, 1, 0}},
        // A 1023-character piece ends a line early; the rest is read as lines of its own.
        {"long line split into pieces", "LineType:0" + longPad + "\r\nbackground:0\r\n", {0, 0, 0, 1, 1, 0}},
        {"key in the second piece", std::string(1023, 'y') + "LineType:6\n", {0, 6, 1, 1, 1, 0}},
        {"piece boundary splits a key", std::string(1020, 'z') + "LineType:6\n", Defaults},
        {"CR LF at the piece boundary", std::string(1022, 'q') + "\r\nLineType:0\r\n", {0, 0, 1, 1, 1, 0}},
    };
    TempFolder folder;
    const std::string path = folder.File("ImageSet.dat");
    // A fresh ImageSettings per case starts from defaults, so each case shows only what its own
    // file changes.
    for (const Case& c : cases) {
        TempFolder::Write(path, c.file);
        ImageSettings settings;
        EXPECT_TRUE(settings.Load(path)) << c.name;
        EXPECT_EQ(ValuesOf(settings), c.expected) << c.name;
    }
}

// Load then Save drops unknown, blank and malformed lines and writes the known keys back in fixed
// order with CR LF, so "LayoutpreImg: 7" returns as "LayoutpreImg:7".
TEST(ImageSettings, RewritesNormalised) {
    TempFolder folder;
    const std::string path = folder.File("ImageSet.dat");
    TempFolder::Write(path, "junk line\nlinetype:0\nLayoutpreImg: 7\nColour:3\n\n");
    ImageSettings settings;
    ASSERT_TRUE(settings.Load(path));
    ASSERT_TRUE(settings.Save(path));
    EXPECT_EQ(TempFolder::Read(path),
              "LineType:0\r\nbackground:1\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\n"
              "LayoutpreImg:7\r\n");
}

// None of the 300 old bytes may survive past the shorter new text, and a negative value is written
// with its minus sign.
TEST(ImageSettings, SaveReplacesLongerContent) {
    TempFolder folder;
    const std::string path = folder.File("ImageSet.dat");
    TempFolder::Write(path, std::string(300, 'a'));
    ImageSettings settings;
    settings.background = -12;
    ASSERT_TRUE(settings.Save(path));
    EXPECT_EQ(TempFolder::Read(path),
              "LineType:1\r\nbackground:-12\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\n"
              "LayoutpreImg:0\r\n");
}

// A failed Load does not reset to defaults: the lineType set beforehand is still 0.
TEST(ImageSettings, MissingFileKeepsCurrentValues) {
    TempFolder folder;
    ImageSettings settings;
    settings.lineType = 0;
    EXPECT_FALSE(settings.Load(folder.File("absent.dat")));
    EXPECT_EQ(ValuesOf(settings), (Values{0, 0, 1, 1, 1, 0}));
}

TEST(ImageSettings, UnwritablePlaceFailsCleanly) {
    TempFolder folder;
    ImageSettings settings;
    // A missing parent folder makes Save fail, and Save does not create that folder.
    EXPECT_FALSE(settings.Save(folder.File("no-such-folder/ImageSet.dat")));
    EXPECT_FALSE(settings.Save(folder.Path()));  // a folder, not a file
    EXPECT_FALSE(std::filesystem::exists(folder.File("no-such-folder")));
}

TEST(ImageSettings, FullDiskIsReportedAsFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ImageSettings settings;
    EXPECT_FALSE(settings.Save("/dev/full"));
}

// /proc/self/exe makes this check Linux-only. The folder comes back without a trailing slash, so
// SettingsPath joins it with exactly one.
TEST(ImageSettings, SettingsFileLivesBesideTheExecutable) {
    const std::string folder = ImageSettings::SettingsFolder();
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(folder, exe.parent_path().string());
    EXPECT_NE(folder.back(), '/');
    EXPECT_EQ(ImageSettings::SettingsPath(), folder + "/ImageSet.dat");
}

TEST(ImageSettings, OnlyRegularFilesAreReadOrWritten) {
    // A FIFO without a writer would block a plain open for ever; /dev/zero
    // would feed the reader without end.
    TempFolder folder;
    const std::string fifo = folder.File("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder.File("zero.dat");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);

    // Both paths exist but neither is a regular file, so Load and Save refuse them and the earlier
    // change to lineType stays.
    for (const std::string& path : {fifo, zero}) {
        ImageSettings settings;
        settings.lineType = 0;
        EXPECT_FALSE(settings.Load(path)) << path;
        EXPECT_EQ(ValuesOf(settings), (Values{0, 0, 1, 1, 1, 0})) << path;
        EXPECT_FALSE(settings.Save(path)) << path;
    }
}

TEST(ImageSettings, LinkToARegularFileIsFollowed) {
    TempFolder folder;
    const std::string target = folder.File("real.dat");
    const std::string link = folder.File("ImageSet.dat");
    TempFolder::Write(target, "LineType:0\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ImageSettings settings;
    ASSERT_TRUE(settings.Load(link));
    EXPECT_EQ(settings.lineType, 0);
    ASSERT_TRUE(settings.Save(link));
    EXPECT_EQ(TempFolder::Read(target).substr(0, 12), "LineType:0\r\n");
    // The new contents replace the file the link names, not the link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              2);
}

namespace {

// The rules of rewriting need an ordinary user: permission bits do not stop
// root. Under root the saving runs as "nobody", and the fixture's files and
// folders are given to that user.
constexpr uid_t kNobody = 65534;

// The user whose permission bits a save meets: nobody under root, otherwise whoever runs the test.
uid_t Writer() { return geteuid() == 0 ? kNobody : geteuid(); }

void GiveToWriter(const std::string& path) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

// Saves in a child process as the writer, with files limited to `sizeLimit`
// bytes when it is not 0 (a disk that fills up at that size), and new files
// made with mode 0644.
bool SaveAsWriter(const ImageSettings& settings, const std::string& path, off_t sizeLimit = 0) {
    const pid_t child = fork();
    if (child == 0) {
        // Groups and gid are dropped before the uid, since after setuid the child could no longer
        // change them. Exit code 3 marks a failed set-up, kept apart from Save's own 0 and 1.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        // A fixed umask, so that a file Save creates does not depend on the runner's umask; the
        // cases expect such a file at 0644.
        umask(022);
        if (sizeLimit > 0) {
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would kill the child. With the
            // signal ignored, the write fails instead with an error Save can see and report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        }
        _exit(settings.Save(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Any outcome other than exit 0 or 1 means the child never got as far as reporting Save's
    // result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the writer could not be set up";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The program's folder with an ImageSet.dat of `mode` (none when not given),
// owned by the writer.
struct ProgramFolder {
    TempFolder root;
    std::string folder = root.File("program");
    std::string path = folder + "/ImageSet.dat";

    void Make(std::optional<mode_t> fileMode, mode_t folderMode, const std::string& contents) {
        GiveToWriter(root.Path());
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        GiveToWriter(folder);
        if (fileMode) {
            TempFolder::Write(path, contents);
            GiveToWriter(path);
            ASSERT_EQ(chmod(path.c_str(), *fileMode), 0);
        }
        // The folder's mode is set last: set to 0555 first, it would stop an ordinary user from
        // creating the file inside it.
        ASSERT_EQ(chmod(folder.c_str(), folderMode), 0);
    }
};

}  // namespace

// An administrator's file keeps its protection and mode; a program folder
// that users may not write to still has its writable file rewritten; a full
// disk never leaves a cut file behind.
TEST(ImageSettings, RewriteHonoursTheFileAndItsFolder) {
    enum Outcome { Old, New, Absent };
    struct Case {
        const char* name;
        std::optional<mode_t> fileMode;  // none: no file yet
        mode_t folderMode;
        off_t sizeLimit;  // 0: room enough
        std::string old;
        bool saved;
        Outcome after;
    };
    const std::string shortOld = "LineType:0\r\n";
    const std::string longOld = std::string(300, 'a');
    // The new text is 85 bytes, since each value is still one digit. That is over the 40-byte
    // limit, so the old file must stay whole, or no file be left when creating. It is under the
    // 100-byte limit, and as 300 old bytes were there, it fits into the existing file even though
    // the folder is not writable.
    const Case cases[] = {
        {"missing file is created", std::nullopt, 0755, 0, "", true, New},
        {"missing file in a folder that is not writable", std::nullopt, 0555, 0, "", false, Absent},
        {"writable file", 0644, 0755, 0, shortOld, true, New},
        {"private file", 0600, 0755, 0, shortOld, true, New},
        {"group-writable file", 0664, 0755, 0, shortOld, true, New},
        {"read-only file in a writable folder", 0444, 0755, 0, shortOld, false, Old},
        {"writable file in a folder that is not writable", 0644, 0555, 0, shortOld, true, New},
        {"read-only file in a folder that is not writable", 0444, 0555, 0, shortOld, false, Old},
        {"disk full before the new contents fit", 0644, 0755, 40, shortOld, false, Old},
        {"disk full, folder not writable", 0644, 0555, 40, shortOld, false, Old},
        {"disk full while creating", std::nullopt, 0755, 40, "", false, Absent},
        {"shorter contents need no room", 0644, 0555, 100, longOld, true, New},
    };
    ImageSettings settings;
    settings.lineType = 0;
    settings.layoutPerImage = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program;
        program.Make(c.fileMode, c.folderMode, c.old);
        EXPECT_EQ(SaveAsWriter(settings, program.path, c.sizeLimit), c.saved);
        switch (c.after) {
            case Old: EXPECT_EQ(TempFolder::Read(program.path), c.old); break;
            case New: EXPECT_EQ(TempFolder::Read(program.path), settings.Text()); break;
            case Absent: EXPECT_FALSE(std::filesystem::exists(program.path)); break;
        }
        // Whatever happened to the contents, an existing file keeps its mode and a file Save made
        // has 0644.
        if (c.after != Absent) {
            EXPECT_EQ(ModeOf(program.path), c.fileMode.value_or(0644));
        }
        EXPECT_EQ(NamesIn(program.folder),
                  c.after == Absent ? std::vector<std::string>{} : std::vector<std::string>{"ImageSet.dat"})
            << "nothing is left beside the file";
    }
}

// The file stays the same file: a second name of it sees the new contents,
// and a user who may write into another user's file leaves it that user's.
TEST(ImageSettings, RewriteKeepsTheFileItself) {
    ProgramFolder program;
    program.Make(0666, 0755, "LineType:0\r\n");
    const std::string second = program.folder + "/ImageSet-copy.dat";
    // A hard link names the same inode, so it shows the new text only if Save writes into the
    // existing file rather than putting a new file under the name.
    ASSERT_EQ(link(program.path.c_str(), second.c_str()), 0);
    // Under root, the file goes to a uid other than the writer's, so the writer edits a file it
    // does not own through mode 0666.
    const uid_t owner = geteuid() == 0 ? 4242 : Writer();
    if (geteuid() == 0) {
        ASSERT_EQ(chown(program.path.c_str(), owner, owner), 0);
    }
    ASSERT_EQ(chmod(program.path.c_str(), 0666), 0);

    ImageSettings settings;
    ASSERT_TRUE(SaveAsWriter(settings, program.path));
    EXPECT_EQ(TempFolder::Read(second), settings.Text());
    struct stat info {};
    ASSERT_EQ(stat(program.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}
