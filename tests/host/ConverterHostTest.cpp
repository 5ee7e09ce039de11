// The converter window end to end: the demo host calls an entry point, a
// script plays the user, and the test reads what the host received.

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../preview/PdfFixture.h"
#include "HostRun.h"

namespace {

// Builds the six lines the host leaves in PDFInfo.dat; Fill it and Has width stay at 1 in every
// test that uses this.
std::string ResultFileOf(const std::string& path, const std::string& ranges, const std::string& scale, int scaleToFit) {
    return "InputFile:" + path + "\r\nRanglist:" + ranges + "\r\nScale:" + scale +
           "\r\nScale it:" + std::to_string(scaleToFit) + "\r\nFill it:1\r\nHas width:1\r\n";
}

// The page objects as an independent reader sees them: page n -> "num gen".
std::map<int, std::string> PageObjects(const std::string& pdf) {
    // The qpdf page listing written by MakeDocument gives each page's object number and generation
    // independently of the code under test.
    const std::string listing = HostRun::Read(pdf + ".pages");
    std::map<int, std::string> pages;
    const std::regex line("page (\\d+): (\\d+) (\\d+) R");
    for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
        pages[std::stoi((*it)[1])] = (*it)[2].str() + " " + (*it)[3].str();
    return pages;
}

// Rebuilds the range list the converter should hand over: page 3 with object "10 0" gives "10 0
// obj 2;", the index being the page minus one. objects.at throws if qpdf listed no such page, so a
// wrong page number fails loudly.
std::string ExpectedRanges(const std::string& pdf, std::initializer_list<int> pages) {
    const std::map<int, std::string> objects = PageObjects(pdf);
    std::string text;
    for (int page : pages) text += objects.at(page) + " obj " + std::to_string(page - 1) + ";";
    return text;
}

struct ConverterTest : ::testing::Test {
    HostRun host;

    std::string MakeDocument(const std::string& name, int pages) {
        const std::string path = host.File(name);
        // Pages use the default spec; the shell command quotes both paths so a name with a line
        // break reaches qpdf as one argument.
        WritePdf(path, std::vector<PdfPageSpec>(size_t(pages)));
        const std::string command = "qpdf --show-pages '" + path + "' > '" + path + ".pages'";
        EXPECT_EQ(std::system(command.c_str()), 0) << "qpdf lists the pages";
        return path;
    }
    // Temp() is joined to the file name with no separator added.
    std::string ResultFile() const { return HostRun::Read(host.Temp() + "PDFInfo.dat"); }
};

TEST_F(ConverterTest, DefaultsGiveSixLinesWithCarriageReturns) {
    const std::string pdf = MakeDocument("three.pdf", 3);
    // No page choice is made, so all three pages appear in order.
    const HostResult run = host.Run({"click 1006", "choose-file " + pdf, "click 1"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ResultFile(), ResultFileOf(pdf, ExpectedRanges(pdf, {1, 2, 3}), "1.000000", 0));
}

TEST_F(ConverterTest, DrawingOptionsReachTheResultFile) {
    const std::string pdf = MakeDocument("one.pdf", 1);
    struct Case {
        std::vector<std::string> advanced;
        std::string scale;
        int scaleToFit;
        bool numberMessage;
    } cases[] = {
        {{"type 1005 0.5"}, "0.500000", 0, false},
        {{"type 1005 2.5", "click 1023"}, "-1.000000", 1, false},
        {{"type 1005 abc"}, "1.000000", 0, true},
    };
    // A typed scale of 0.5 is passed through. With the extra click, scale is written as -1 and
    // scale-to-fit as 1 whatever was typed. Text that is no number raises a message, which is
    // answered, and the scale stays at 1.
    for (const Case& c : cases) {
        std::vector<std::string> script{"click 1006", "choose-file " + pdf, "tab 1"};
        script.insert(script.end(), c.advanced.begin(), c.advanced.end());
        script.push_back("click 1");
        // The message box waits for an answer, so the script must give one before the run can end.
        if (c.numberMessage) script.push_back("answer ok");
        const HostResult run = host.Run(script);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(ResultFile(), ResultFileOf(pdf, ExpectedRanges(pdf, {1}), c.scale, c.scaleToFit))
            << c.advanced.front();
        EXPECT_EQ(run.err.find("message box: Please enter a number.") != std::string::npos, c.numberMessage) << run.err;
    }
}

TEST_F(ConverterTest, EmptyPathIsReportedAndTheWindowStaysOpen) {
    const std::string pdf = MakeDocument("one.pdf", 1);
    // The first confirm with an empty path raises a message; once it is answered the window is
    // still there to take a typed path and a second confirm.
    const HostResult run = host.Run({"click 1", "answer ok", "type 1032 " + pdf, "click 1"});
    EXPECT_NE(run.err.find("message box: Input PDF file is empty."), std::string::npos) << run.err;
    EXPECT_EQ(run.exitStatus, 0);
    // A typed path without browsing: no document, so no pages.
    EXPECT_EQ(ResultFile(), ResultFileOf(pdf, "", "1.000000", 0));
}

// A file name may hold a line break. The result file has one line per value,
// so Convert refuses such a path there, and the window stays open for another
// choice; the out-parameters carry the path exactly. The file is chosen in
// the built-in file dialog, as a user would pick it from the folder's list.
TEST_F(ConverterTest, PathWithALineBreak) {
    host.environment = "PDFIMPORT_FILE_DIALOG=builtin";
    const std::string fine = MakeDocument("fine.pdf", 1);
    const std::string message =
        "message box: Input PDF file path contains a line break. Rename the file or its folder and choose it "
        "again.\n";
    for (const char* name : {"a\nb.pdf", "a\rb.pdf", "a\r\nb.pdf"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        // The folder is rebuilt for each name so that the file picked from its list is the one
        // just made.
        std::filesystem::remove_all(host.File("docs"));
        std::filesystem::create_directory(host.File("docs"));
        const std::string pdf = MakeDocument(std::string("docs/") + name, 1);
        // The folder, then its only file from the list.
        const std::vector<std::string> choose{
            "click 1006", "type 1122 " + host.File("docs"), "key Enter", "key shift+Tab", "key End", "key Enter"};

        std::vector<std::string> script = choose;
        script.insert(script.end(),
                      {"click 1", "answer ok", "click 1006", "type 1122 " + fine, "key Enter", "click 1"});
        // Through GetPDFInfo2Out the refused name costs one message; then the fine document is
        // chosen and confirmed, and only its name reaches the result file.
        HostResult run = host.Run(script, "GetPDFInfo2Out");
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(ResultFile(), ResultFileOf(fine, ExpectedRanges(fine, {1}), "1.000000", 0));

        script = choose;
        script.push_back("click 1");
        // Through GetPDFInfo the same name is confirmed and must be printed unaltered, with no
        // message box.
        run = host.Run(script, "GetPDFInfo");
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("InputFile: " + pdf + "\nRanglist: " + ExpectedRanges(pdf, {1}) + "\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    }
}

// With no page selected the caller still receives a range list: empty, not
// null.
TEST_F(ConverterTest, NoPageSelectedHandsOverAnEmptyRangeList) {
    const std::string ten = MakeDocument("ten.pdf", 10);
    const std::string typed = host.File("typed.pdf");
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string path;
    } cases[] = {
        {"typed path, no document", {"type 1032 " + typed, "click 1"}, typed},
        {"page list naming no page",
         {"click 1006", "choose-file " + ten, "click 1014", "type 1015 11,0,x", "click 1"},
         ten},
    };
    // Both entry points must print an empty Ranglist line followed directly by the Scale it line.
    // This holds for a path typed without a loaded document and for a list naming only pages
    // outside the ten.
    for (const char* entry : {"GetPDFInfo", "GetPDFInfoOut"}) {
        for (const Case& c : cases) {
            const HostResult run = host.Run(c.script, entry);
            EXPECT_EQ(run.exitStatus, 0) << entry << " " << c.name << "\n" << run.err;
            EXPECT_NE(run.out.find("InputFile: " + c.path + "\nRanglist: \nScale it:"), std::string::npos)
                << entry << " " << c.name << "\n"
                << run.out;
        }
    }
}

// Open hands the path in the edit to the desktop, Help the help file beside
// the library. A stand-in for xdg-open writes down what it was given.
TEST_F(ConverterTest, OpenAndHelpHandTheirFileToTheDesktop) {
    const std::string bin = host.File("bin");
    const std::string opened = host.File("opened.txt");
    std::filesystem::create_directory(bin);
    // The script appends its first argument as one line, so the file shows what was opened and how
    // often.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // The new folder comes first in PATH, so it is found before any installed xdg-open.
    host.environment = "PATH='" + bin + "':\"$PATH\"";

    const std::string pdf = MakeDocument("one.pdf", 1);
    const std::string other = host.File("other.pdf");
    // The help file is expected beside the library's canonical path, with links resolved.
    const std::string help = (std::filesystem::canonical(PDFIMPORT_LIBRARY).parent_path() / "Velmont64.chm").string();
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string expected;
    } cases[] = {
        {"Open", {"click 1006", "choose-file " + pdf, "click 1044", "key Escape"}, pdf},
        {"Open after typing another path",
         {"click 1006", "choose-file " + pdf, "type 1032 " + other, "click 1044", "key Escape"},
         other},
        {"Help", {"click 134", "menu 116", "key Escape"}, help},
    };
    for (const Case& c : cases) {
        // Cleared before each case so that one case's line can't satisfy the next.
        std::filesystem::remove(opened);
        const HostResult run = host.Run(c.script);
        // Escape closes the window, which the host reports as exit status 1.
        EXPECT_EQ(run.exitStatus, 1) << c.name << "\n" << run.err;
        // The opener runs apart from the host, which does not wait for it.
        for (int i = 0; i < 1200 && HostRun::Read(opened).empty(); ++i) usleep(50 * 1000);
        EXPECT_EQ(HostRun::Read(opened), c.expected + "\n") << c.name;
        EXPECT_EQ(run.err.find("message box"), std::string::npos) << c.name << "\n" << run.err;
    }
}

TEST_F(ConverterTest, CancellingTouchesNothing) {
    // A result file already in place must come through every cancelled run unchanged.
    std::ofstream(host.Temp() + "PDFInfo.dat", std::ios::binary) << "earlier result";
    const std::string pdf = MakeDocument("one.pdf", 1);
    for (const char* cancel : {"click 2", "key Escape"}) {
        // Each of the four entry points is cancelled both ways; each run must give exit status 1
        // and result 0, with no warning printed.
        for (const char* entry : {"GetPDFInfo2Out", "GetPDFInfo", "GetPDFInfoOut", "GetPDFInfo2"}) {
            const HostResult run = host.Run({"click 1006", "choose-file " + pdf, cancel}, entry);
            EXPECT_EQ(run.exitStatus, 1) << cancel << " " << entry;
            EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;
        }
    }
    EXPECT_EQ(ResultFile(), "earlier result");
}

TEST_F(ConverterTest, OutParameterEntryHandsOverPathAndFlags) {
    const std::string pdf = MakeDocument("two.pdf", 2);
    // The two clicks on the second tab are expected to clear Fill it and Has width, which
    // GetPDFInfo prints with a space after each colon.
    const HostResult run =
        host.Run({"click 1006", "choose-file " + pdf, "tab 1", "click 1020", "click 1027", "click 1"}, "GetPDFInfo");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("InputFile: " + pdf + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Ranglist: " + ExpectedRanges(pdf, {1, 2}) + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Scale it: 0\nFill it: 0\nHas width: 0\n"), std::string::npos) << run.out;
}

TEST_F(ConverterTest, UnwritableTemporaryDirectoryGivesResultZero) {
    const std::string pdf = MakeDocument("one.pdf", 1);
    const HostResult run =
        host.Run({"click 1006", "choose-file " + pdf, "click 1"}, "GetPDFInfo2Out", host.File("no/such/folder/"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
    // The failure shows only as result 0, with nothing shown to the user.
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
}

TEST_F(ConverterTest, PageChoicesBecomeObjectReferencesInPageOrder) {
    const std::string ten = MakeDocument("ten.pdf", 10);
    const std::string one = MakeDocument("one.pdf", 1);
    struct Case {
        std::string pdf;
        std::vector<std::string> choice;
        std::vector<int> pages;
    } cases[] = {
        {ten, {"click 1014", "type 1015 1,3,5-12"}, {1, 3, 5, 6, 7, 8, 9, 10}},
        {ten, {"click 1014", "type 1015 3,1,3"}, {1, 3}},
        {ten, {"click 1014", "type 1015 -3"}, {1, 2, 3}},
        {ten, {"click 1014", "type 1015 2-5-9"}, {2, 3, 4, 5}},
        {ten, {"click 1014", "type 1015 9-40"}, {9, 10}},
        {ten, {"click 1014", "type 1015 11,0,x"}, {}},
        {ten, {"key Down", "click 1013"}, {2}},
        {ten, {"click 1013", "key PageDown", "key PageDown", "key Up"}, {2}},
        {one, {}, {1}},
    };
    // Pages come out in ascending order, once each: "3,1,3" gives 1 and 3, "-3" starts at page 1
    // and "9-40" stops at 10. Both keyboard cases end on page 2, and the one-page document with no
    // choice gives page 1.
    for (const Case& c : cases) {
        std::vector<std::string> script{"click 1006", "choose-file " + c.pdf};
        script.insert(script.end(), c.choice.begin(), c.choice.end());
        script.push_back("click 1");
        const HostResult run = host.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        std::string ranges;
        // Built page by page; each call ends its entry with its own semicolon, so the pieces join
        // into the full list.
        for (int page : c.pages) ranges += ExpectedRanges(c.pdf, {page});
        EXPECT_EQ(ResultFile(), ResultFileOf(c.pdf, ranges, "1.000000", 0)) << ::testing::PrintToString(c.choice);
    }
}

TEST_F(ConverterTest, SettingsFileIsWrittenBesideTheProgram) {
    // Closing at once still writes ImageSet.dat with the default values.
    const HostResult run = host.Run({"key Escape"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(HostRun::Read(host.File("ImageSet.dat")),
              "LineType:1\r\nbackground:1\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\nLayoutpreImg:0\r\n");
    // A hand-made file with a key in other case, a value after a space and a line without a colon.
    // The rewrite shows that key matching ignores case, the space is accepted and the bad line is
    // skipped. Keys not in the file keep their defaults, and the file is written back in fixed
    // order with CRLF endings.
    std::ofstream(host.File("ImageSet.dat"), std::ios::binary) << "linetype:0\nLayoutpreImg: 7\nno colon\n";
    host.Run({"key Escape"});
    EXPECT_EQ(HostRun::Read(host.File("ImageSet.dat")),
              "LineType:0\r\nbackground:1\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\nLayoutpreImg:7\r\n");
}

// Returns the first dump line whose first word is the id and which names the kind, or an empty
// string, on which the callers' find checks then fail. The space after the id keeps 100 from
// matching a line for 1002.
std::string ControlLine(const std::string& dump, int id, const std::string& kind) {
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        // Dump lines may be indented.
        const size_t start = line.find_first_not_of(' ');
        if (line.compare(start, std::to_string(id).size() + 1, std::to_string(id) + " ") == 0 &&
            line.find("kind=" + kind) != std::string::npos)
            return line;
    }
    return "";
}

TEST_F(ConverterTest, StepsFollowThePageCount) {
    const std::string three = MakeDocument("three.pdf", 3);
    const std::string dump = host.File("dump.txt");
    // The first dump comes before any document is loaded, after a key press that must change
    // nothing. The last comes after three steps forward from page 1 of three.
    const HostResult run = host.Run({"dump " + dump + ".fresh", "key Down", "click 1006", "choose-file " + three,
                                     "dump " + dump + ".loaded", "click 1003", "click 1003", "key Down",
                                     "dump " + dump + ".last", "key Escape"});
    ASSERT_EQ(run.exitStatus, 1) << run.err;
    const std::string fresh = HostRun::Read(dump + ".fresh");
    // Before loading, 1002, 1003 and 1044 are disabled and 1004 shows two spaces.
    EXPECT_NE(ControlLine(fresh, 1002, "Button").find("enabled=0"), std::string::npos);
    EXPECT_NE(ControlLine(fresh, 1003, "Button").find("enabled=0"), std::string::npos);
    EXPECT_NE(ControlLine(fresh, 1004, "Static").find("text=\"  \""), std::string::npos);
    EXPECT_NE(ControlLine(fresh, 1044, "Static").find("enabled=0"), std::string::npos);

    const std::string loaded = HostRun::Read(dump + ".loaded");
    EXPECT_NE(ControlLine(loaded, 1004, "Static").find("text=\"1\""), std::string::npos) << loaded;
    EXPECT_NE(ControlLine(loaded, 1005, "Static").find("text=\"3\""), std::string::npos);
    EXPECT_NE(ControlLine(loaded, 1003, "Button").find("enabled=1"), std::string::npos);
    EXPECT_NE(ControlLine(loaded, 1044, "Static").find("enabled=1"), std::string::npos);

    const std::string last = HostRun::Read(dump + ".last");
    // Stepping stops at page 3: there 1003 is disabled and 1002 enabled.
    EXPECT_NE(ControlLine(last, 1004, "Static").find("text=\"3\""), std::string::npos) << last;
    EXPECT_NE(ControlLine(last, 1003, "Button").find("enabled=0"), std::string::npos);
    EXPECT_NE(ControlLine(last, 1002, "Button").find("enabled=1"), std::string::npos);
}

TEST_F(ConverterTest, PageImagesAreReusedAndOverwritten) {
    const std::string three = MakeDocument("three.pdf", 3);
    const std::string other = host.File("other.pdf");
    PdfPageSpec landscape;
    // A page of another shape, so its image file has a different size.
    landscape.width = 792;
    landscape.height = 612;
    WritePdf(other, {landscape});
    const std::string first = host.Temp() + "ATemp1.ppm";
    auto size = [](const std::string& path) {
        struct stat info {};
        // Gives -1 for a missing file, which fails the checks that want a positive size.
        return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1L;
    };
    // Every page shown gets its file; the next document's page 1 replaces
    // the first document's.
    host.Run({"click 1006", "choose-file " + three, "key Down", "key Escape"});
    const long portrait = size(first);
    EXPECT_GT(portrait, 0);
    EXPECT_GT(size(host.Temp() + "ATemp2.ppm"), 0);
    host.Run({"click 1006", "choose-file " + other, "key Escape"});
    // Same name but a different size: the second document's page 1 was written over the first
    // one's.
    EXPECT_NE(size(first), portrait) << "a second document overwrites ATemp1.ppm";
}

TEST_F(ConverterTest, FileThatIsNoPdfKeepsThePreviousDocument) {
    const std::string three = MakeDocument("three.pdf", 3);
    // Opened as a PDF, this text fails to load.
    std::ofstream(host.File("notes.pdf")) << "not a PDF at all";
    const std::string dump = host.File("dump.txt");
    const HostResult run = host.Run({"click 1006", "choose-file " + three, "click 1006",
                                     "choose-file " + host.File("notes.pdf"), "dump " + dump, "key Escape"});
    // The rejected file raises no message, and 1005 still shows the three pages of the earlier
    // document.
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    const std::string after = HostRun::Read(dump);
    EXPECT_NE(ControlLine(after, 1005, "Static").find("text=\"3\""), std::string::npos) << after;
}

TEST_F(ConverterTest, LongAndEmptyDocuments) {
    const std::string many = MakeDocument("many.pdf", 250);
    HostResult run = host.Run({"click 1006", "choose-file " + many, "click 1"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string ranges;
    // Each of the 250 pages gets its own entry, in order.
    for (int page = 1; page <= 250; ++page) ranges += ExpectedRanges(many, {page});
    EXPECT_EQ(ResultFile(), ResultFileOf(many, ranges, "1.000000", 0));

    // A page tree that counts no page opens, but there is nothing to show.
    const std::string empty = host.File("empty.pdf");
    // Written with no pages.
    WritePdf(empty, {});
    const std::string dump = host.File("dump.txt");
    run = host.Run({"click 1006", "choose-file " + empty, "dump " + dump, "click 1"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string after = HostRun::Read(dump);
    // With nothing to show, 1044 and 1003 stay disabled, 1005 is blank and the range list is
    // empty.
    EXPECT_NE(ControlLine(after, 1044, "Static").find("enabled=0"), std::string::npos) << after;
    EXPECT_NE(ControlLine(after, 1003, "Button").find("enabled=0"), std::string::npos);
    EXPECT_NE(ControlLine(after, 1005, "Static").find("text=\"  \""), std::string::npos);
    EXPECT_EQ(ResultFile(), ResultFileOf(empty, "", "1.000000", 0));
}

TEST_F(ConverterTest, OnePageDocumentEnablesOnlyTheLink) {
    const std::string one = MakeDocument("one.pdf", 1);
    const std::string dump = host.File("dump.txt");
    const HostResult run = host.Run({"click 1006", "choose-file " + one, "dump " + dump, "key Escape"});
    ASSERT_EQ(run.exitStatus, 1) << run.err;
    const std::string after = HostRun::Read(dump);
    // One page leaves nowhere to step, so 1002 and 1003 stay disabled while 1044 becomes enabled.
    EXPECT_NE(ControlLine(after, 1002, "Button").find("enabled=0"), std::string::npos) << after;
    EXPECT_NE(ControlLine(after, 1003, "Button").find("enabled=0"), std::string::npos);
    EXPECT_NE(ControlLine(after, 1044, "Static").find("enabled=1"), std::string::npos);
    EXPECT_NE(ControlLine(after, 1004, "Static").find("text=\"1\""), std::string::npos);
    EXPECT_NE(ControlLine(after, 1005, "Static").find("text=\"1\""), std::string::npos);
}

}  // namespace
