// The tab pages inside a stand-in converter window: their fields, controls,
// key filter and the image options file.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "dialog/CPageAdvance.h"
#include "dialog/CPageImage.h"
#include "dialog/CPageMaster.h"
#include "dialog/ConverterHost.h"
#include "platform/stock/CEdit.h"
#include "platform/window/CDialog.h"
#include "resources/ConverterResources.h"
#include "resources/ResourceIds.h"

namespace {

// A top-level dialog that stands in for the converter window.
class FakeConverter : public CDialog, public ConverterHost {
public:
    // Registers the converter resources, then creates itself from an in-memory template, so each
    // fixture has a live top-level window to parent its page to; the destructor destroys that
    // window again.
    FakeConverter() {
        ConverterResources::Register();
        layout_ =
            DialogTemplate{9999, "Fake converter", WS_POPUP | WS_CAPTION, 0, 0, 0, 300, 220, "MS Sans Serif", 8, {}};
        CreateIndirect(&layout_, nullptr);
    }
    ~FakeConverter() override { DestroyWindow(); }

    // The ConverterHost side returns or records whatever the tests set. Page number and count are
    // plain fields, and the step and load calls only count or store their argument, so a test can
    // see whether the page called its host.
    int GetCurrentPage() const override { return currentPage; }
    int GetPageCount() const override { return pageCount; }
    void LoadDocument(const std::string& path) override { loaded = path; }
    void NextPage() override { ++nextCalls; }
    void PreviousPage() override { ++previousCalls; }

    int currentPage = 0;
    int pageCount = 0;
    int nextCalls = 0;
    int previousCalls = 0;
    std::string loaded;

private:
    DialogTemplate layout_;
};

// Sends the page the BN_CLICKED notification a button would send, with the button's handle as
// lParam. Any option or enable change a test then sees comes from the page's own handler.
void Click(CWnd& page, int id) {
    CWnd* button = page.GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
}

std::string TextOf(CWnd& page, int id) {
    std::string text;
    page.GetDlgItemText(id, text);
    return text;
}

bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

// A key as the message loop would hand it to the focused control.
BOOL PressKey(CWnd& target, UINT key) {
    // The message carries only the target window and the key. The walk is bounded by the top-level
    // window, so each window from the control up to it may filter the key, and the result is TRUE
    // when one of them swallowed it.
    MSG msg{};
    msg.hwnd = target.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return CWnd::WalkPreTranslateTree(target.GetTopLevelParent()->GetSafeHwnd(), &msg);
}

// A missing file reads as an empty string, so the size check that follows fails instead of reading
// stale data.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Members are built in declaration order: the host window, then the options the page writes into,
// then the page holding them. Teardown runs in reverse, so the page goes before its options and
// its host.
struct GeneralPageTest : ::testing::Test {
    FakeConverter converter;
    ImportOptions options;
    CPageMaster page{options};
    void SetUp() override { ASSERT_TRUE(page.Create(IDD_PAGE_GENERAL, &converter)); }
};

TEST_F(GeneralPageTest, StartsWithAllPagesAndADisabledRangeEdit) {
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_ALL_PAGES), BST_CHECKED);
    EXPECT_FALSE(Enabled(page, IDC_PAGE_RANGE));
    EXPECT_EQ(TextOf(page, IDC_PDF_PATH), "");
}

TEST_F(GeneralPageTest, RadioButtonsWriteTheRangeText) {
    Click(page, IDC_CURRENT_PAGE);  // before any document: page 0
    // With no document the current page is 0, written as the number followed by a comma.
    EXPECT_EQ(options.rangeText, "0,");
    // All pages with a page count of 0 writes an empty list.
    Click(page, IDC_ALL_PAGES);
    EXPECT_EQ(options.rangeText, "");

    converter.pageCount = 3;
    converter.currentPage = 2;
    Click(page, IDC_ALL_PAGES);
    EXPECT_EQ(options.rangeMode, ImportOptions::AllPages);
    // With three pages, All pages writes every number, each followed by a comma: 1 to 3 gives
    // "1,2,3,".
    EXPECT_EQ(TextOf(page, IDC_PAGE_RANGE), "1,2,3,");
    Click(page, IDC_PAGES);
    EXPECT_EQ(options.rangeMode, ImportOptions::PageList);
    EXPECT_TRUE(Enabled(page, IDC_PAGE_RANGE));
    EXPECT_EQ(TextOf(page, IDC_PAGE_RANGE), "1,2,3,") << "the full list stays ready for editing";
    Click(page, IDC_CURRENT_PAGE);
    // Current page 2 replaces the list with "2," and disables the edit again, since only the page
    // list mode lets it be typed in.
    EXPECT_EQ(TextOf(page, IDC_PAGE_RANGE), "2,");
    EXPECT_FALSE(Enabled(page, IDC_PAGE_RANGE));
}

TEST_F(GeneralPageTest, CurrentPageChangedFollowsOnlyInCurrentPageMode) {
    // In all-pages mode a new current page leaves the range text empty; only after the
    // current-page button does 4 become "4,".
    page.CurrentPageChanged(4);
    EXPECT_EQ(options.rangeText, "");
    Click(page, IDC_CURRENT_PAGE);
    page.CurrentPageChanged(4);
    EXPECT_EQ(TextOf(page, IDC_PAGE_RANGE), "4,");
}

TEST_F(GeneralPageTest, RefreshOverwritesUntakenTypingAndTakeOverReadsBoth) {
    page.SetDlgItemText(IDC_PDF_PATH, "/typed/but/not/taken.pdf");
    // The click rewrites both edits from the options, and since nothing was taken over, the typed
    // path is lost. TakeOverEdits then copies both edits as typed, with "5-12" kept as text rather
    // than expanded.
    Click(page, IDC_ALL_PAGES);  // refreshes the edits
    EXPECT_EQ(TextOf(page, IDC_PDF_PATH), "");
    page.SetDlgItemText(IDC_PDF_PATH, "/plans/site.pdf");
    page.SetDlgItemText(IDC_PAGE_RANGE, "1,3,5-12");
    page.TakeOverEdits();
    EXPECT_EQ(options.pdfPath, "/plans/site.pdf");
    EXPECT_EQ(options.rangeText, "1,3,5-12");
}

TEST_F(GeneralPageTest, KeyFilterStepsPagesAndSwallowsEnter) {
    CWnd* edit = page.GetDlgItem(IDC_PDF_PATH);
    struct Case {
        UINT key;
        int next, previous;
    } cases[] = {{VK_DOWN, 1, 0}, {VK_NEXT, 1, 0}, {VK_UP, 0, 1}, {VK_PRIOR, 0, 1}, {VK_RETURN, 0, 0}};
    for (const Case& c : cases) {
        converter.nextCalls = converter.previousCalls = 0;
        EXPECT_TRUE(PressKey(*edit, c.key)) << c.key;
        EXPECT_EQ(converter.nextCalls, c.next) << c.key;
        EXPECT_EQ(converter.previousCalls, c.previous) << c.key;
    }
    EXPECT_FALSE(PressKey(*edit, 'A')) << "other keys reach the control";
}

struct DrawingPageTest : ::testing::Test {
    FakeConverter converter;
    ImportOptions options;
    CPageAdvance page{options};
    void SetUp() override { ASSERT_TRUE(page.Create(IDD_PAGE_DRAWING, &converter)); }
};

TEST_F(DrawingPageTest, StartsWithTheDefaults) {
    EXPECT_EQ(TextOf(page, IDC_SCALE), "1");
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_SCALE_TO_FIT), BST_UNCHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_SOLID), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_KEEP_WIDTH), BST_CHECKED);
    EXPECT_TRUE(page.CollectDrawingOptions());
    EXPECT_EQ(options.scale, 1.0);
    EXPECT_EQ(options.fillSolid, 1);
    EXPECT_EQ(options.keepLineWidth, 1);
}

TEST_F(DrawingPageTest, ScaleTextIsTakenWithoutRangeCheck) {
    // Any text that parses as a number is taken as it stands, negative and zero scales included.
    for (auto [text, value] : {std::pair<const char*, double>{"0.5", 0.5}, {"-3", -3.0}, {"0", 0.0}}) {
        page.SetDlgItemText(IDC_SCALE, text);
        EXPECT_TRUE(page.CollectDrawingOptions()) << text;
        EXPECT_EQ(options.scale, value) << text;
    }
}

TEST_F(DrawingPageTest, TextThatIsNoNumberKeepsTheLastScale) {
    page.SetDlgItemText(IDC_SCALE, "2.5");
    page.CollectDrawingOptions();
    // Text that is no number makes CollectDrawingOptions return false after a message box, which
    // shows up on stderr here, and leaves the scale from the last good collection.
    page.SetDlgItemText(IDC_SCALE, "abc");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(page.CollectDrawingOptions());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("message box: Please enter a number."), std::string::npos) << said;
    EXPECT_EQ(options.scale, 2.5);
}

TEST_F(DrawingPageTest, ScaleToFitGivesMinusOneAndTogglesTheEdit) {
    page.SetDlgItemText(IDC_SCALE, "2.5");
    // Scale to fit disables the edit and collects -1 as the scale. Unchecking it re-enables the
    // edit, whose text still reads 2.5, so the old scale comes back.
    Click(page, IDC_SCALE_TO_FIT);
    EXPECT_EQ(options.scaleToFit, 1);
    EXPECT_FALSE(Enabled(page, IDC_SCALE));
    page.CollectDrawingOptions();
    EXPECT_EQ(options.scale, -1.0);
    Click(page, IDC_SCALE_TO_FIT);
    EXPECT_TRUE(Enabled(page, IDC_SCALE));
    page.CollectDrawingOptions();
    EXPECT_EQ(options.scale, 2.5);
}

TEST_F(DrawingPageTest, RadioButtonsSetTheirFields) {
    Click(page, IDC_OUTLINE);
    Click(page, IDC_THIN_WIDTH);
    EXPECT_EQ(options.fillSolid, 0);
    EXPECT_EQ(options.keepLineWidth, 0);
    Click(page, IDC_SOLID);
    Click(page, IDC_KEEP_WIDTH);
    EXPECT_EQ(options.fillSolid, 1);
    EXPECT_EQ(options.keepLineWidth, 1);
}

struct ImagePageTest : ::testing::Test {
    TempFolder folder;
    FakeConverter converter;
    ImageSettings settings;
    // The default member initialiser reads folder, so folder must stay declared above path.
    std::string path = folder.Path() + "/ImageSet.dat";

    // Replaces any earlier content with the given text, byte for byte.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(ImagePageTest, MissingFileIsWrittenWithTheDefaultsWhenTheWindowGoes) {
    {
        // The page lives in an inner scope so the file is read only after the page is gone, since
        // the defaults are written when its window goes.
        CPageImage page(settings, path);
        ASSERT_TRUE(page.Create(IDD_PAGE_IMAGE, &converter));
        page.DestroyWindow();
    }
    const std::string text = ReadFile(path);
    // Six lines ending in CR LF: 12 + 14 + 14 + 14 + 15 + 16 bytes make the 85.
    EXPECT_EQ(text.size(), 85u);
    EXPECT_EQ(text,
              "LineType:1\r\nbackground:1\r\nImageToDWG:0\r\nAppendFile:1\r\nIgnoreColor:1\r\n"
              "LayoutpreImg:0\r\n");
}

TEST_F(ImagePageTest, ControlsFollowTheFileAndClicksToggleByTruth) {
    // LF line endings, an absent IgnoreColor key and a space before the value 7 must still load.
    // ImageToDWG 1 checks Vectorize, LineType 0 checks Outline, background 0 checks Black,
    // AppendFile 0 checks one file per page, and the nonzero LayoutpreImg checks its box.
    Write("ImageToDWG:1\nLineType:0\nbackground:0\nAppendFile:0\nLayoutpreImg: 7\n");
    CPageImage page(settings, path);
    ASSERT_TRUE(page.Create(IDD_PAGE_IMAGE, &converter));
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_VECTORIZE), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_OUTLINE), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_BLACK), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_FILE_PER_PAGE), BST_CHECKED);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_LAYOUT_PER_IMAGE), BST_CHECKED);
    EXPECT_FALSE(Enabled(page, IDC_LAYOUT_PER_IMAGE)) << "one file per page: no layout per image";

    // Clicks toggle by truth rather than by bit: 7 counts as true and becomes 0. AppendFile 0
    // becomes 1, which re-enables the layout box.
    Click(page, IDC_LAYOUT_PER_IMAGE);
    EXPECT_EQ(settings.layoutPerImage, 0) << "7 is true, so it toggles to 0";
    Click(page, IDC_FILE_PER_PAGE);
    EXPECT_EQ(settings.appendFile, 1);
    EXPECT_TRUE(Enabled(page, IDC_LAYOUT_PER_IMAGE));
    // Importing directly turns ImageToDWG off and disables the seven vectorising controls.
    // Choosing Vectorize again enables all seven, the layout box included, because AppendFile is
    // now 1.
    Click(page, IDC_IMPORT_DIRECTLY);
    EXPECT_EQ(settings.imageToDwg, 0);
    for (int id : {IDC_CENTER_LINE, IDC_OUTLINE, IDC_WHITE, IDC_BLACK, IDC_IGNORE_COLOR, IDC_FILE_PER_PAGE,
                   IDC_LAYOUT_PER_IMAGE})
        EXPECT_FALSE(Enabled(page, id)) << id;
    Click(page, IDC_VECTORIZE);
    for (int id : {IDC_CENTER_LINE, IDC_OUTLINE, IDC_WHITE, IDC_BLACK, IDC_IGNORE_COLOR, IDC_FILE_PER_PAGE,
                   IDC_LAYOUT_PER_IMAGE})
        EXPECT_TRUE(Enabled(page, id)) << id;
}

}  // namespace
