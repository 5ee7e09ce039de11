/*
 * Checks the pieces of the desktop file chooser path: decoding of the local-file URIs the portal
 * returns, the request object path, parsing and matching of the description|pattern filter
 * strings, and a full request to a fake chooser on a private session bus. PortalTest starts that
 * bus and prepares a PDF request; the fake answers according to the mode list given to
 * StartChooser and writes what it received as key=value lines into a record the tests search.
 * FileDialogChoiceTest adds a driver that claims a display, so CFileDialog's choice between
 * built-in, portal and scripted dialogs, and its wait while the chooser is open, can be observed.
 */
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/filedialog/CFileDialog.h"
#include "platform/filedialog/FileTypeFilter.h"
#include "platform/filedialog/PortalFileChooser.h"
#include "platform/window/CDialog.h"
#include "platform/window/WindowManager.h"
#include "test_filedlg_bus.h"

namespace {

// Classic filter form, ended by "||"; the pattern is upper case so the tests can show that
// lower-case names still match it.
const char* kPdfFilter = "Adobe PDF files (*.PDF)|*.PDF||";

// Each case gives a URI, whether PathFromFileUri accepts it, and the path it yields. Escapes
// decode in either hex case (%20 to a space, %25 to a percent sign), the scheme matches in any
// case, an empty host or localhost counts as local, and a fragment is dropped. Other hosts, other
// schemes, an empty path, bad or truncated escapes and an escaped NUL byte are refused.
TEST(FileUriTest, LocalFileUrisBecomePathsAndEverythingElseIsRefused) {
    struct Case {
        const char* uri;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        {"file:///tmp/a.pdf", true, "/tmp/a.pdf"},
        {"file:///home/u/My%20Doc%25.pdf", true, "/home/u/My Doc%.pdf"},
        {"FILE:///x/%c3%a9t%C3%A9.pdf", true, "/x/\xc3\xa9t\xc3\xa9.pdf"},
        {"file://localhost/srv/b.pdf", true, "/srv/b.pdf"},
        {"file:///a.pdf#page=2", true, "/a.pdf"},
        {"file://server/share/a.pdf", false, ""},
        {"https://example.invalid/a.pdf", false, ""},
        {"file:", false, ""},
        {"file://", false, ""},
        {"file:///bad%zzescape", false, ""},
        {"file:///cut%2", false, ""},
        {"file:///nul%00byte.pdf", false, ""},
    };
    for (const Case& c : cases) {
        // Seeded with a sentinel, so the second check proves that a refused URI leaves the output
        // untouched instead of clearing it.
        std::string path = "unchanged";
        EXPECT_EQ(PortalFileChooser::PathFromFileUri(c.uri, path), c.ok) << c.uri;
        EXPECT_EQ(path, c.ok ? c.path : "unchanged") << c.uri;
    }
}

TEST(FileUriTest, RequestPathFollowsTheUniqueNameOfTheConnection) {
    // The unique name loses its leading colon and has dots turned into underscores; the token is
    // appended: ":1.42" with "tok_7" gives ".../request/1_42/tok_7".
    EXPECT_EQ(PortalFileChooser::RequestPath(":1.42", "tok_7"), "/org/freedesktop/portal/desktop/request/1_42/tok_7");
}

TEST(FileTypeFilterTest, PdfFilterTakesPdfFilesInAnyLetterCase) {
    const FileTypeFilter filter = FileTypeFilter::Parse(kPdfFilter);
    // The trailing "||" ends the list, so exactly one type results, and its description keeps the
    // parenthesised pattern.
    ASSERT_EQ(filter.Types().size(), 1u);
    EXPECT_EQ(filter.Types()[0].description, "Adobe PDF files (*.PDF)");
    struct Case {
        const char* name;
        bool matches;
    };
    // Letter case is ignored, and the name must end in ".pdf": "a.pdf.bak", the bare "pdf" and "a
    // pdf" fail, while "x.y.pdf" passes.
    const Case cases[] = {{"a.pdf", true}, {"B.PDF", true},      {"mixed.PdF", true}, {"a.pdf.bak", false},
                          {"pdf", false},  {"notes.txt", false}, {"a pdf", false},    {"x.y.pdf", true}};
    for (const Case& c : cases) EXPECT_EQ(filter.Matches(0, c.name), c.matches) << c.name;
    // An index past the last type matches nothing, not even a name the first type takes.
    EXPECT_FALSE(filter.Matches(1, "a.pdf"));
}

TEST(FileTypeFilterTest, SeveralTypesPatternsAndTheEmptyFilter) {
    // Patterns within one type are separated by ';' and may have spaces after it; "*.*" also
    // accepts a name with no dot at all.
    const FileTypeFilter filter = FileTypeFilter::Parse("Pictures|*.png; *.JPG|Everything|*.*||");
    ASSERT_EQ(filter.Types().size(), 2u);
    EXPECT_TRUE(filter.Matches(0, "a.jpg"));
    EXPECT_TRUE(filter.Matches(0, "b.PNG"));
    EXPECT_FALSE(filter.Matches(0, "c.gif"));
    EXPECT_TRUE(filter.Matches(1, "no-extension"));
    // An empty filter string still yields one type, and that type accepts every name.
    const FileTypeFilter empty = FileTypeFilter::Parse("");
    ASSERT_EQ(empty.Types().size(), 1u);
    EXPECT_TRUE(empty.Matches(0, "anything"));
    // AnyCaseGlob turns each letter outside brackets into a [lower upper] class and leaves digits,
    // '*', '.' and bracket expressions alone. ExtensionOf returns what follows the dot, and an
    // empty string for "*.*".
    EXPECT_EQ(FileTypeFilter::AnyCaseGlob("*.pdf"), "*.[pP][dD][fF]");
    EXPECT_EQ(FileTypeFilter::AnyCaseGlob("[ab]*.x1"), "[ab]*.[xX]1");
    EXPECT_EQ(FileTypeFilter::ExtensionOf("*.PDF"), "PDF");
    EXPECT_EQ(FileTypeFilter::ExtensionOf(".txt"), "txt");
    EXPECT_EQ(FileTypeFilter::ExtensionOf("*.*"), "");
}

// The portal itself, on a private bus with the fake chooser.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The private bus is run by this binary, so without it every test of the fixture is
        // skipped.
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus_.Start());
        // Every request in this fixture is titled "Open" and carries the PDF filter; a test
        // changes other fields of request_ before calling Ask.
        request_.title = "Open";
        request_.filter = FileTypeFilter::Parse(kPdfFilter);
    }
    // A fresh chooser per call, so no connection carries over between the cases of one test; a
    // failed Connect counts as Failed with error already filled in.
    PortalFileChooser::Outcome Ask(std::string& path, std::string& error,
                                   const PortalFileChooser::IdleHandler& idle = nullptr) {
        PortalFileChooser chooser;
        if (!chooser.Connect(error)) return PortalFileChooser::Outcome::Failed;
        return chooser.OpenFile(request_, path, error, idle);
    }

    PrivateSessionBus bus_;
    PortalFileChooser::Request request_;
};

TEST_F(PortalTest, ChosenUriComesBackAsAPathAndTheRequestCarriesThePdfFilter) {
    ASSERT_TRUE(bus_.StartChooser({"choose", "file:///tmp/My%20Doc.pdf"}));
    request_.currentFolder = "/tmp";
    std::string path, error;
    // The error is printed on failure because the portal's reason ends up there.
    EXPECT_EQ(Ask(path, error), PortalFileChooser::Outcome::Chosen) << error;
    EXPECT_EQ(path, "/tmp/My Doc.pdf");
    const std::string record = bus_.Record();
    // No owner window was given, so parent is empty and directly followed by the title line.
    EXPECT_NE(record.find("parent=\ntitle=Open\n"), std::string::npos) << record;
    EXPECT_NE(record.find("modal=true\n"), std::string::npos) << record;
    EXPECT_NE(record.find("multiple=false\n"), std::string::npos) << record;
    // Each pattern travels with type 0, a glob in the portal's filter format: first the pattern as
    // given, then its any-case form, so the desktop's chooser also lists lower-case names.
    EXPECT_NE(record.find("filter=Adobe PDF files (*.PDF):0/*.PDF,0/*.[pP][dD][fF],\n"), std::string::npos) << record;
    // The same type is sent as the current filter, so it starts out selected.
    EXPECT_NE(record.find("current_filter=Adobe PDF files (*.PDF):"), std::string::npos) << record;
    EXPECT_NE(record.find("current_folder=/tmp\n"), std::string::npos) << record;
    // Only the prefix is checked; what follows the fixed part of the token is not pinned down.
    EXPECT_NE(record.find("handle_token=pdfimport"), std::string::npos) << record;
}

TEST_F(PortalTest, AnswersOtherThanAChoice) {
    struct Case {
        std::vector<std::string> mode;
        PortalFileChooser::Outcome outcome;
        const char* errorPart;
    };
    // Dismissing and cancelling both give Cancelled with no error; a chooser that vanishes or
    // refuses gives Failed with its reason; a non-file URI is refused after the answer arrives;
    // the own-handle mode still yields Chosen.
    const Case cases[] = {
        {{"cancel"}, PortalFileChooser::Outcome::Cancelled, ""},
        // Escape or the close box in the desktop's own chooser: the user
        // chose nothing, as with Cancel (our dialog must not show up then).
        {{"dismiss"}, PortalFileChooser::Outcome::Cancelled, ""},
        {{"vanish"}, PortalFileChooser::Outcome::Failed, "stopped"},
        {{"refuse"}, PortalFileChooser::Outcome::Failed, "refused by the test"},
        {{"choose", "https://example.invalid/a.pdf"}, PortalFileChooser::Outcome::Failed, "not a local file"},
        {{"own-handle", "file:///srv/x.pdf"}, PortalFileChooser::Outcome::Chosen, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bus_.StartChooser(c.mode)) << c.mode[0];
        std::string path, error;
        EXPECT_EQ(Ask(path, error), c.outcome) << c.mode[0];
        // Finding "" always succeeds, so the cases with an empty errorPart accept any error text.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.mode[0] << ": " << error;
        if (c.outcome != PortalFileChooser::Outcome::Chosen) {
            EXPECT_EQ(path, "") << c.mode[0];
        }
        // Each case starts its own fake with its own mode, so the previous one is stopped first.
        bus_.StopChooser();
    }
}

TEST_F(PortalTest, GivingUpWhileTheChooserIsOpenClosesItsRequest) {
    ASSERT_TRUE(bus_.StartChooser({"silent"}));
    int idleCalls = 0;
    std::string path, error;
    // The idle handler runs while the answer is awaited, and returning false gives up: ++idleCalls
    // < 5 is true for calls 1 to 4 and false on the fifth, so it runs exactly five times and the
    // result is Cancelled.
    EXPECT_EQ(Ask(path, error, [&idleCalls]() { return ++idleCalls < 5; }), PortalFileChooser::Outcome::Cancelled);
    EXPECT_EQ(idleCalls, 5);
    // The chooser hears of it (give it a moment to write).
    for (int i = 0; i < 100 && bus_.Record().find("closed=") == std::string::npos; ++i) usleep(20000);
    EXPECT_NE(bus_.Record().find("closed=/org/freedesktop/portal/desktop/request/"), std::string::npos);
}

// IsAvailable is decided at each call, not at Connect: false while no chooser owns the name, true
// once one is started on the same connection.
TEST_F(PortalTest, AvailableOnlyWhileTheServiceOwnsItsName) {
    PortalFileChooser chooser;
    std::string error;
    ASSERT_TRUE(chooser.Connect(error)) << error;
    EXPECT_FALSE(chooser.IsAvailable());
    ASSERT_TRUE(bus_.StartChooser({"cancel"}));
    EXPECT_TRUE(chooser.IsAvailable());
}

TEST(PortalConnectTest, NoSessionBusIsAFailureWithAReason) {
    // The session bus address points at a socket that does not exist; OpenFile is called without
    // Connect and must still name the bus in its reason.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/filedlg-bus");
    PortalFileChooser chooser;
    std::string path, error;
    EXPECT_EQ(chooser.OpenFile(PortalFileChooser::Request(), path, error, nullptr), PortalFileChooser::Outcome::Failed);
    EXPECT_NE(error.find("session bus"), std::string::npos) << error;
}

// The choice CFileDialog makes, with a driver that claims a display.
class DisplayDriver : public OffscreenDriver {
public:
    // Claims a display, so CFileDialog considers the portal, and names windows as "x11:" followed
    // by the decimal of window + 0x400000, for example window 3 gives "x11:4194307".
    explicit DisplayDriver(std::ostream& log) : OffscreenDriver(log) {}
    bool IsDisplay() const override { return true; }
    std::string DesktopWindowId(int window) const override { return "x11:" + std::to_string(window + 0x400000); }
    // Counts only the zero-timeout looks, not the waits handed to the offscreen script.
    int polls = 0;
    int closeAtPoll = -1;  // the look that finds the user closing our window
    // A window whose enabled state is sampled on each look, to show it stays disabled while the
    // chooser is open.
    CWnd* watched = nullptr;
    bool watchedEnabledWhileWaiting = false;
    // A look at the desktop's input finds none: the script is for our own
    // windows only.
    bool WaitEvent(InputEvent& event, int64_t deadlineMs) override {
        // A deadline no later than one millisecond from now is a look at the desktop's input
        // during the portal wait. The closeAtPoll-th look returns a Close event; any other wait
        // goes to the offscreen driver and its script.
        if (deadlineMs >= 0 && deadlineMs <= NowMs() + 1) {
            ++polls;
            if (watched && watched->IsWindowEnabled()) watchedEnabledWhileWaiting = true;
            if (polls != closeAtPoll) return false;
            event = InputEvent();
            event.type = InputEvent::Type::Close;
            return true;
        }
        return OffscreenDriver::WaitEvent(event, deadlineMs);
    }
};

class FileDialogChoiceTest : public PortalTest {
protected:
    void SetUp() override {
        PortalTest::SetUp();
        // When the bus is missing SetUp stops here, so no driver is swapped and no stream is
        // redirected.
        if (IsSkipped()) return;
        auto driver = std::make_unique<DisplayDriver>(log_);
        driver_ = driver.get();
        // The window manager owns the driver from here on; driver_ stays a borrowed pointer for
        // the test.
        WindowManager::Instance().UseDriver(std::move(driver));
        // Start from no override, so ChooseKind follows the driver and the bus.
        unsetenv("PDFIMPORT_FILE_DIALOG");
        // Messages from CFileDialog go to std::cerr; they are captured so tests can search them.
        oldCerr_ = std::cerr.rdbuf(cerr_.rdbuf());
    }
    void TearDown() override {
        // oldCerr_ is only set when SetUp got this far, so a skipped test restores nothing.
        if (oldCerr_) std::cerr.rdbuf(oldCerr_);
        unsetenv("PDFIMPORT_FILE_DIALOG");
    }

    std::ostringstream log_;
    std::ostringstream cerr_;
    std::streambuf* oldCerr_ = nullptr;
    DisplayDriver* driver_ = nullptr;
};

// Without the variable: a display driver with no chooser gives Builtin, with a chooser Portal, and
// a non-display driver Scripted. "builtin" and "portal" force their kind even against the driver,
// and neither writes a notice. An unknown value is reported and the choice falls back to the
// default, Scripted offscreen.
TEST_F(FileDialogChoiceTest, KindFollowsTheVariableTheDriverAndTheBus) {
    std::ostringstream notices;
    EXPECT_EQ(CFileDialog::ChooseKind(*driver_, notices), CFileDialog::Kind::Builtin);
    ASSERT_TRUE(bus_.StartChooser({"cancel"}));
    EXPECT_EQ(CFileDialog::ChooseKind(*driver_, notices), CFileDialog::Kind::Portal);
    OffscreenDriver offscreen(log_);
    EXPECT_EQ(CFileDialog::ChooseKind(offscreen, notices), CFileDialog::Kind::Scripted);
    setenv("PDFIMPORT_FILE_DIALOG", "builtin", 1);
    EXPECT_EQ(CFileDialog::ChooseKind(*driver_, notices), CFileDialog::Kind::Builtin);
    setenv("PDFIMPORT_FILE_DIALOG", "portal", 1);
    EXPECT_EQ(CFileDialog::ChooseKind(offscreen, notices), CFileDialog::Kind::Portal);
    EXPECT_EQ(notices.str(), "");
    setenv("PDFIMPORT_FILE_DIALOG", "kde", 1);
    EXPECT_EQ(CFileDialog::ChooseKind(offscreen, notices), CFileDialog::Kind::Scripted);
    EXPECT_NE(notices.str().find("PDFIMPORT_FILE_DIALOG=kde: unknown"), std::string::npos);
}

TEST_F(FileDialogChoiceTest, OnADisplayThePortalAnswers) {
    ASSERT_TRUE(bus_.StartChooser({"choose", "file:///srv/plans/site%201.pdf"}));
    // TRUE asks for an open dialog; "*.PDF" is the default extension and no initial file name is
    // given.
    CFileDialog dialog(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), "/srv/plans/site 1.pdf");
    // GetFileName returns only the last path component, with the decoded space.
    EXPECT_EQ(dialog.GetFileName(), "site 1.pdf");
}

TEST_F(FileDialogChoiceTest, CancelInThePortalChangesNothing) {
    ASSERT_TRUE(bus_.StartChooser({"cancel"}));
    CFileDialog dialog(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}

TEST_F(FileDialogChoiceTest, ClosingOurWindowWhileTheChooserIsOpenCancelsIt) {
    // The fake never answers, so only closing the owner ends the wait.
    ASSERT_TRUE(bus_.StartChooser({"silent"}));
    // The owner takes no input while the chooser is open, and does again after.
    DialogTemplate ownerTemplate{
        0, "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 10, 10, 100, 60, "MS Sans Serif", 8, {}};
    CDialog owner;
    ASSERT_TRUE(owner.CreateIndirect(&ownerTemplate, nullptr));
    driver_->watched = &owner;
    // The third look returns Close; the dialog then gives up on the request and returns IDCANCEL.
    driver_->closeAtPoll = 3;
    CFileDialog dialog(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter, &owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The parent is the driver's name for the owner window, here in the decimal form DisplayDriver
    // builds.
    EXPECT_NE(bus_.Record().find("parent=x11:" + std::to_string(owner.GetDriverWindow() + 0x400000) + "\n"),
              std::string::npos)
        << bus_.Record();
    // Disabled on every look during the wait, and enabled again once DoModal returns.
    EXPECT_FALSE(driver_->watchedEnabledWhileWaiting);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(driver_->polls, 4);  // the look that finds the close, then one that finds nothing more
    // As in the portal test, closing the request reaches the fake asynchronously, so the record is
    // polled.
    for (int i = 0; i < 100 && bus_.Record().find("closed=") == std::string::npos; ++i) usleep(20000);
    EXPECT_NE(bus_.Record().find("closed="), std::string::npos);
}

TEST_F(FileDialogChoiceTest, WithoutAPortalTheBuiltInDialogOpens) {
    char file[] = "/tmp/filedlg-choice-XXXXXX.pdf";
    // The suffix length 4 keeps ".pdf" while the XXXXXX part is replaced; the empty file only has
    // to exist for the dialog to accept it.
    const int fd = mkstemps(file, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    // No chooser is on the bus, so the built-in dialog opens; the script types the path into
    // control 1122 and presses Enter.
    driver_->LoadScriptText(std::string("type 1122 ") + file + "\nkey Enter\n");
    CFileDialog dialog(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter);
    EXPECT_EQ(dialog.DoModal(), IDOK) << log_.str();
    EXPECT_EQ(dialog.GetPathName(), file);
    unlink(file);
}

TEST_F(FileDialogChoiceTest, ForcedPortalThatFailsCancelsWithAMessage) {
    // With the portal forced, a failure does not fall back to the built-in dialog: each attempt
    // cancels and explains itself on std::cerr.
    setenv("PDFIMPORT_FILE_DIALOG", "portal", 1);
    // Without a chooser on the bus, and with a chooser that refuses.
    CFileDialog missing(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter);
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    ASSERT_TRUE(bus_.StartChooser({"refuse"}));
    CFileDialog refused(TRUE, "*.PDF", nullptr, OFN_HIDEREADONLY, kPdfFilter);
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    EXPECT_EQ(refused.GetPathName(), "");
    EXPECT_NE(cerr_.str().find("file chooser cannot be used"), std::string::npos) << cerr_.str();
    EXPECT_NE(cerr_.str().find("refused by the test"), std::string::npos) << cerr_.str();
}

}  // namespace
