// The converter window's preview while pages render: the window goes on
// handling the user, a step or another file stops a page nobody waits for,
// Exit ends the window at once, neighbours are fetched ahead when idle, and
// page files are reused, never shown from an older file, never left half.

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../preview/PdfFixture.h"
#include "TempFolder.h"
#include "dialog/CPDFtoDWG3Dlg.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/window/WindowManager.h"
#include "preview/CDrawImageStatic.h"
#include "resources/ConverterResources.h"
#include "resources/ResourceIds.h"

namespace {

// The offscreen driver with input that arrives while a page renders: the
// window polls for it only then.
class RenderTimeDriver : public OffscreenDriver {
public:
    explicit RenderTimeDriver(std::ostream& log) : OffscreenDriver(log) {}

    // Called at every poll with its number (from 1); fills the event and
    // returns true to hand one over.
    std::function<bool(int poll, InputEvent& event)> onPoll;
    int polls = 0;
    int presents = 0;

    // polls is bumped before the callback, so the first poll is numbered 1. With no callback set,
    // no event is ever handed over.
    bool PollEvent(InputEvent& event) override {
        ++polls;
        return onPoll && onPoll(polls, event);
    }
    // Counts each frame before passing it on, so a test can tell whether the window was drawn
    // before a given poll.
    void Present(int window, const Surface& pixels, const RECT& dirty) override {
        ++presents;
        OffscreenDriver::Present(window, pixels, dirty);
    }
};

InputEvent Key(unsigned key) {
    InputEvent event;
    event.type = InputEvent::Type::KeyDown;
    event.key = key;
    return event;
}

// A file's inode and nanosecond modification time. A rewrite in place changes the time and a
// replacement by rename changes the inode, so equal stamps mean the same file, untouched.
struct FileStamp {
    ino_t inode = 0;
    long long modifiedNs = -1;
    bool operator==(const FileStamp& other) const { return inode == other.inode && modifiedNs == other.modifiedNs; }
};

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    // A missing file gives the default stamp, whose inode 0 the tests assert against to know the
    // file was there.
    if (stat(path.c_str(), &info) != 0) return FileStamp();
    return FileStamp{info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

bool Exists(const std::string& path) {
    struct stat info {};
    // Uses lstat, so a path counts as existing even when it is a symbolic link whose target is
    // gone.
    return lstat(path.c_str(), &info) == 0;
}

class ConverterPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConverterResources::Register();
        auto driver = std::make_unique<RenderTimeDriver>(log);
        m_driver = driver.get();
        WindowManager::Instance().UseDriver(std::move(driver));
        const char* previous = std::getenv("TMPDIR");
        if (previous) m_previousTemp = previous;
        // TMPDIR points at the test folder until TearDown restores or unsets it, so the page files
        // the window writes land where Image() looks.
        setenv("TMPDIR", folder.Path().c_str(), 1);
        // Width above height is how the tests tell this page from the default pages once it is
        // shown; the slow page is given content that takes long enough to render for polls to
        // happen during it.
        landscape.width = 792;
        landscape.height = 612;
        slow.content = SlowContent(3000);
    }
    void TearDown() override {
        if (m_converter) m_converter->DestroyWindow();
        m_converter.reset();
        if (m_previousTemp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_previousTemp.c_str(), 1);
    }

    // A converter window that is created but not run modally.
    CPDFtoDWG3Dlg& Converter() {
        // Each call replaces any earlier window. The window is shown, focused and painted once up
        // front, so frames counted later belong to the test's own actions.
        m_converter = std::make_unique<CPDFtoDWG3Dlg>(nullptr, folder.File("ImageSet.dat"));
        EXPECT_TRUE(m_converter->Create(IDD_CONVERTER, nullptr));
        m_converter->ShowWindow(SW_SHOW);
        m_converter->SetFocus();
        WindowManager::Instance().PaintAll();
        return *m_converter;
    }
    std::string Document(const std::string& name, const std::vector<PdfPageSpec>& pages) const {
        WritePdf(folder.File(name), pages);
        return folder.File(name);
    }
    // Page files are named ATemp plus the page number from 1, so page 2 is ATemp2.ppm.
    std::string Image(int page) const { return folder.File("ATemp" + std::to_string(page) + ".ppm"); }
    const RxImage& Shown() const {
        return dynamic_cast<CDrawImageStatic*>(m_converter->GetDlgItem(IDC_PREVIEW))->PageImage();
    }
    const CDrawImageStatic& Pane() const {
        return *dynamic_cast<CDrawImageStatic*>(m_converter->GetDlgItem(IDC_PREVIEW));
    }
    std::string Label(int id) const {
        std::string text;
        m_converter->GetDlgItemText(id, text);
        return text;
    }
    // Sends the window the idle timer's tick at once.
    void Idle() const { m_converter->SendMessage(WM_TIMER, 1); }

    TempFolder folder;
    std::ostringstream log;
    RenderTimeDriver* m_driver = nullptr;
    PdfPageSpec landscape, slow;

private:
    std::unique_ptr<CPDFtoDWG3Dlg> m_converter;
    std::string m_previousTemp;
};

TEST_F(ConverterPreviewTest, SteppingBackLoadsThePageFileAgainWithoutRendering) {
    CPDFtoDWG3Dlg& converter = Converter();
    converter.LoadDocument(Document("three.pdf", {{}, {}, {}}));
    const FileStamp first = StampOf(Image(1));
    ASSERT_NE(first.inode, 0u);
    converter.NextPage();
    EXPECT_TRUE(Exists(Image(2)));
    converter.PreviousPage();
    // Equal stamps show that stepping back reused page 1's file instead of rendering it again.
    EXPECT_EQ(StampOf(Image(1)), first) << "ATemp1.ppm is neither written again nor replaced";
    EXPECT_EQ(Label(IDC_PAGE_NUMBER), "1");
}

TEST_F(ConverterPreviewTest, WindowPaintsWhileAPageRenders) {
    CPDFtoDWG3Dlg& converter = Converter();
    int presentsBeforeFirstPoll = -1;
    // Records how many frames were presented before the first poll, and that poll only happens
    // while page 1 renders.
    m_driver->onPoll = [&](int poll, InputEvent&) {
        if (poll == 1) presentsBeforeFirstPoll = m_driver->presents;
        return false;
    };
    const int presentsBefore = m_driver->presents;
    converter.LoadDocument(Document("slow.pdf", {slow}));
    EXPECT_GT(m_driver->polls, 0);
    EXPECT_GT(presentsBeforeFirstPoll, presentsBefore) << "the new page counter shows while page 1 renders";
    EXPECT_TRUE(Exists(Image(1)));
    EXPECT_TRUE(Pane().IsLoaded());
}

TEST_F(ConverterPreviewTest, StepDuringARenderStopsItAndShowsTheNextPage) {
    CPDFtoDWG3Dlg& converter = Converter();
    // An older page 1 of another document lies in the folder.
    TempFolder::Write(Image(1), "P6\n3 2\n255\n" + std::string(18, '\x7f'));
    // The first poll during page 1's render delivers Page Down, so the slow page is stopped and
    // page 2 is shown instead.
    m_driver->onPoll = [](int poll, InputEvent& event) {
        if (poll != 1) return false;
        event = Key(VK_NEXT);
        return true;
    };
    converter.LoadDocument(Document("two.pdf", {slow, landscape}));
    EXPECT_EQ(converter.GetCurrentPage(), 2);
    EXPECT_EQ(Label(IDC_PAGE_NUMBER), "2");
    EXPECT_GT(Shown().GetWidth(), Shown().GetHeight()) << "the landscape page 2 is shown";
    // The older file is a 3×2 binary PPM: the 11-byte header "P6\n3 2\n255\n" plus 3 bytes for
    // each of 6 pixels, 29 bytes in all. An unchanged size means no new page 1 replaced it.
    EXPECT_EQ(TempFolder::Read(Image(1)).size(), 18u + 11u) << "the stopped page wrote no file";

    // Stepping back renders page 1 instead of taking the older file.
    m_driver->onPoll = nullptr;
    // With no more input, stepping back must render page 1. A real render is portrait, wider than
    // 100 and far larger than the 29-byte older file.
    converter.PreviousPage();
    EXPECT_LT(Shown().GetWidth(), Shown().GetHeight()) << "the portrait page 1";
    EXPECT_GT(Shown().GetWidth(), 100);
    EXPECT_GT(TempFolder::Read(Image(1)).size(), 1000u);
}

TEST_F(ConverterPreviewTest, FileChosenDuringARenderIsLoadedOnceItStops) {
    CPDFtoDWG3Dlg& converter = Converter();
    const std::string other = Document("other.pdf", {landscape, {}, {}});
    m_driver->onPoll = [&](int poll, InputEvent&) {
        if (poll == 1) converter.LoadDocument(other);  // as the General page does after its file dialog
        return false;
    };
    // The slow document has two pages and the other has three, so a count of 3 and a landscape
    // page 1 show that the later choice won.
    converter.LoadDocument(Document("slow.pdf", {slow, {}}));
    EXPECT_EQ(converter.GetPageCount(), 3);
    EXPECT_EQ(Label(IDC_PAGE_COUNT), "3");
    EXPECT_GT(Shown().GetWidth(), Shown().GetHeight()) << "page 1 of the other file";
}

TEST_F(ConverterPreviewTest, ExitAndCloseDuringARenderEndTheWindowWithoutAPageFile) {
    const std::string pdf = Document("slow.pdf", {slow});
    struct Case {
        const char* name;
        std::function<InputEvent(const CPDFtoDWG3Dlg&)> input;
    } cases[] = {
        {"Escape", [](const CPDFtoDWG3Dlg&) { return Key(VK_ESCAPE); }},
        {"close box",
         [](const CPDFtoDWG3Dlg& converter) {
             InputEvent close;
             close.type = InputEvent::Type::Close;
             close.window = converter.GetDriverWindow();
             return close;
         }},
    };
    for (const Case& c : cases) {
        // Each case starts without page 1's file and with the poll count reset, so the checks see
        // only this run.
        std::remove(Image(1).c_str());
        CPDFtoDWG3Dlg converter(nullptr, folder.File("ImageSet.dat"));
        // The scripted input leads the modal run to the slow document, so its first render is
        // under way when poll 1 hands over the case's input.
        m_driver->LoadScriptText("click 1006\nchoose-file " + pdf + "\n");
        m_driver->polls = 0;
        m_driver->onPoll = [&](int poll, InputEvent& event) {
            if (poll != 1) return false;
            event = c.input(converter);
            return true;
        };
        // Both Escape and the close box must end DoModal with IDCANCEL from inside the render.
        EXPECT_EQ(converter.DoModal(), IDCANCEL) << c.name;
        EXPECT_GE(m_driver->polls, 1) << c.name;
        EXPECT_FALSE(Exists(Image(1))) << c.name << ": the stopped page wrote no file";
    }
}

TEST_F(ConverterPreviewTest, NeighboursAreFetchedAheadWhenIdle) {
    CPDFtoDWG3Dlg& converter = Converter();
    converter.LoadDocument(Document("three.pdf", {{}, {}, {}}));
    EXPECT_FALSE(Exists(Image(2)));
    // One idle tick renders only the page after the shown one. After the step takes that file, the
    // next tick fetches page 3.
    Idle();
    ASSERT_TRUE(Exists(Image(2))) << "the next page";
    EXPECT_FALSE(Exists(Image(3))) << "only the neighbours";
    const FileStamp second = StampOf(Image(2));
    converter.NextPage();
    EXPECT_EQ(StampOf(Image(2)), second) << "the step took the fetched file";
    EXPECT_FALSE(Exists(Image(3)));
    Idle();
    EXPECT_TRUE(Exists(Image(3)));

    // A document of one page has no neighbour to fetch.
    converter.LoadDocument(Document("one.pdf", {landscape}));
    // Page 2's file is removed after loading the one-page document, so only a fetch could make it
    // appear again.
    std::remove(Image(2).c_str());
    Idle();
    EXPECT_FALSE(Exists(Image(2)));
}

TEST_F(ConverterPreviewTest, FetchingAheadYieldsToTheFirstKeyUnlessItAsksForThatPage) {
    struct Case {
        unsigned key;
        bool fetched;
        int shown;
    } cases[] = {
        {'A', false, 1},
        {VK_NEXT, true, 2},
    };
    CPDFtoDWG3Dlg& converter = Converter();
    const std::string pdf = Document("two.pdf", {{}, slow});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Input is cleared during the load so that only the fetch of page 2, the slow page, sees
        // the key. Page 2's file is removed afterwards so a leftover from the first case cannot
        // count.
        m_driver->onPoll = nullptr;
        converter.LoadDocument(pdf);
        std::remove(Image(2).c_str());
        m_driver->polls = 0;
        m_driver->onPoll = [&](int poll, InputEvent& event) {
            if (poll != 1) return false;
            event = Key(c.key);
            return true;
        };
        // 'A' makes the fetch give way, leaving no page 2 file and page 1 shown. Page Down asks
        // for the very page being fetched, so the fetch completes and that page becomes the shown
        // one.
        Idle();
        EXPECT_EQ(Exists(Image(2)), c.fetched);
        EXPECT_EQ(converter.GetCurrentPage(), c.shown);
    }
}

TEST_F(ConverterPreviewTest, FailedLoadsKeepThePicturesProportions) {
    CPDFtoDWG3Dlg& converter = Converter();
    converter.LoadDocument(Document("wide.pdf", {landscape}));
    // refWidth and refHeight hold the proportions of the last picture. Neither a file that is no
    // PDF nor a PDF without pages may change them.
    const LONG width = Pane().refWidth, height = Pane().refHeight;
    ASSERT_GT(width, height);
    std::ofstream(folder.File("notes.pdf")) << "not a PDF at all";
    converter.LoadDocument(folder.File("notes.pdf"));
    EXPECT_EQ(Pane().refWidth, width);
    EXPECT_EQ(Pane().refHeight, height);
    converter.LoadDocument(Document("empty.pdf", {}));
    EXPECT_EQ(Pane().refWidth, width);
    EXPECT_EQ(Pane().refHeight, height);
}

TEST_F(ConverterPreviewTest, PageWhoseFileCannotBeWrittenIsShownAsRendered) {
    CPDFtoDWG3Dlg& converter = Converter();
    // Something else is in the way of page 1's file.
    ASSERT_EQ(mkdir(Image(1).c_str(), 0700), 0);
    converter.LoadDocument(Document("wide.pdf", {landscape, {}}));
    ASSERT_TRUE(Pane().IsLoaded());
    EXPECT_GT(Shown().GetWidth(), Shown().GetHeight()) << "page 1 as rendered";
    EXPECT_GT(Shown().GetHeight(), 100);
    struct stat info {};
    ASSERT_EQ(stat(Image(1).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << "left as it was";
}

}  // namespace
