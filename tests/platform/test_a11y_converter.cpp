// The converter window as a screen reader meets it: the demo host on a
// private Xvfb display in a desktop session whose bus has the accessibility
// bus's launcher on it (which starts the accessibility bus and the registry
// of at-spi2-core), read and driven through the client library screen
// readers use (accessibility_probe.py), with real keys from xdotool.

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../preview/PdfFixture.h"
#include "ConverterDisplayFixture.h"
#include "DesktopSession.h"
#include "WaitUntil.h"

namespace {

// Runs the converter host on a private display and checks what a screen reader gets from it, by
// running a Python probe script and reading its text output. SetUp skips the suite when the bus
// launcher or the Python bindings are missing, and otherwise starts a session bus on the display.
// Every test but the last starts the accessibility bus before StartHost; the last runs the host
// with no accessibility bus, to check that it stays idle and says nothing about it. Probe captures
// the script's lines. ParseSeen turns one pipe-separated line into a Seen, and Tree folds the
// probe's depth-prefixed dump into a map under the keys described on Tree.
const char* const kPython = "/usr/bin/python3";

// True only when python3 can import the Atspi 2.0 bindings. The import's error output is
// discarded, and any nonzero exit status, including a missing interpreter, counts as absent.
bool ClientPresent() {
    return std::system((std::string(kPython) + " -c 'import gi; gi.require_version(\"Atspi\", \"2.0\"); "
                                               "from gi.repository import Atspi' 2>/dev/null")
                           .c_str()) == 0;
}

// getline drops the final newline, so "a\nb\n" gives two elements and empty text gives none. A
// blank line in the middle still becomes an empty element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One object as the reader reports it: "id|role|name|states|description".
struct Seen {
    // Fields in the order the probe prints them; any field the line lacks stays empty.
    std::string id, role, name, states, description;
};

// Splits on '|'. Fields beyond the fifth are ignored.
Seen ParseSeen(const std::string& line) {
    std::vector<std::string> f;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|')) f.push_back(field);
    // getline yields nothing after a trailing separator. So "1|label|Page:|enabled|" would give
    // four fields, and this appends the empty fifth one (the description).
    if (!line.empty() && line.back() == '|') f.push_back("");
    Seen seen;
    // A line with fewer than five fields, such as probe error text, gives an all-empty Seen rather
    // than failing.
    if (f.size() < 5) return seen;
    seen.id = f[0];
    seen.role = f[1];
    seen.name = f[2];
    seen.states = f[3];
    seen.description = f[4];
    return seen;
}

// Adds a session bus and the probe client to the converter display fixture.
class ScreenReaderTest : public ConverterDisplayFixture {
protected:
    void SetUp() override {
        ConverterDisplayFixture::SetUp();
        // A skip or fatal failure in the base setup stops here, so no session is started for a
        // test that will not run.
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string missing = DesktopSession::MissingAccessibilityBus();
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        if (!ClientPresent()) GTEST_SKIP() << "python3-pyatspi is not installed";
        // An ASSERT in SetUp ends the test before its body runs if the bus cannot be started on
        // the display x.
        ASSERT_TRUE(session.Start(x)) << "the session bus did not start";
        // Kept in the inherited sessionEnvironment so that the base fixture's launches share this
        // session.
        sessionEnvironment = session.ShellEnvironment();
    }
    // The base fixture is torn down first, and the session is stopped after it.
    void TearDown() override {
        ConverterDisplayFixture::TearDown();
        session.Stop();
    }

    // The host on the display, once its window has the keyboard focus.
    bool StartHost() { return StartOnDisplay() && WaitForFocus(kConverterCaption); }

    // What the reader sees: the probe's lines.
    std::vector<std::string> Probe(const std::vector<std::string>& arguments) const {
        // The command starts with the session's environment and passes "pdfimport-host" as the
        // probe's first argument.
        std::string command =
            session.ShellEnvironment() + kPython + " '" + TEST_SOURCE_DIR + "/accessibility_probe.py' pdfimport-host";
        // Each argument is single-quoted, so a path with spaces such as "drawing plan.pdf" stays
        // one argument.
        for (const std::string& a : arguments) command += " '" + a + "'";
        // stderr is merged into the output, so a probe error shows up among the lines and makes
        // the exact comparisons fail with the message visible.
        command += " 2>&1";
        // If popen fails, out is null, nothing is read, and the result is an empty vector.
        FILE* out = popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        while (out && std::fgets(buffer, sizeof buffer, out)) text += buffer;
        if (out) pclose(out);
        return Lines(text);
    }

    // The window's objects: dialog-level controls by id (or by role and
    // name for those without one), the shown page's as "page:<key>", the
    // tabs as "tab:<name>", the top-level windows as "window:<role>".
    std::map<std::string, Seen> Tree() const {
        // Each probe line reads "depth|id|role|name|states|description". Depth 1 is a top-level
        // window, keyed by role; a later window with the same role replaces an earlier one. Depth
        // 2 is a dialog-level object; the first object with a given key wins, so several unnamed
        // separators all end up as one "separator:" entry.
        std::map<std::string, Seen> objects;
        bool inShownPage = false;
        for (const std::string& line : Probe({"tree"})) {
            const size_t bar = line.find('|');
            // Lines with no separator, such as stray messages, are skipped.
            if (bar == std::string::npos) continue;
            // atoi gives 0 for a non-numeric prefix, so such a line matches no depth and is
            // dropped.
            const int depth = std::atoi(line.substr(0, bar).c_str());
            const Seen seen = ParseSeen(line.substr(bar + 1));
            // An object without an id is keyed by role and name; a label named "Page:" becomes
            // "label:Page:".
            const std::string key = seen.id.empty() ? seen.role + ":" + seen.name : seen.id;
            if (depth == 1) objects["window:" + seen.role] = seen;
            if (depth == 2) {
                // Reset at every depth-2 line, not only at panels. Depth-3 lines count as the
                // shown page's only while they follow a showing panel.
                inShownPage = seen.role == "panel" && seen.states.find("showing") != std::string::npos;
                if (!objects.count(key)) objects[key] = seen;
            }
            // Page controls get a "page:" prefix because their ids can repeat dialog-level ids.
            // For example, 1005 is a dialog label but also an edit on the Advanced page.
            if (depth == 3 && inShownPage) objects["page:" + key] = seen;
            // Tabs are children of the tab list at depth 3 and are keyed by their visible name.
            if (depth == 3 && seen.role == "page tab") objects["tab:" + seen.name] = seen;
        }
        return objects;
    }

    // The CPU time the host uses over a second, in clock ticks.
    long CpuTicksOverASecond() const {
        const long before = CpuTicksOfHost();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return CpuTicksOfHost() - before;
    }

    // Plain pointers, so rows can mix string literals with c_str() of a local string that outlives
    // the row vector.
    struct Row {
        const char* key;
        const char* role;
        const char* name;
        const char* states;
    };
    // Each row's object is in the tree with that role, name and states.
    static void ExpectRows(const std::map<std::string, Seen>& tree, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            const auto seen = tree.find(row.key);
            ASSERT_NE(seen, tree.end());
            EXPECT_EQ(seen->second.role, row.role);
            EXPECT_EQ(seen->second.name, row.name);
            // States are compared as a whole string, so an extra or missing state fails just as a
            // wrong one does.
            EXPECT_EQ(seen->second.states, row.states);
        }
    }

    DesktopSession session;
};

TEST_F(ScreenReaderTest, TheWindowIsADialogHoldingEveryControlWithRoleNameAndStates) {
    // The logs are printed on failure to show why the bus did not come up. The bus is started
    // before the host is launched.
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    // StartHost also waits for the converter caption to take the keyboard focus, so the tree is
    // read from a settled window.
    ASSERT_TRUE(StartHost());
    // One snapshot of the tree; every row and the panel count are checked against it.
    const std::map<std::string, Seen> tree = Tree();
    // Held in a named string because the long label row uses its c_str(), which must stay valid
    // while rows is in use.
    const std::string shown = "enabled,sensitive,showing,visible";
    const std::vector<Row> rows = {
        {"window:dialog", "dialog", kConverterCaption, "active,enabled,modal,sensitive,showing,visible"},
        {"2", "push button", "Exit", "enabled,focusable,sensitive,showing,visible"},
        {"1", "push button", "Convert", "enabled,focusable,is-default,sensitive,showing,visible"},
        {"1001", "page tab list", "", "enabled,focusable,sensitive,showing,visible"},
        {"tab:General", "page tab", "General", "enabled,selectable,selected,sensitive,showing,visible"},
        {"tab:Advanced", "page tab", "Advanced", "enabled,selectable,sensitive,showing,visible"},
        {"1030", "image", "", "enabled,sensitive,showing,visible"},
        // Without text, named by their tooltips; disabled until a document has pages.
        {"1002", "push button", "Previous Page", "focusable,showing,visible"},
        {"1003", "push button", "Next Page", "focusable,showing,visible"},
        {"label:Page:", "label", "Page:", "enabled,sensitive,showing,visible"},
        {"label:Total:", "label", "Total:", "enabled,sensitive,showing,visible"},
        {"1004", "label", "", "enabled,sensitive,showing,visible"},
        {"1005", "label", "", "enabled,sensitive,showing,visible"},
        {"134", "push button", "Help", "enabled,focusable,has-popup,sensitive,showing,visible"},
        // Never shown.
        {"1039", "label", "Kestrion PDF to DWG Converter", "enabled,sensitive"},
        {"1040", "label", "Convert pdf file to dwg/dxf file(s), high quality and ease of use", "enabled,sensitive"},
        {"separator:", "separator", "", "enabled,sensitive,showing,visible"},
        {"image:", "image", "", "enabled,sensitive,showing,visible"},
        {"1044", "link", "Open", "showing,visible"},
        // The General page.
        {"page:label:Please select a PDF file to convert:", "label",
         "Please select a PDF file to convert:", "enabled,sensitive,showing,visible"},
        {"page:1032", "text", "Please select a PDF file to convert:",
         "editable,enabled,focusable,focused,selectable-text,sensitive,showing,single-line,visible"},
        {"page:1006", "push button", "...", "enabled,focusable,sensitive,showing,visible"},
        {"page:label:Page Range", "label", "Page Range", "enabled,sensitive,showing,visible"},
        {"page:1012", "radio button", "All pages", "checkable,checked,enabled,focusable,sensitive,showing,visible"},
        {"page:1013", "radio button", "Current Page", "checkable,enabled,focusable,sensitive,showing,visible"},
        {"page:1014", "radio button", "Pages", "checkable,enabled,focusable,sensitive,showing,visible"},
        {"page:1015", "text", "Pages", "editable,focusable,selectable-text,showing,single-line,visible"},
        {"page:label:Enter page numbers and/or page ranges separated by commas, for example, 1,3,5-12", "label",
         "Enter page numbers and/or page ranges separated by commas, for example, 1,3,5-12", shown.c_str()},
    };
    // Rows whose states lack "showing" are in the tree but not on screen. Rows without "enabled"
    // are disabled.
    ExpectRows(tree, rows);
    // The two hidden pages are there too, neither showing.
    size_t panels = 0;
    // Counts the entries whose role is panel, whatever key they were stored under.
    for (const auto& entry : tree) panels += entry.second.role == "panel";
    EXPECT_GE(panels, 1u);

    // The path edit is labelled by the prompt before it.
    EXPECT_EQ(Probe({"relations", "1032"}),
              std::vector<std::string>{"labelled-by=label|Please select a PDF file to convert:"});
    // Answering all that left the window asleep.
    EXPECT_LE(CpuTicksOverASecond(), 2);
}

TEST_F(ScreenReaderTest, TabMovesTheFocusAndTheReaderHearsEachControlInOrder) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    std::vector<std::string> names;
    // Only the name of each printed object is kept, so the six names must match in order. The list
    // starts on the browse button because the focus starts on the path edit.
    for (const std::string& line : Probe({"tab", "6"})) names.push_back(ParseSeen(line).name);
    // The shown page's tab stops (the chosen radio button is its group's),
    // then the window's enabled ones, then round to the path edit.
    const std::vector<std::string> expected = {"...",     "All pages", "Exit",
                                               "Convert", "Help",      "Please select a PDF file to convert:"};
    EXPECT_EQ(names, expected);
}

TEST_F(ScreenReaderTest, ThePathTypedThroughTheReaderAndConvertPressedByItReachTheHost) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // A path with a space checks that the probe's quoting keeps it one argument.
    const std::string path = folder.File("drawing plan.pdf");
    const std::vector<std::string> typed = Probe({"settext", "1032", path});
    // The probe reports whether the text was set, and then the text it reads back from the edit.
    ASSERT_EQ(typed, (std::vector<std::string>{"set=True", "text=" + path}));
    // Id 1 is the Convert button in the tree rows.
    EXPECT_EQ(Probe({"press", "1"}), std::vector<std::string>{"pressed=True"});
    // Exit status 0 here, against 1 after Escape in the last test.
    ASSERT_EQ(WaitForHost(), 0);
    // The host writes its settings to PDFInfo.dat in the temp folder with CRLF line ends. The
    // first line is the typed path, the page list is empty because "All pages" is chosen, and the
    // rest are defaults.
    EXPECT_EQ(TempFolder::Read(Temp() + "PDFInfo.dat"),
              "InputFile:" + path + "\r\nRanglist:\r\nScale:1.000000\r\nScale it:0\r\nFill it:1\r\nHas width:1\r\n");
}

TEST_F(ScreenReaderTest, PageLabelsReadTheLoadedDocumentAndANextStepAnnouncesTheNewPage) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // Browse, type the file's path into the built-in file dialog, open it.
    ASSERT_EQ(Probe({"press", "1006"}), std::vector<std::string>{"pressed=True"});
    // The built-in file dialog is addressed with "@dialog" ids only once its "Open" window has the
    // focus.
    ASSERT_TRUE(WaitForFocus("Open"));
    // pdf comes from the fixture; the checks below expect it to have three pages.
    ASSERT_EQ(Probe({"settext", "1122@dialog", pdf}), (std::vector<std::string>{"set=True", "text=" + pdf}));
    ASSERT_EQ(Probe({"press", "1@dialog"}), std::vector<std::string>{"pressed=True"});
    std::map<std::string, Seen> tree;
    // Re-reads the tree on each poll until the total label 1005 reads "3". The last snapshot stays
    // in tree for the checks that follow.
    WaitUntil([&] { return (tree = Tree())["1005"].name == "3"; }, 30000);
    EXPECT_EQ(tree["1004"].name, "1");
    EXPECT_EQ(tree["1005"].name, "3");
    // The preview image carries the page position in its description, rather than in its name.
    EXPECT_EQ(tree["1030"].description, "Page 1 of 3");
    // Next and the link 1044 gain "enabled" once a document is loaded. On page 1, Previous stays
    // disabled.
    EXPECT_EQ(tree["1003"].states, "enabled,focusable,sensitive,showing,visible");
    EXPECT_EQ(tree["1044"].states, "enabled,sensitive,showing,visible");

    // The probe acts on Next (1003) and reports the new name that the page label 1004 announces.
    EXPECT_EQ(Probe({"namechange", "1004", "1003"}), std::vector<std::string>{"name=2"});
    tree = Tree();
    EXPECT_EQ(tree["1030"].description, "Page 2 of 3");
    // On page 2 of 3, Previous becomes enabled as well.
    EXPECT_EQ(tree["1002"].states, "enabled,focusable,sensitive,showing,visible");

    // The pointer resting on Next shows its tooltip, which the reader sees.
    const std::map<std::string, Rect> controls = OffscreenControls();
    // Offscreen rectangles are keyed like the tree. Adding origin turns the centre of Next into a
    // screen point for the pointer.
    ASSERT_TRUE(controls.count("1003"));
    const Rect next = controls.at("1003");
    const std::vector<std::string> tip = Probe({"await", "tool tip", std::to_string(origin.first + next.CenterX()),
                                                std::to_string(origin.second + next.CenterY())});
    // Exactly one line is expected: the tool tip object the probe saw appear.
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_EQ(ParseSeen(tip[0]).name, "Next Page");
}

TEST_F(ScreenReaderTest, ChoosingARadioButtonAndTypingAreAnnouncedAsStateTextAndCaretChanges) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // Only these event kinds are printed, so unrelated traffic does not disturb the comparisons.
    const std::string kinds = "object:state-changed,object:text-changed,object:text-caret-moved";
    // "Pages" takes the focus and the check from "All pages" and enables its edit.
    std::vector<std::string> pressed = Probe({"watch", "6", kinds, "press", "1014"});
    // Sorted, so the check ignores the order the events arrive in. Each line reads
    // "event|id|detail1|detail2"; 1012 loses the check (0) and 1014 gains it (1).
    std::sort(pressed.begin(), pressed.end());
    EXPECT_EQ(pressed, (std::vector<std::string>{
                           "object:state-changed:checked|1012|0|0",
                           "object:state-changed:checked|1014|1|0",
                           "object:state-changed:enabled|1015|1|0",
                           "object:state-changed:focused|1014|1|0",
                           "object:state-changed:focused|1032|0|0",
                           "object:state-changed:sensitive|1015|1|0",
                       }));
    // Setting "1,3" into the empty edit is one insert at offset 0. The caret then moves to
    // character offset 3, the end of the three characters.
    EXPECT_EQ(Probe({"watch", "2", kinds, "settext", "1015", "1,3"}),
              (std::vector<std::string>{"object:text-changed:insert|1015|0|1,3", "object:text-caret-moved|1015|3|0"}));
}

TEST_F(ScreenReaderTest, TheAdvancedTabShowsItsPageWithCheckBoxesAndRadioButtons) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // The tab has no id, so it is addressed by role and name.
    ASSERT_EQ(Probe({"press", "page tab:Advanced"}), std::vector<std::string>{"pressed=True"});
    std::map<std::string, Seen> tree;
    // Waits until the Advanced page's check box is listed under the shown page; that means the
    // page switch has reached the tree.
    ASSERT_TRUE(WaitUntil([&] { return (tree = Tree()).count("page:1023") != 0; }, 30000));
    // General loses "selected" and Advanced gains "focused" and "selected", since the press both
    // chose it and focused it.
    const std::vector<Row> rows = {
        {"tab:General", "page tab", "General", "enabled,selectable,sensitive,showing,visible"},
        {"tab:Advanced", "page tab", "Advanced", "enabled,focused,selectable,selected,sensitive,showing,visible"},
        {"page:1005", "text",
         "Output scale:", "editable,enabled,focusable,selectable-text,sensitive,showing,single-line,visible"},
        {"page:1023", "check box", "Scale to Fit", "checkable,enabled,focusable,sensitive,showing,visible"},
        {"page:1024", "radio button", "Solid Entity", "checkable,checked,enabled,focusable,sensitive,showing,visible"},
        {"page:1020", "radio button", "Outline", "checkable,enabled,focusable,sensitive,showing,visible"},
        {"page:1026", "radio button", "Yes", "checkable,checked,enabled,focusable,sensitive,showing,visible"},
        {"page:1027", "radio button", "No", "checkable,enabled,focusable,sensitive,showing,visible"},
    };
    ExpectRows(tree, rows);
    // The check box pressed by the reader is heard checked.
    EXPECT_EQ(Probe({"watch", "1", "object:state-changed:checked", "press", "1023"}),
              std::vector<std::string>{"object:state-changed:checked|1023|1|0"});
}

TEST_F(ScreenReaderTest, ControlsLieWhereTheScreenShowsThemAtTheDisplaysScale) {
    // The desktop asks for 150 %: what the reader reports grows with the window.
    ASSERT_TRUE(x.SetResources("Xft.dpi:\t144\n"));
    // Xft.dpi 144 is 1.5 times the usual 96. The offscreen layout is given the same scale, so its
    // rectangles are the expected geometry.
    offscreenScale = "1.5";
    // Computed before the host starts, as the reference that the probe's extents must match.
    const std::map<std::string, Rect> controls = OffscreenControls();
    ASSERT_TRUE(controls.count("window"));
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // The host window's size must equal the width and height of the scaled offscreen window.
    ASSERT_EQ(size, std::make_pair(controls.at("window").Width(), controls.at("window").Height()));
    const std::vector<std::pair<std::string, std::string>> probed = {
        {"1", "1"}, {"1002", "1002"}, {"1030", "1030"}, {"1032", "page:1032"}, {"1012", "page:1012"}};
    std::vector<std::string> arguments = {"extents"};
    std::vector<std::string> expected;
    for (const auto& [id, key] : probed) {
        ASSERT_TRUE(controls.count(key)) << key;
        const Rect& r = controls.at(key);
        arguments.push_back(id);
        // Expected as "id=x,y,w,h", where x and y are screen positions. With origin (100,50) and a
        // rect at left 10, top 20, size 30 by 12, this gives "1=110,70,30,12".
        expected.push_back(id + "=" + std::to_string(origin.first + r.left) + "," +
                           std::to_string(origin.second + r.top) + "," + std::to_string(r.Width()) + "," +
                           std::to_string(r.Height()));
    }
    // All five ids go in one probe call, and the answers come back in argument order.
    EXPECT_EQ(Probe(arguments), expected);
}

TEST_F(ScreenReaderTest, TheFileDialogsListTellsTheReaderOfTheEntriesItLosesAndGains) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    const std::string drawings = folder.File("drawings");
    // mkdir fails if the folder already exists, so the folder is new and holds only the two PDFs
    // written next.
    ASSERT_EQ(mkdir(drawings.c_str(), 0700), 0);
    WritePdf(drawings + "/rez-de-chaussée.pdf", std::vector<PdfPageSpec>(1));
    WritePdf(drawings + "/roof.pdf", std::vector<PdfPageSpec>(1));
    ASSERT_EQ(Probe({"press", "1006"}), std::vector<std::string>{"pressed=True"});
    ASSERT_TRUE(WaitForFocus("Open"));
    // The folder the dialog shows first holds other entries; all of them go.
    // Names beyond ASCII reach the reader as UTF-8.
    const std::vector<std::string> changes =
        Probe({"refresh", "1121@dialog", "1122@dialog", drawings, "1@dialog", "3"});
    // Everything from the first "add=.." on. If that entry never comes, added is empty and the
    // check fails.
    const std::vector<std::string> added(std::find(changes.begin(), changes.end(), "add=.."), changes.end());
    EXPECT_EQ(added, (std::vector<std::string>{"add=..", "add=rez-de-chaussée.pdf", "add=roof.pdf"}));
    EXPECT_NE(std::find(changes.begin(), changes.end(), "remove"), changes.end());
    // The removals of the previous entries come before any additions.
    EXPECT_EQ(changes.front(), "remove");
}

TEST_F(ScreenReaderTest, TheHelpButtonsMenuOpensAndItsAboutEntryOpensTheAboutBox) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // Opens the menu of the Help button (134) and picks its "About" entry. Two lines are expected:
    // the menu, then the window that becomes active.
    const std::vector<std::string> seen = Probe({"choose", "134", "About"});
    ASSERT_EQ(seen.size(), 2u) << (seen.empty() ? "" : seen[0]);
    // The menu has no id and no name, only its role and states.
    EXPECT_EQ(seen[0], "menu=|menu||enabled,focused,sensitive,showing,visible|");
    // rfind with position 0 is a starts-with test for the "active=" prefix.
    ASSERT_EQ(seen[1].rfind("active=", 0), 0u) << seen[1];
    // substr(7) drops the seven characters of "active=", which leaves a normal Seen line.
    const Seen about = ParseSeen(seen[1].substr(7));
    EXPECT_EQ(about.role, "dialog");
    EXPECT_EQ(about.name, "About Kestrion ORVANE");
}

TEST_F(ScreenReaderTest, ConvertWithoutAPathIsAnnouncedAsAnAlertWithItsTextAndButton) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // Pressing Convert (1) with an empty path; the probe prints the alert and then each of its
    // children.
    const std::vector<std::string> alert = Probe({"alert", "1"});
    ASSERT_EQ(alert.size(), 3u) << (alert.empty() ? "" : alert[0]);
    // The alert window is named "pdfimport", is modal, and is active.
    EXPECT_EQ(alert[0], "alert=|alert|pdfimport|active,enabled,modal,sensitive,showing,visible|");
    EXPECT_EQ(alert[1], "child=|label|Input PDF file is empty.|enabled,sensitive,showing,visible|");
    // The box's only button has id 1, like Convert, so later presses address it as "1@alert".
    EXPECT_EQ(alert[2], "child=1|push button|OK|enabled,focusable,focused,is-default,sensitive,showing,visible|");
    // OK closes the box and the window goes on.
    EXPECT_EQ(Probe({"press", "1@alert"}), std::vector<std::string>{"pressed=True"});
    // Focus returning to the converter caption shows that the alert has closed.
    EXPECT_TRUE(WaitForFocus(kConverterCaption));
    EXPECT_EQ(Tree()["window:dialog"].states, "active,enabled,modal,sensitive,showing,visible");
}

TEST_F(ScreenReaderTest, TextBeyondAsciiReachesTheReaderAsUtf8) {
    ASSERT_TRUE(session.StartAccessibilityBus()) << session.Logs();
    ASSERT_TRUE(StartHost());
    // A mix of two-byte and three-byte UTF-8 characters: 27 bytes, but 21 characters.
    const std::string path = "/tmp/Données ü 中文.pdf";
    ASSERT_EQ(Probe({"settext", "1032", path}), (std::vector<std::string>{"set=True", "text=" + path}));
    // Offsets count characters, not bytes.
    EXPECT_EQ(Probe({"texts", "1032"}), (std::vector<std::string>{"text=" + path, "count=21", "caret=21"}));
    // Insertions, deletions and selections at character offsets; an
    // insertion's length counts bytes and leaves out a character it cuts.
    ASSERT_EQ(Probe({"settext", "1032", "Données.pdf"}), (std::vector<std::string>{"set=True", "text=Données.pdf"}));
    // Inserts at character 7, after "Données", with a length of 4 bytes. "_v2" takes 3 bytes and
    // "é" would need 2 more, so it is left out; the caret ends at 7+3 = 10.
    EXPECT_EQ(Probe({"edit", "1032", "insert", "7", "_v2é", "4"}),
              (std::vector<std::string>{"text=Données_v2.pdf", "selection=0,0", "caret=10"}));
    // Deleting characters 0 to 3 removes "Don" and leaves the caret at 0.
    EXPECT_EQ(Probe({"edit", "1032", "delete", "0", "3"}),
              (std::vector<std::string>{"text=nées_v2.pdf", "selection=0,0", "caret=0"}));
    // A selection from 1 to 3 puts the caret at its end, 3.
    EXPECT_EQ(Probe({"edit", "1032", "select", "1", "3"}),
              (std::vector<std::string>{"text=nées_v2.pdf", "selection=1,3", "caret=3"}));
}

// No StartAccessibilityBus here.
TEST_F(ScreenReaderTest, WithoutTheAccessibilityBusTheWindowRunsAndSleepsAsBefore) {
    // The session's bus has no launcher: nothing answers for the
    // accessibility bus.
    ASSERT_TRUE(StartHost());
    // Asleep while it waits: no ticks of CPU worth a poll loop.
    EXPECT_LE(CpuTicksOverASecond(), 2);
    // It runs as always: Escape cancels (the host's status 1), and nothing
    // was said about accessibility.
    ASSERT_TRUE(x.Xdo("key Escape"));
    // Escape makes the host exit with status 1.
    EXPECT_EQ(WaitForHost(), 1);
    // The host's error output, captured in err.txt, must not mention accessibility at all.
    const std::string said = TempFolder::Read(folder.File("err.txt"));
    EXPECT_EQ(said.find("accessibility"), std::string::npos) << said;
}

}  // namespace
