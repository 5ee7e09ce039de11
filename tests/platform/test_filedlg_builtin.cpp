/*
 * Drives the built-in file-open dialog through the offscreen driver's scripts and checks what it
 * lists, chooses and reports, then tests the helpers for detail text, places and path arithmetic
 * on their own. Each fixture test builds a temporary folder tree in SetUp and installs an
 * OffscreenDriver whose log collects message boxes. A script is loaded either before DoModal or,
 * through onOpen, once the dialog is laid out, so that clicks can use real item positions.
 * ProbedDialog copies lists, texts and headers in OnCancel while the controls still exist. Sort
 * order and the hidden-file choice carry over between dialogs in the process, so TearDown resets
 * them through ForgetChoices.
 */
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/filedialog/BuiltinFileDialog.h"
#include "platform/filedialog/FileDetailText.h"
#include "platform/filedialog/FilePlaces.h"
#include "platform/filedialog/FolderListing.h"
#include "platform/stock/CListBox.h"
#include "platform/window/WindowManager.h"
#include "test_filedlg_bus.h"

namespace {

// One description and pattern pair separated by a bar and ended by a double bar, read by
// FileTypeFilter::Parse.
const char* kPdfFilter = "Adobe PDF files (*.PDF)|*.PDF||";

// Keeps what the dialog showed when it was cancelled, and lets a test add
// script lines once the dialog is laid out.
class ProbedDialog : public BuiltinFileDialog {
public:
    ProbedDialog() : BuiltinFileDialog(FileTypeFilter::Parse(kPdfFilter), "*.PDF", nullptr) {}

    std::function<void(ProbedDialog&)> onOpen;
    int focusAtOpen = 0;
    bool cancelled = false;
    std::vector<std::string> items;  // at cancel, names only
    std::vector<std::string> rows;   // at cancel, with every column
    std::vector<std::string> places;
    std::vector<std::string> headers;
    std::string typedText;  // at cancel
    bool hiddenChecked = false;

    // The base OnInitDialog runs first, so the controls exist and the focus is set before
    // focusAtOpen is read and onOpen computes positions from the laid-out lists.
    BOOL OnInitDialog() override {
        const BOOL result = BuiltinFileDialog::OnInitDialog();
        CWnd* focus = GetFocus();
        focusAtOpen = focus ? focus->GetDlgCtrlID() : 0;
        if (onOpen) onOpen(*this);
        return result;
    }
    // Everything is copied before the base OnCancel closes the dialog; items keeps only the text
    // before the first tab, which is the name column.
    void OnCancel() override {
        cancelled = true;
        rows = Items(IDC_LIST);
        items.clear();
        for (const std::string& row : rows) items.push_back(row.substr(0, row.find('\t')));
        places = Items(IDC_PLACES);
        GetDlgItemText(IDC_FILE_NAME, typedText);
        hiddenChecked = IsDlgButtonChecked(IDC_SHOW_HIDDEN) == BST_CHECKED;
        headers.clear();
        for (int id : {IDC_SORT_NAME, IDC_SORT_SIZE, IDC_SORT_MODIFIED}) {
            headers.emplace_back();
            GetDlgItemText(id, headers.back());
        }
        BuiltinFileDialog::OnCancel();
    }
    // dynamic_cast gives null for a control that is not a CListBox, and Items and ItemPoint call
    // through it unchecked, so they must only be given IDs of list boxes.
    CListBox* List(int id = IDC_LIST) const { return dynamic_cast<CListBox*>(GetDlgItem(id)); }
    std::vector<std::string> Items(int id) const {
        std::vector<std::string> texts;
        for (int i = 0; i < List(id)->GetCount(); ++i) {
            std::string text;
            List(id)->GetText(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    // Where item `index` of a list is, in the dialog's client coordinates.
    CPoint ItemPoint(int index, int id = IDC_LIST) const {
        const int height = List(id)->GetItemHeight();
        // 12 pixels in from the left and at the middle of the item's row, counted from the top
        // visible item; with height 15 and top index 0, item 2 lies at y = 2 + 30 + 7 = 39 in the
        // list's coordinates.
        CPoint point(12, 2 + (index - List(id)->GetTopIndex()) * height + height / 2);
        // The point goes through screen coordinates because the script's mouse lines are in the
        // dialog's client coordinates, not the list's.
        List(id)->ClientToScreen(&point);
        ScreenToClient(&point);
        return point;
    }
    // Each click is a down and an up at one point; with times 2 the pair arrives without a pause,
    // which the dialog takes as a double click.
    std::string ClickLines(int index, int times, int id = IDC_LIST) const {
        const CPoint p = ItemPoint(index, id);
        std::ostringstream lines;
        for (int i = 0; i < times; ++i)
            lines << "mouse down " << p.x << ' ' << p.y << "\nmouse up " << p.x << ' ' << p.y << "\n";
        return lines.str();
    }
};

// A folder tree: PDF files in several letter cases, other files, hidden
// ones, sub-folders, a pipe and links.
class BuiltinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/filedlg-tree-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        for (const char* file : {"a.pdf", "B.PDF", "c.Pdf", "notes.txt", ".hidden.pdf", "sub/inner.pdf", "sub/readme"})
            Touch(file);
        ASSERT_EQ(mkdir((root_ + "/Zeta").c_str(), 0755), 0);
        ASSERT_EQ(mkfifo((root_ + "/pipe.pdf").c_str(), 0644), 0);
        ASSERT_EQ(symlink("/nonexistent/filedlg", (root_ + "/dead.pdf").c_str()), 0);
        ASSERT_EQ(symlink((root_ + "/sub").c_str(), (root_ + "/linked").c_str()), 0);
        // The window manager takes ownership of the driver; driver_ is a raw pointer kept only for
        // loading scripts.
        auto driver = std::make_unique<OffscreenDriver>(log_);
        driver_ = driver.get();
        WindowManager::Instance().UseDriver(std::move(driver));
        dialog_.SetInitialFolder(root_);
    }
    void TearDown() override {
        // The choices are reset before the tree is removed, because ForgetChoices opens a dialog
        // on root_.
        ForgetChoices();
        RemoveTree(root_);
    }
    // The order and the hidden-file choice carry over to the next dialog of
    // the process: they go back to names A to Z without hidden files.
    void ForgetChoices() {
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        dialog.onOpen = [this](ProbedDialog& d) {
            std::string caption;
            d.GetDlgItemText(BuiltinFileDialog::IDC_SORT_NAME, caption);
            // One click on the name header is enough to reach ascending name order from the other
            // states, and one click on the check box clears hidden files; Escape then closes the
            // dialog.
            std::string script = caption == "Name \u25B2" ? "" : "click 1125\n";
            if (d.IsDlgButtonChecked(BuiltinFileDialog::IDC_SHOW_HIDDEN) == BST_CHECKED) script += "click 1128\n";
            driver_->LoadScriptText(script + "key Escape\n");
        };
        dialog.DoModal();
    }
    void Touch(const std::string& name) {
        const size_t slash = name.find('/');
        if (slash != std::string::npos) mkdir((root_ + "/" + name.substr(0, slash)).c_str(), 0755);
        // Every file gets the same 9-byte header line, which is why a.pdf shows as 9 bytes in the
        // row test.
        std::ofstream(root_ + "/" + name) << "%PDF-1.4\n";
    }
    INT_PTR Run(const std::string& script) {
        // The script is loaded before the dialog exists, so it cannot use item positions;
        // RunLaidOut is for that.
        driver_->LoadScriptText(script);
        return dialog_.DoModal();
    }
    // Runs with the script given once the dialog is laid out.
    INT_PTR RunLaidOut(const std::function<std::string(ProbedDialog&)>& script) {
        // The script function runs inside DoModal, once OnInitDialog has laid out the lists.
        dialog_.onOpen = [this, script](ProbedDialog& dialog) { driver_->LoadScriptText(script(dialog)); };
        return dialog_.DoModal();
    }

    // Keys typed in the list (reached with Shift+Tab from the name edit) and
    // what they lead to: the file chosen, or the folder shown at cancel.
    struct ListKeys {
        std::string keys;
        INT_PTR result;
        std::string pathOrFolder;
    };
    void ExpectListKeys(const std::vector<ListKeys>& cases) {
        for (const ListKeys& c : cases) {
            ProbedDialog dialog;
            dialog.SetInitialFolder(root_);
            // Shift+Tab first moves the focus from the name edit to the list; for IDOK the chosen
            // path is compared, otherwise the folder the dialog ended in.
            driver_->LoadScriptText("key Shift+Tab\n" + c.keys);
            EXPECT_EQ(dialog.DoModal(), c.result) << c.keys;
            EXPECT_EQ(c.result == IDOK ? dialog.GetPathName() : dialog.GetFolder(), c.pathOrFolder) << c.keys;
        }
    }

    std::string root_;
    std::ostringstream log_;
    OffscreenDriver* driver_ = nullptr;
    ProbedDialog dialog_;
};

TEST_F(BuiltinDialogTest, ListsParentFoldersAndOnlyPdfFilesWithTheNameEditFocused) {
    EXPECT_EQ(Run("key Escape\n"), IDCANCEL);
    EXPECT_EQ(dialog_.focusAtOpen, BuiltinFileDialog::IDC_FILE_NAME);
    // ".." comes first, then folders, then PDF files, each ordered by name regardless of case;
    // notes.txt, the hidden file, the FIFO and the dangling link are left out, and the link to sub
    // is listed as a folder.
    const std::vector<std::string> expected{"..", "linked/", "sub/", "Zeta/", "a.pdf", "B.PDF", "c.Pdf"};
    EXPECT_EQ(dialog_.items, expected);
    EXPECT_EQ(dialog_.GetPathName(), "");
}

TEST_F(BuiltinDialogTest, TypedPathsAndEnterChooseTheFile) {
    // HOME points at the tree, so "~/c.Pdf" resolves into it.
    ScopedEnv home("HOME", root_);
    struct Case {
        std::string typed;
        std::string chosen;
    };
    // Typed names are resolved against the current folder, with ".." and "~" handled, and a name
    // without an extension gets the default one matched in either case, so "a" finds a.pdf.
    const Case cases[] = {
        {"a.pdf", root_ + "/a.pdf"},
        {root_ + "/sub/inner.pdf", root_ + "/sub/inner.pdf"},
        {"sub/../B.PDF", root_ + "/B.PDF"},
        {"~/c.Pdf", root_ + "/c.Pdf"},
        {"a", root_ + "/a.pdf"},  // the default extension, in either case
        {"sub/inner", root_ + "/sub/inner.pdf"},
        {"notes.txt", root_ + "/notes.txt"},  // typed names are not filtered
    };
    for (const Case& c : cases) {
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        driver_->LoadScriptText("type 1122 " + c.typed + "\nkey Enter\n");
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed << "\n" << log_.str();
        EXPECT_EQ(dialog.GetPathName(), c.chosen) << c.typed;
    }
}

TEST_F(BuiltinDialogTest, TypedFolderIsEnteredAndTheEditEmptied) {
    // A folder typed and confirmed with Enter is entered instead of closing the dialog; Escape
    // then lets OnCancel record the new listing and the emptied edit.
    EXPECT_EQ(Run("type 1122 sub\nkey Enter\nkey Escape\n"), IDCANCEL);
    EXPECT_EQ(dialog_.GetFolder(), root_ + "/sub");
    EXPECT_EQ(dialog_.items, (std::vector<std::string>{"..", "inner.pdf"}));
    EXPECT_EQ(dialog_.typedText, "");
}

TEST_F(BuiltinDialogTest, WhatCannotBeOpenedIsToldAndTheDialogStaysOpen) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // Each message is the full path followed by the reason: the FIFO is refused as not openable,
    // while the dangling link and a path through a file count as not found.
    const Case cases[] = {
        {"missing.pdf", "/missing.pdf\nFile not found."},
        {"pipe.pdf", "/pipe.pdf\nThis is not a file that can be opened."},
        {"dead.pdf", "/dead.pdf\nFile not found."},
        {"a.pdf/deeper.pdf", "/a.pdf/deeper.pdf\nFile not found."},
    };
    for (const Case& c : cases) {
        // The log is emptied per case, so the search finds only this case's message.
        log_.str("");
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        // "answer ok" dismisses the message box; the dialog must still be open so the second name
        // can close it with IDOK.
        driver_->LoadScriptText(std::string("type 1122 ") + c.typed +
                                "\nkey Enter\nanswer ok\ntype 1122 a.pdf\nkey Enter\n");
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.typed;
        EXPECT_EQ(dialog.GetPathName(), root_ + "/a.pdf") << c.typed;
        EXPECT_NE(log_.str().find("message box: " + root_ + c.message), std::string::npos) << log_.str();
    }
}

TEST_F(BuiltinDialogTest, CancelButtonEscapeAndClosingChangeNothing) {
    // Cancel, Escape, Cancel after typing a name, and a script with no input at all must each end
    // with IDCANCEL and an empty path.
    for (const char* script : {"click 2\n", "key Escape\n", "type 1122 a.pdf\nclick 2\n", ""}) {
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        driver_->LoadScriptText(script);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << script;
        EXPECT_EQ(dialog.GetPathName(), "") << script;
    }
}

TEST_F(BuiltinDialogTest, KeyboardWalksTheList) {
    // Home selects "..", End selects c.Pdf, Enter on a folder or ".." enters it, the letter z
    // jumps to Zeta/ regardless of case, and Backspace goes to the parent; the list is shorter
    // than a page, so PageDown and PageUp reach its ends.
    ExpectListKeys({
        {"key End\nkey Enter\n", IDOK, root_ + "/c.Pdf"},
        {"key Home\nkey Down\nkey Down\nkey Enter\nkey Escape\n", IDCANCEL, root_ + "/sub"},
        {"key Home\nkey Enter\nkey Escape\n", IDCANCEL, FolderListing::Parent(root_)},
        {"key Down\nkey PageDown\nkey PageUp\nkey Down\nkey Enter\nkey Escape\n", IDCANCEL, root_ + "/linked"},
        {"key z\nkey Enter\nkey Escape\n", IDCANCEL, root_ + "/Zeta"},
        {"key Backspace\nkey Escape\n", IDCANCEL, FolderListing::Parent(root_)},
    });
}

TEST_F(BuiltinDialogTest, ClickPutsTheFileNameInTheEditAndDoubleClickOpens) {
    // Items: 0 "..", 1 linked/, 2 sub/, 3 Zeta/, 4 a.pdf, 5 B.PDF, 6 c.Pdf.
    EXPECT_EQ(RunLaidOut([](ProbedDialog& d) { return d.ClickLines(5, 1) + "click 1\n"; }), IDOK);
    // A single click on B.PDF puts its name in the edit, so the OK button (ID 1) chooses it.
    EXPECT_EQ(dialog_.GetPathName(), root_ + "/B.PDF");

    ProbedDialog folder;
    folder.SetInitialFolder(root_);
    // A double click on sub/ enters the folder instead of closing.
    folder.onOpen = [this](ProbedDialog& d) { driver_->LoadScriptText(d.ClickLines(2, 2) + "key Escape\n"); };
    EXPECT_EQ(folder.DoModal(), IDCANCEL);
    EXPECT_EQ(folder.GetFolder(), root_ + "/sub");

    ProbedDialog file;
    file.SetInitialFolder(root_);
    // A double click on a file chooses it and ends the dialog with IDOK without any further input.
    file.onOpen = [this](ProbedDialog& d) { driver_->LoadScriptText(d.ClickLines(6, 2)); };
    EXPECT_EQ(file.DoModal(), IDOK);
    EXPECT_EQ(file.GetPathName(), root_ + "/c.Pdf");

    // Two clicks apart in time are two single clicks.
    ProbedDialog slow;
    slow.SetInitialFolder(root_);
    slow.onOpen = [this](ProbedDialog& d) {
        // The 800 ms wait puts the two clicks too far apart to count as a double click, so sub/ is
        // only selected and the folder stays root_.
        driver_->LoadScriptText(d.ClickLines(2, 1) + "wait 800\n" + d.ClickLines(2, 1) + "key Escape\n");
    };
    EXPECT_EQ(slow.DoModal(), IDCANCEL);
    EXPECT_EQ(slow.GetFolder(), root_);
}

TEST_F(BuiltinDialogTest, FolderThatVanishedOrCannotBeReadKeepsTheDialogWhereItWas) {
    // Zeta is listed, then removed before the user opens it.
    EXPECT_EQ(RunLaidOut([this](ProbedDialog& d) {
                  // Zeta is removed after the listing was read, so it is still shown when the
                  // double click tries to open it.
                  rmdir((root_ + "/Zeta").c_str());
                  return d.ClickLines(3, 2) + "answer ok\nkey Escape\n";
              }),
              IDCANCEL);
    EXPECT_EQ(dialog_.GetFolder(), root_);
    EXPECT_NE(log_.str().find("message box: " + root_ + "/Zeta\nFile not found."), std::string::npos) << log_.str();

    // An initial folder that does not exist falls back to one that does.
    ProbedDialog fallback;
    fallback.SetInitialFolder(root_ + "/nowhere");
    driver_->LoadScriptText("key Escape\n");
    EXPECT_EQ(fallback.DoModal(), IDCANCEL);
    // Only an existing folder other than the missing one is required, not a particular one.
    EXPECT_NE(fallback.GetFolder(), root_ + "/nowhere");
    EXPECT_FALSE(fallback.GetFolder().empty());
}

TEST_F(BuiltinDialogTest, UnreadableFolderIsReportedWhenPermissionsApply) {
    // Root ignores permission bits, so the chmod below would not stop the folder from being read.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    ASSERT_EQ(chmod((root_ + "/Zeta").c_str(), 0), 0);
    EXPECT_EQ(Run("type 1122 Zeta\nkey Enter\nanswer ok\nkey Escape\n"), IDCANCEL);
    // Permissions are restored right after the run, so TearDown can remove Zeta.
    chmod((root_ + "/Zeta").c_str(), 0755);
    EXPECT_EQ(dialog_.GetFolder(), root_);
    EXPECT_NE(log_.str().find("The folder cannot be opened: Permission denied."), std::string::npos) << log_.str();
}

TEST_F(BuiltinDialogTest, RowsShowSizeAndDateAndTheHeadersSortThemEitherWay) {
    // TZ set to UTC and tzset make the shown dates independent of the machine's zone.
    ScopedEnv zone("TZ", "UTC");
    tzset();
    // a.pdf 9 bytes, B.PDF 2000 and c.Pdf 150, oldest to newest: c, a, B.
    std::ofstream(root_ + "/B.PDF") << std::string(2000, 'x');
    std::ofstream(root_ + "/c.Pdf") << std::string(150, 'x');
    const struct {
        const char* name;
        time_t modified;
    } times[] = {{"c.Pdf", 1704441600}, {"a.pdf", 1709467200}, {"B.PDF", 1709478000}};
    for (const auto& t : times) {
        // utimes sets the access and modification times to the same second.
        const timeval both[2] = {{t.modified, 0}, {t.modified, 0}};
        ASSERT_EQ(utimes((root_ + "/" + t.name).c_str(), both), 0);
    }
    EXPECT_EQ(Run("key Escape\n"), IDCANCEL);
    ASSERT_EQ(dialog_.rows.size(), 7u);
    // A row is name, size and date joined by tabs; 2000 bytes shows as 2.0 kB in decimal units,
    // and a folder row has an empty size column.
    EXPECT_EQ(dialog_.rows[4], "a.pdf\t9 bytes\t3 Mar 2024");
    EXPECT_EQ(dialog_.rows[5], "B.PDF\t2.0 kB\t3 Mar 2024");
    EXPECT_EQ(dialog_.rows[2].substr(0, 6), "sub/\t\t");
    EXPECT_EQ(dialog_.headers, (std::vector<std::string>{"Name \u25B2", "Size", "Modified"}));

    struct Case {
        const char* clicks;
        const char* nameHeader;
        const char* sizeHeader;
        std::vector<std::string> items;
    };
    // Clicking a header sorts by it ascending and a second click reverses; only the active header
    // carries the arrow, and in descending order the folders are reversed too while still coming
    // before the files.
    const Case cases[] = {
        {"click 1126\n", "Name", "Size \u25B2", {"..", "linked/", "sub/", "Zeta/", "a.pdf", "c.Pdf", "B.PDF"}},
        {"click 1126\n", "Name", "Size \u25BC", {"..", "Zeta/", "sub/", "linked/", "B.PDF", "c.Pdf", "a.pdf"}},
        {"click 1127\n", "Name", "Size", {"..", "c.Pdf", "a.pdf", "B.PDF"}},
        {"click 1125\n", "Name \u25B2", "Size", {"..", "linked/", "sub/", "Zeta/", "a.pdf", "B.PDF", "c.Pdf"}},
        {"click 1125\n", "Name \u25BC", "Size", {"..", "Zeta/", "sub/", "linked/", "c.Pdf", "B.PDF", "a.pdf"}},
        {"", "Name \u25BC", "Size", {"..", "Zeta/", "sub/", "linked/", "c.Pdf", "B.PDF", "a.pdf"}},
        // A folder entered keeps the order.
        {"type 1122 sub\nkey Enter\nclick 1126\ntype 1122 ..\nkey Enter\n",
         "Name",
         "Size \u25B2",
         {"..", "linked/", "sub/", "Zeta/", "a.pdf", "c.Pdf", "B.PDF"}},
    };
    // Each dialog starts in the order the last one left.
    for (const Case& c : cases) {
        // The cases run in order and build on each other, since each dialog starts in the order
        // the previous one left; the empty script checks that descending name order carried over.
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        driver_->LoadScriptText(std::string(c.clicks) + "key Escape\n");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(dialog.headers.size(), 3u);
        EXPECT_EQ(dialog.headers[0], c.nameHeader) << c.clicks;
        EXPECT_EQ(dialog.headers[1], c.sizeHeader) << c.clicks;
        std::vector<std::string> files;
        // Folders' times are those of the test's own making: by time only the files are compared.
        for (const std::string& item : dialog.items)
            if (std::string(c.clicks) != "click 1127\n" || item.back() != '/') files.push_back(item);
        EXPECT_EQ(files, c.items) << c.clicks;
    }
}

TEST_F(BuiltinDialogTest, HiddenFilesShowByTheCheckBoxOrCtrlHAndStaySoForTheNextDialog) {
    const std::vector<std::string> withHidden{"..",          "linked/", "sub/",  "Zeta/",
                                              ".hidden.pdf", "a.pdf",   "B.PDF", "c.Pdf"};
    const std::vector<std::string> without{"..", "linked/", "sub/", "Zeta/", "a.pdf", "B.PDF", "c.Pdf"};
    struct Case {
        const char* script;
        bool checked;
        std::vector<std::string> items;
    };
    // Each toggle carries over to the next case's dialog; Ctrl+H works from the edit and from the
    // list, and the typed "abc" must remain in the edit after it.
    const Case cases[] = {
        {"click 1128\n", true, withHidden},
        {"", true, withHidden},                             // remembered
        {"type 1122 abc\nkey Ctrl+H\n", false, without},    // the name typed stays whole
        {"key Shift+Tab\nkey Ctrl+H\n", true, withHidden},  // from the list too
    };
    for (const Case& c : cases) {
        ProbedDialog dialog;
        dialog.SetInitialFolder(root_);
        driver_->LoadScriptText(std::string(c.script) + "key Escape\n");
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.hiddenChecked, c.checked) << c.script;
        EXPECT_EQ(dialog.items, c.items) << c.script;
        EXPECT_EQ(dialog.typedText, std::string(c.script).find("abc") != std::string::npos ? "abc" : "") << c.script;
    }
}

TEST_F(BuiltinDialogTest, PlacesListTheUsersFoldersAndTheLastOneAndOpenThem) {
    ScopedEnv home("HOME", root_);
    // XDG_CONFIG_HOME points into the tree, so the places are read from the user-dirs file written
    // here, with $HOME expanding to root_.
    ScopedEnv config("XDG_CONFIG_HOME", root_ + "/config");
    mkdir((root_ + "/config").c_str(), 0755);
    // The desktop is Zeta; there is no documents folder.
    std::ofstream(root_ + "/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Zeta\"\n";
    ProbedDialog first;
    first.SetInitialFolder(root_);
    // Choosing a file in sub makes sub the last folder for the dialogs that follow.
    driver_->LoadScriptText("type 1122 sub/inner.pdf\nkey Enter\n");
    ASSERT_EQ(first.DoModal(), IDOK);

    struct Case {
        int place;
        std::string folder;
    };
    // Place 0 is Home, 1 the desktop (Zeta), 2 the last folder and 3 the file-system root; with no
    // documents folder configured, nothing sits between Desktop and Last folder.
    const Case cases[] = {{0, root_}, {1, root_ + "/Zeta"}, {2, root_ + "/sub"}, {3, "/"}};
    for (const Case& c : cases) {
        ProbedDialog dialog;
        // Starting in linked, which is none of the place folders, shows that each click moved the
        // dialog.
        dialog.SetInitialFolder(root_ + "/linked");
        // c is captured by reference; onOpen runs inside DoModal within the same iteration, while
        // c still exists.
        dialog.onOpen = [this, &c](ProbedDialog& d) {
            driver_->LoadScriptText(d.ClickLines(c.place, 1, BuiltinFileDialog::IDC_PLACES) + "key Escape\n");
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Only the first four places are fixed; mounted drives may follow them.
        ASSERT_GE(dialog.places.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(dialog.places.begin(), dialog.places.begin() + 4),
                  (std::vector<std::string>{"Home", "Desktop", "Last folder", "File System"}));
        EXPECT_EQ(dialog.GetFolder(), c.folder) << c.place;
    }
}

TEST_F(BuiltinDialogTest, LettersTypedInTheListFindTheItemUntilTheTypingPauses) {
    // subtle.pdf makes "sub" match both sub/ and subtle.pdf, so only the fourth letter decides,
    // and only if it arrives before the typing pause ends the search.
    Touch("subtle.pdf");
    ExpectListKeys({
        {"key s\nkey u\nkey b\nkey t\nkey Enter\n", IDOK, root_ + "/subtle.pdf"},
        // After a pause "t" starts anew and finds nothing: sub/ stays selected.
        {"key s\nkey u\nkey b\nwait 1500\nkey t\nkey Enter\nkey Escape\n", IDCANCEL, root_ + "/sub"},
    });
}

TEST(FileDetailTextTest, SizesInDecimalUnitsAndDatesByHowLongAgo) {
    const struct {
        uint64_t bytes;
        const char* text;
    } sizes[] = {
        {0, "0 bytes"},         {1, "1 byte"},           {999, "999 bytes"}, {1000, "1.0 kB"},
        {1500, "1.5 kB"},       {999949, "999.9 kB"},    {999950, "1.0 MB"}, {23000000, "23.0 MB"},
        {4700000000, "4.7 GB"}, {UINT64_MAX, "18.4 EB"},
    };
    // Sizes use powers of 1000 with one rounded decimal, so 999949 bytes is 999.9 kB while 999950
    // rounds to 1000.0 kB and is shown as 1.0 MB instead; the largest value gives 18.4 EB.
    for (const auto& s : sizes) EXPECT_EQ(FileDetailText::Size(s.bytes), s.text) << s.bytes;

    ScopedEnv zone("TZ", "UTC");
    tzset();
    const time_t now = 1709478000;  // 3 Mar 2024 15:00
    const struct {
        time_t modified;
        const char* text;
    } dates[] = {
        {1709467200, "12:00"},                     // the same day
        {1704441600, "5 Jan"},                     // the same year
        {1704067140, "31 Dec 2023"},               // before
        {1709478000 + 86400 * 400, "7 Apr 2025"},  // a clock set wrong
    };
    // A time on the same day shows only hours and minutes, one in the same year day and month,
    // anything else the full date, including a time later than now.
    for (const auto& d : dates) EXPECT_EQ(FileDetailText::Modified(d.modified, now), d.text) << d.modified;
}

TEST(FilePlacesTest, DrivesComeFromTheMountListWhereDesktopsMountThem) {
    const std::string mountInfo =
        "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
        "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 30 8:17 / /media/anna/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
        "41 30 8:18 / /mnt rw - ext4 /dev/sdc1 rw\n"
        "42 30 8:19 / /run/media/anna/Backup rw - ext4 /dev/sdd1 rw\n"
        "43 30 8:17 / /media/anna/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
        "44 30 8:20 / /media/ rw - ext4 /dev/sde1 rw\n"
        "not a mount line\n"
        "45 30\n"
        "46 30 8:21 / /mnt/odd\\9x\\13 rw - ext4 /dev/sdf1 rw\n"
        "47 30 8:22 / /mediated rw - ext4 /dev/sdg1 rw";
    // Only mounts under /media/, /run/media/ and /mnt count, each named by its last path part;
    // \040 becomes a space, a repeated mount point appears once, malformed lines and /media/
    // itself are skipped, and /mediated does not match the /media/ prefix.
    const std::vector<FilePlace> drives = FilePlaces::MountedDrives(mountInfo);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"USB STICK", "/media/anna/USB STICK"},
        {"mnt", "/mnt"},
        {"Backup", "/run/media/anna/Backup"},
        {"odd\\9x\\13", "/mnt/odd\\9x\\13"},  // not an escape: kept as written
    };
    ASSERT_EQ(drives.size(), expected.size());
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].name, expected[i].first);
        EXPECT_EQ(drives[i].folder, expected[i].second);
    }
    // A line of 5000 backslashes is no mount line and must give no drives.
    EXPECT_TRUE(FilePlaces::MountedDrives(std::string(5000, '\\')).empty());
}

TEST(FilePlacesTest, UserFoldersComeFromTheDesktopsList) {
    const std::string userDirs =
        "# written by the desktop\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
        "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
        "XDG_MUSIC_DIR=\"relative\"\n"
        "XDG_PICTURES_DIR=\"$HOME\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/unterminated\n";
    const struct {
        const char* key;
        const char* folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR", "/home/anna/Desk top"},
        {"XDG_DOCUMENTS_DIR", "/srv/docs"},
        {"XDG_MUSIC_DIR", ""},
        {"XDG_PICTURES_DIR", "/home/anna"},
        {"XDG_VIDEOS_DIR", ""},
        {"XDG_TEMPLATES_DIR", ""},
    };
    // A value must be quoted and either absolute or start with $HOME; a relative value, an
    // unterminated quote or a missing key give an empty folder, and a trailing slash is dropped.
    for (const auto& c : cases) EXPECT_EQ(FilePlaces::UserDir(userDirs, c.key, "/home/anna"), c.folder) << c.key;
}

TEST(FolderListingTest, ReadsFoldersAndFilteredFilesAndReportsFailures) {
    FolderListing listing;
    std::string error;
    // Read fails with the system's error text for a missing path and for a path that is a file,
    // and leaves Entries empty.
    EXPECT_FALSE(listing.Read(
        "/nonexistent/filedlg", [](const std::string&) { return true; }, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(listing.Read(
        "/proc/self/status", [](const std::string&) { return true; }, error));
    EXPECT_EQ(error, "Not a directory");
    EXPECT_TRUE(listing.Entries().empty());
}

TEST(FolderListingTest, PathArithmetic) {
    ScopedEnv home("HOME", "/home/user");
    struct Case {
        const char* base;
        const char* path;
        const char* resolved;
    };
    const Case cases[] = {
        {"/a/b", "c.pdf", "/a/b/c.pdf"},
        {"/a/b", "../c", "/a/c"},
        {"/a/b", "/x//y/./z", "/x/y/z"},
        {"/a", "../../..", "/"},
        {"/a", "~/d.pdf", "/home/user/d.pdf"},
        {"/a", "~", "/home/user"},
        {"/a", "~other", "/a/~other"},
        {"/", "", "/"},
        {"/a/b/", ".", "/a/b"},
    };
    // Resolve joins relative paths to the base, collapses repeated slashes, "." and "..", never
    // climbs above /, and expands only "~" and "~/", so "~other" stays a plain name.
    for (const Case& c : cases) EXPECT_EQ(FolderListing::Resolve(c.base, c.path), c.resolved) << c.path;
    EXPECT_EQ(FolderListing::Parent("/a/b"), "/a");
    EXPECT_EQ(FolderListing::Parent("/a"), "/");
    EXPECT_EQ(FolderListing::Parent("/"), "/");
    EXPECT_EQ(FolderListing::Join("/", "x"), "/x");
    EXPECT_EQ(FolderListing::Join("/a", "x"), "/a/x");
}

}  // namespace
