// File names in every language, and names that are no UTF-8 at all, from
// the file dialog or typed, through each entry point to the host byte for
// byte; editing such a name in the path edit removes whole characters.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../preview/PdfFixture.h"
#include "HostRun.h"

namespace {

struct NameCase {
    const char* what;
    std::string name;  // the file's name in its folder ("" for the long path)
    int lefts;         // Left presses from the end of the path before Backspace
    std::string edited;
};

// Each name, and what it becomes after End, `lefts` times Left and one
// Backspace in the path edit.
std::vector<NameCase> Names() {
    return {
        {"ASCII", "plan.pdf", 4, "pla.pdf"},
        {"German", "Grundri\xC3\x9F \xC3\xA4 \xC3\x96.pdf", 6, "Grundri\xC3\x9F  \xC3\x96.pdf"},
        {"French, accent combined", "Plan e\xCC\x81tage.pdf", 8, "Plan tage.pdf"},
        {"Cyrillic", "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xD1\x8D\xD1\x82\xD0\xB0\xD0\xB6\xD0\xB0.pdf", 5,
         "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xD1\x8D\xD1\x82\xD0\xB0\xD0\xB0.pdf"},
        {"Greek", "\xCE\x9A\xCE\xAC\xCF\x84\xCE\xBF\xCF\x88\xCE\xB7.pdf", 5,
         "\xCE\x9A\xCE\xAC\xCF\x84\xCE\xBF\xCE\xB7.pdf"},
        {"Chinese", "\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xBE.pdf", 5, "\xE5\xB9\xB3\xE5\x9B\xBE.pdf"},
        {"emoji", "Plan \xF0\x9F\x98\x80 A.pdf", 6, "Plan  A.pdf"},
        {"a byte that is no UTF-8",
         "plan\xFF"
         "1.pdf",
         5, "plan1.pdf"},
        {"a path of 300 bytes and more", "", 5, "L\xC3\xA4ne.pdf"},
    };
}

struct FileNamesTest : ::testing::Test {
    HostRun host;

    // Makes the case's one-page document; its full path.
    std::string Document(const NameCase& c) {
        std::string folder = host.File("docs");
        std::string name = c.name;
        if (name.empty()) {
            // Folders long enough that the path passes 300 bytes.
            while (folder.size() < 300) folder += "/" + std::string(100, 'd');
            name = "L\xC3\xA4nge.pdf";
        }
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        WritePdf(path, {PdfPageSpec()});
        return path;
    }

    static std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
    std::string ResultFile() const { return HostRun::Read(host.Temp() + "PDFInfo.dat"); }
};

TEST_F(FileNamesTest, ReachTheHostExactlyThroughEveryEntryPoint) {
    for (const NameCase& c : Names()) {
        SCOPED_TRACE(c.what);
        const std::string pdf = Document(c);
        for (const char* entry : {"GetPDFInfo2Out", "GetPDFInfo2"}) {
            SCOPED_TRACE(entry);
            std::filesystem::remove(host.Temp() + "PDFInfo.dat");
            const HostResult run = host.Run({"click 1006", "choose-file " + pdf, "click 1"}, entry);
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(ResultFile().rfind("InputFile:" + pdf + "\r\nRanglist:", 0), 0u) << ResultFile();
        }
        for (const char* entry : {"GetPDFInfoOut", "GetPDFInfo"}) {
            SCOPED_TRACE(entry);
            const HostResult run = host.Run({"click 1006", "choose-file " + pdf, "click 1"}, entry);
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_NE(run.out.find("InputFile: " + pdf + "\n"), std::string::npos) << run.out;
        }
    }
}

TEST_F(FileNamesTest, TypedIntoTheFileDialogOpenAndEditByWholeCharacters) {
    host.environment = "PDFIMPORT_FILE_DIALOG=builtin";
    for (const NameCase& c : Names()) {
        SCOPED_TRACE(c.what);
        const std::string pdf = Document(c);
        const std::string dump = host.File("dump.txt");
        // The name typed into the dialog opens the document: the page
        // counter says page 1 of 1 and the path edit shows the path. The
        // click in the path edit lands left of the text's end for the long
        // path, so End goes there first.
        std::vector<std::string> script{"click 1006",   "type 1122 " + pdf, "key enter",
                                        "dump " + dump, "click 1032",       "key End"};
        for (int i = 0; i < c.lefts; ++i) script.push_back("key Left");
        script.push_back("key Backspace");
        script.push_back("click 1");
        const HostResult run = host.Run(script, "GetPDFInfo2Out");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::string shown = HostRun::Read(dump);
        EXPECT_NE(shown.find("1032 CEdit kind=Edit text=\"" + pdf + "\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("1004 CLinkLabel kind=Static text=\"1\""), std::string::npos) << shown;
        EXPECT_NE(shown.find("1005 CLinkLabel kind=Static text=\"1\""), std::string::npos) << shown;
        EXPECT_EQ(ResultFile().rfind("InputFile:" + FolderOf(pdf) + c.edited + "\r\n", 0), 0u) << ResultFile();
    }
}

}  // namespace
