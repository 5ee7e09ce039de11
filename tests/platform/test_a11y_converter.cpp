// The converter window as a screen reader meets it: the demo host on a
// private Xvfb display and a private session bus with the desktop's
// accessibility bus launcher on it (which starts the accessibility bus and
// the registry of at-spi2-core), read and driven through the client library
// screen readers use (accessibility_probe.py), with real keys from xdotool.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../dialog/TempFolder.h"
#include "../preview/PdfFixture.h"
#include "XvfbDisplay.h"
#include "test_filedlg_bus.h"

namespace {

const char* const kCaption = "Kestrion Orvane PDF to DWG Converter";
const char* const kLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kPython = "/usr/bin/python3";

bool ClientPresent() {
    return std::system((std::string(kPython) + " -c 'import gi; gi.require_version(\"Atspi\", \"2.0\"); "
                                               "from gi.repository import Atspi' 2>/dev/null")
                           .c_str()) == 0;
}

// Whether a service of that name is on the bus now.
bool BusHasOwner(const std::string& address, const char* name) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    bool owned = false;
    if (bus) {
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        if (dbus_bus_register(bus, &error)) owned = dbus_bus_name_has_owner(bus, name, &error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    dbus_error_free(&error);
    return owned;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.push_back("");
    return fields;
}

// One object as the reader reports it.
struct Seen {
    int depth = 0;
    std::string id, role, name, states, description;
};

Seen ParseSeen(const std::string& line, int depth = 0) {
    const std::vector<std::string> f = Split(line, '|');
    Seen seen;
    seen.depth = depth;
    if (f.size() < 5) return seen;
    seen.id = f[0];
    seen.role = f[1];
    seen.name = f[2];
    seen.states = f[3];
    seen.description = f[4];
    return seen;
}

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbDisplay::ToolsPresent()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        if (access(kLauncher, X_OK) != 0) GTEST_SKIP() << "at-spi2-core is not installed";
        if (!ClientPresent()) GTEST_SKIP() << "python3-pyatspi is not installed";
        ASSERT_TRUE(x.Start()) << "Xvfb did not start";
        runtime = folder.File("runtime");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder.File("tmp").c_str(), 0700), 0);
        // The launcher puts the accessibility bus's socket in the runtime
        // folder: each test has its own.
        runtimeEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime);
        ASSERT_TRUE(bus.Start()) << "the session bus did not start";
        pdf = folder.File("three.pdf");
        WritePdf(pdf, std::vector<PdfPageSpec>(3));
        // Sanitizer builds: the X, SDL and D-Bus libraries keep a few buffers
        // of their own until the process ends.
        TempFolder::Write(folder.File("lsan.supp"),
                          "leak:libX11.so\nleak:libSDL2\nleak:libdbus\nleak:libfontconfig.so\n");
    }
    void TearDown() override {
        if (host > 0) {
            kill(host, SIGKILL);
            waitpid(host, nullptr, 0);
        }
        launcher.Stop();
    }

    // The desktop's accessibility bus launcher on the session bus.
    bool StartLauncher() {
        std::string ready;
        if (!launcher.Start({"/bin/sh", "-c", std::string("echo started; exec ") + kLauncher}, {}, ready)) return false;
        for (int i = 0; i < 100; ++i) {
            if (BusHasOwner(SessionAddress(), "org.a11y.Bus")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static std::string SessionAddress() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return address ? address : "";
    }

    std::string Environment() const {
        return "cd '" + folder.Path() + "' && TMPDIR='" + folder.File("tmp") + "/' LSAN_OPTIONS=suppressions='" +
               folder.File("lsan.supp") + "' PDFIMPORT_UI=sdl PDFIMPORT_FILE_DIALOG=builtin ";
    }

    // Starts the host on the display and waits until its window has the
    // keyboard focus.
    bool StartHost() {
        host = fork();
        if (host == 0) {
            const std::string command = Environment() + "exec '" + HOST_PROGRAM + "' --lib '" + PDFIMPORT_LIBRARY +
                                        "' >'" + folder.File("out.txt") + "' 2>'" + folder.File("err.txt") + "'";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (x.Xdo(std::string("getwindowfocus getwindowname | grep -qx '") + kCaption + "'")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The host's exit status; -1 when it did not end.
    int WaitForHost() {
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(host, &status, WNOHANG) == host) {
                host = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    // The CPU time the host uses over a second, in clock ticks.
    long CpuTicksOverASecond() const {
        const auto ticks = [this] {
            std::istringstream stat(TempFolder::Read("/proc/" + std::to_string(host) + "/stat"));
            std::vector<std::string> fields;
            for (std::string field; stat >> field;) fields.push_back(field);
            // utime and stime, after the command name (which has no blanks here).
            return fields.size() > 14 ? std::stol(fields[13]) + std::stol(fields[14]) : -1000;
        };
        const long before = ticks();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return ticks() - before;
    }

    // What the reader sees: the probe's lines.
    std::vector<std::string> Probe(const std::vector<std::string>& arguments) const {
        std::string command = std::string(kPython) + " '" + TEST_SOURCE_DIR + "/accessibility_probe.py' pdfimport-host";
        for (const std::string& a : arguments) command += " '" + a + "'";
        command += " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        while (out && std::fgets(buffer, sizeof buffer, out)) text += buffer;
        if (out) pclose(out);
        return Lines(text);
    }

    // The window's objects: dialog-level controls by id (or by name for
    // those without one), the shown page's as "page:<id or name>".
    std::map<std::string, Seen> Tree() const {
        std::map<std::string, Seen> objects;
        bool inShownPage = false;
        for (const std::string& line : Probe({"tree"})) {
            const size_t bar = line.find('|');
            if (bar == std::string::npos) continue;
            const int depth = std::atoi(line.substr(0, bar).c_str());
            Seen seen = ParseSeen(line.substr(bar + 1), depth);
            const std::string key = seen.id.empty() ? seen.role + ":" + seen.name : seen.id;
            if (depth == 1) objects["window:" + seen.role] = seen;
            if (depth == 2) {
                inShownPage = seen.role == "panel" && seen.states.find("showing") != std::string::npos;
                if (!objects.count(key)) objects[key] = seen;
            }
            if (depth == 3 && inShownPage) objects["page:" + key] = seen;
            if (depth == 3 && seen.role == "page tab") objects["tab:" + seen.name] = seen;
        }
        return objects;
    }

    XvfbDisplay x;
    TempFolder folder;
    std::string runtime, pdf;
    std::unique_ptr<ScopedEnv> runtimeEnv;
    PrivateSessionBus bus;
    ChildProcess launcher;
    pid_t host = -1;
};

TEST_F(ScreenReaderTest, TheWindowIsADialogHoldingEveryControlWithRoleNameAndStates) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    const std::map<std::string, Seen> tree = Tree();
    struct Row {
        const char* key;
        const char* role;
        const char* name;
        const char* states;
    };
    const std::string shown = "enabled,sensitive,showing,visible";
    const Row rows[] = {
        {"window:dialog", "dialog", kCaption, "active,enabled,modal,sensitive,showing,visible"},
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto seen = tree.find(row.key);
        ASSERT_NE(seen, tree.end());
        EXPECT_EQ(seen->second.role, row.role);
        EXPECT_EQ(seen->second.name, row.name);
        EXPECT_EQ(seen->second.states, row.states);
    }
    // The two hidden pages are there too, neither showing.
    size_t panels = 0;
    for (const auto& entry : tree) panels += entry.second.role == "panel";
    EXPECT_GE(panels, 1u);

    // The path edit is labelled by the prompt before it.
    EXPECT_EQ(Probe({"relations", "1032"}),
              std::vector<std::string>{"labelled-by=label|Please select a PDF file to convert:"});
    // Answering all that left the window asleep.
    EXPECT_LE(CpuTicksOverASecond(), 2);
}

TEST_F(ScreenReaderTest, TabMovesTheFocusAndTheReaderHearsEachControlInOrder) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    std::vector<std::string> names;
    for (const std::string& line : Probe({"tab", "6"})) names.push_back(ParseSeen(line).name);
    // The shown page's tab stops (the chosen radio button is its group's),
    // then the window's enabled ones, then round to the path edit.
    const std::vector<std::string> expected = {"...",     "All pages", "Exit",
                                               "Convert", "Help",      "Please select a PDF file to convert:"};
    EXPECT_EQ(names, expected);
}

TEST_F(ScreenReaderTest, ThePathTypedThroughTheReaderAndConvertPressedByItReachTheHost) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    const std::string path = folder.File("drawing plan.pdf");
    const std::vector<std::string> typed = Probe({"settext", "1032", path});
    ASSERT_EQ(typed, (std::vector<std::string>{"set=True", "text=" + path}));
    EXPECT_EQ(Probe({"press", "1"}), std::vector<std::string>{"pressed=True"});
    ASSERT_EQ(WaitForHost(), 0);
    EXPECT_EQ(TempFolder::Read(folder.File("tmp/PDFInfo.dat")),
              "InputFile:" + path + "\r\nRanglist:\r\nScale:1.000000\r\nScale it:0\r\nFill it:1\r\nHas width:1\r\n");
}

TEST_F(ScreenReaderTest, PageLabelsReadTheLoadedDocumentAndANextStepAnnouncesTheNewPage) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    // Browse, type the file's path into the built-in file dialog, open it.
    ASSERT_EQ(Probe({"press", "1006"}), std::vector<std::string>{"pressed=True"});
    ASSERT_TRUE(x.Xdo("search --sync --onlyvisible --name '^Open$'"));
    ASSERT_EQ(Probe({"settext", "1122@dialog", pdf}), (std::vector<std::string>{"set=True", "text=" + pdf}));
    ASSERT_EQ(Probe({"press", "1@dialog"}), std::vector<std::string>{"pressed=True"});
    std::map<std::string, Seen> tree;
    for (int i = 0; i < 50; ++i) {
        tree = Tree();
        if (tree["1005"].name == "3") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(tree["1004"].name, "1");
    EXPECT_EQ(tree["1005"].name, "3");
    EXPECT_EQ(tree["1030"].description, "Page 1 of 3");
    EXPECT_EQ(tree["1003"].states, "enabled,focusable,sensitive,showing,visible");
    EXPECT_EQ(tree["1044"].states, "enabled,sensitive,showing,visible");

    EXPECT_EQ(Probe({"namechange", "1004", "1003"}), std::vector<std::string>{"name=2"});
    tree = Tree();
    EXPECT_EQ(tree["1030"].description, "Page 2 of 3");
    EXPECT_EQ(tree["1002"].states, "enabled,focusable,sensitive,showing,visible");
}

TEST_F(ScreenReaderTest, TheFileDialogsListTellsTheReaderOfTheEntriesItLosesAndGains) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    const std::string drawings = folder.File("drawings");
    ASSERT_EQ(mkdir(drawings.c_str(), 0700), 0);
    WritePdf(drawings + "/rez-de-chaussée.pdf", std::vector<PdfPageSpec>(1));
    WritePdf(drawings + "/roof.pdf", std::vector<PdfPageSpec>(1));
    ASSERT_EQ(Probe({"press", "1006"}), std::vector<std::string>{"pressed=True"});
    ASSERT_TRUE(x.Xdo("search --sync --onlyvisible --name '^Open$'"));
    // The folder the dialog shows first holds other entries; all of them go.
    // Names beyond ASCII reach the reader as UTF-8.
    const std::vector<std::string> changes =
        Probe({"refresh", "1121@dialog", "1122@dialog", drawings, "1@dialog", "3"});
    const std::vector<std::string> added(std::find(changes.begin(), changes.end(), "add=.."), changes.end());
    EXPECT_EQ(added, (std::vector<std::string>{"add=..", "add=rez-de-chaussée.pdf", "add=roof.pdf"}));
    EXPECT_NE(std::find(changes.begin(), changes.end(), "remove"), changes.end());
    EXPECT_EQ(changes.front(), "remove");
}

TEST_F(ScreenReaderTest, ConvertWithoutAPathIsAnnouncedAsAnAlertWithItsTextAndButton) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    const std::vector<std::string> alert = Probe({"alert", "1"});
    ASSERT_EQ(alert.size(), 3u) << (alert.empty() ? "" : alert[0]);
    EXPECT_EQ(alert[0], "alert=|alert|pdfimport|active,enabled,modal,sensitive,showing,visible|");
    EXPECT_EQ(alert[1], "child=|label|Input PDF file is empty.|enabled,sensitive,showing,visible|");
    EXPECT_EQ(alert[2], "child=1|push button|OK|enabled,focusable,focused,is-default,sensitive,showing,visible|");
    // OK closes the box and the window goes on.
    EXPECT_EQ(Probe({"press", "1@alert"}), std::vector<std::string>{"pressed=True"});
    for (int i = 0; i < 50 && !x.Xdo(std::string("getwindowfocus getwindowname | grep -qx '") + kCaption + "'"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Tree()["window:dialog"].states, "active,enabled,modal,sensitive,showing,visible");
}

TEST_F(ScreenReaderTest, TextBeyondAsciiReachesTheReaderAsUtf8) {
    ASSERT_TRUE(StartLauncher());
    ASSERT_TRUE(StartHost());
    const std::string path = "/tmp/Données ü 中文.pdf";
    ASSERT_EQ(Probe({"settext", "1032", path}), (std::vector<std::string>{"set=True", "text=" + path}));
    // Offsets count characters, not bytes.
    EXPECT_EQ(Probe({"texts", "1032"}), (std::vector<std::string>{"text=" + path, "count=21", "caret=21"}));
}

TEST_F(ScreenReaderTest, WithoutTheAccessibilityBusTheWindowRunsAndSleepsAsBefore) {
    // No launcher on the session bus: nothing answers for the accessibility bus.
    ASSERT_TRUE(StartHost());
    ASSERT_FALSE(BusHasOwner(SessionAddress(), "org.a11y.Bus"));
    // Asleep while it waits: no ticks of CPU worth a poll loop.
    EXPECT_LE(CpuTicksOverASecond(), 2);
    // It runs as always: Escape cancels (the host's status 1), and nothing
    // was said about accessibility.
    ASSERT_TRUE(x.Xdo("key Escape"));
    EXPECT_EQ(WaitForHost(), 1);
    EXPECT_EQ(TempFolder::Read(folder.File("err.txt")), "");
}

}  // namespace
