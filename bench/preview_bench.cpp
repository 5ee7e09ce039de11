// The preview's speed and size, on a heavy vector page, a CAD-like sheet of
// 17 x 11 inches and a text page, against the PDF library's own
// command-line renderer at the same resolution:
// - the first preview, from opening the file to the painted pane;
// - the longest the window waits for its turn during that render (the
//   window paints and handles input at every turn);
// - Next after a second of idle, when the next page was fetched ahead;
// - the memory the render takes above the idle process.
// Then a sheet scanned at 600 dpi on A1 paper, and every page of the
// hostile-file table: how long each takes to show or to be refused, and the
// memory it takes above the idle process.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Error.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchResult.h"
#include "dialog/CPDFtoDWG3Dlg.h"
#include "platform/drivers/offscreen/OffscreenDriver.h"
#include "platform/system/Shell.h"
#include "platform/window/CDialog.h"
#include "platform/window/WindowManager.h"
#include "preview/CDrawImageStatic.h"
#include "preview/PageImageFile.h"
#include "preview/PageRasterizer.h"
#include "preview/RenderWatch.h"
#include "resources/ConverterResources.h"
#include "resources/ResourceIds.h"
#include "tests/hostile/HostilePdfPages.h"
#include "tests/hostile/ProcessStatus.h"
#include "tests/preview/PdfFixture.h"
#include "tests/preview/ScannedSheet.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// ---- the pages ----

std::string Pdf(double width, double height, const std::vector<std::string>& contents) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (const std::string& content : contents) {
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                          std::to_string(height) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(objects.size()) + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
    return AssemblePdf(objects);
}

struct Random {
    unsigned seed = 12345;
    int operator()(int below) {
        seed = seed * 1103515245 + 12345;
        return int((seed >> 16) & 0x7FFF) % below;
    }
};

// A dense plan: thousands of strokes and filled shapes on a Letter page.
std::string VectorContent() {
    std::string ops = "0.5 w\n";
    Random next;
    for (int i = 0; i < 40000; ++i) {
        const int x = 20 + next(570), y = 20 + next(750);
        ops += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + next(40)) + " " +
               std::to_string(y + next(40)) + " l S\n";
    }
    for (int i = 0; i < 2000; ++i)
        ops += "0." + std::to_string(next(10)) + " g " + std::to_string(20 + next(560)) + " " +
               std::to_string(20 + next(740)) + " 12 9 re f\n";
    return ops;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A circle of four Bezier arcs.
std::string Circle(double x, double y, double r) {
    const double k = 0.5523 * r;
    return Number(x + r) + " " + Number(y) + " m " + Number(x + r) + " " + Number(y + k) + " " + Number(x + k) + " " +
           Number(y + r) + " " + Number(x) + " " + Number(y + r) + " c " + Number(x - k) + " " + Number(y + r) + " " +
           Number(x - r) + " " + Number(y + k) + " " + Number(x - r) + " " + Number(y) + " c " + Number(x - r) + " " +
           Number(y - k) + " " + Number(x - k) + " " + Number(y - r) + " " + Number(x) + " " + Number(y - r) + " c " +
           Number(x + k) + " " + Number(y - r) + " " + Number(x + r) + " " + Number(y - k) + " " + Number(x + r) + " " +
           Number(y) + " c S\n";
}

// A sheet of 17 x 11 inches as a CAD program plots it: frame and title
// block, walls, tens of thousands of thin lines, circles, hatched areas and
// labels.
std::string CadSheetContent() {
    Random next;
    std::string ops = "2 w 18 18 1188 756 re S 1 w 900 18 306 120 re S 900 78 m 1206 78 l S\n";
    ops += "BT /F1 14 Tf 910 50 Td (FLOOR PLAN LEVEL 2) Tj ET BT /F1 8 Tf 910 30 Td (SHEET A-201  SCALE 1:100) Tj ET\n";
    // Walls: thick strokes on a grid.
    ops += "1.6 w\n";
    for (int i = 0; i < 3000; ++i) {
        const int x = 40 + next(1120), y = 150 + next(600);
        ops += next(2) ? std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 20 + next(120)) +
                             " " + std::to_string(y) + " l S\n"
                       : std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x) + " " +
                             std::to_string(y - 20 - next(100)) + " l S\n";
    }
    // Thin lines: furniture, dimensions, grid.
    ops += "0.25 w\n";
    for (int i = 0; i < 40000; ++i) {
        const int x = 30 + next(1160), y = 30 + next(730);
        ops += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + next(30) - 15) + " " +
               std::to_string(y + next(30) - 15) + " l S\n";
    }
    // Circles: columns, fixtures.
    ops += "0.5 w\n";
    for (int i = 0; i < 3000; ++i) ops += Circle(40 + next(1140), 40 + next(700), 1 + next(12));
    // Hatched areas: parallel lines clipped to a rectangle.
    ops += "0.2 w\n";
    for (int i = 0; i < 300; ++i) {
        const int x = 40 + next(1100), y = 40 + next(680), w = 20 + next(60), h = 20 + next(40);
        ops += "q " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
               " re W n\n";
        for (int d = -h; d < w; d += 3)
            ops += std::to_string(x + d) + " " + std::to_string(y) + " m " + std::to_string(x + d + h) + " " +
                   std::to_string(y + h) + " l S\n";
        ops += "Q\n";
    }
    // Labels.
    ops += "BT /F1 4 Tf\n";
    for (int i = 0; i < 3000; ++i)
        ops += "1 0 0 1 " + std::to_string(40 + next(1140)) + " " + std::to_string(40 + next(700)) + " Tm (R-" +
               std::to_string(100 + next(900)) + " " + std::to_string(next(99)) + ") Tj\n";
    return ops + "ET\n";
}

std::string TextContent() {
    std::string ops = "BT /F1 7 Tf 9 TL 30 770 Td\n";
    for (int line = 0; line < 84; ++line)
        ops += "(Line " + std::to_string(line) +
               ": the quick brown fox jumps over the lazy dog, 0123456789 and more words to fill) '\n";
    return ops + "ET\n";
}

// ---- measurements ----

struct Pane {
    DialogTemplate layout{9997, "Bench", WS_POPUP | WS_CAPTION, 0, 0, 0, 200, 260, "MS Sans Serif", 8, {}};
    CDialog dialog;
    CDrawImageStatic pane;
    Pane() {
        dialog.CreateIndirect(&layout, nullptr);
        // The converter's pane: 139 x 210 dialog units.
        pane.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, CRect(0, 0, 209, 341), &dialog, IDC_PREVIEW);
        dialog.ShowWindow(SW_SHOW);
    }
    ~Pane() { dialog.DestroyWindow(); }
};

struct FirstPreview {
    double seconds = 0;
    double processorSeconds = 0;
    double longestWait = 0;  // between the window's turns during the render
    double longestWork = 0;  // the processor time of the longest of those stretches
    double memory = 0;       // bytes above the idle process at the peak, when measured
    bool shown = false;
};

double ProcessorSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessorSecondsOfThisProcess() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return ProcessorSeconds(usage);
}

// Open, render with the window having its turns, write the page image, load
// it into the pane and paint.
FirstPreview ShowFirstPage(Pane& pane, const std::string& pdf, const std::string& image) {
    FirstPreview figures;
    const Clock::time_point start = Clock::now();
    const double processorStart = ProcessorSecondsOfThisProcess();
    PageRasterizer rasterizer;
    int pageCount = 0;
    rasterizer.Open(pdf, pageCount);
    Clock::time_point last = Clock::now();
    double lastProcessor = ProcessorSecondsOfThisProcess();
    auto stretchEnds = [&] {
        figures.longestWait = std::max(figures.longestWait, Seconds(last));
        figures.longestWork = std::max(figures.longestWork, ProcessorSecondsOfThisProcess() - lastProcessor);
    };
    RenderWatch watch([&] {
        stretchEnds();
        WindowManager::Instance().PumpArrived();
        last = Clock::now();
        lastProcessor = ProcessorSecondsOfThisProcess();
        return true;
    });
    const bool rendered = rasterizer.Render(1, pane.pane.GetDrawRect(), watch);
    stretchEnds();
    if (rendered && PageImageFile::Write(image, rasterizer.Image())) pane.pane.LoadPageImage(image);
    figures.shown = rendered && pane.pane.IsLoaded();
    pane.pane.UpdateWindow();
    figures.seconds = Seconds(start);
    figures.processorSeconds = ProcessorSecondsOfThisProcess() - processorStart;
    return figures;
}

// Runs a program and waits for it; how long it took and the processor time
// it used, or -1 when it failed.
double RunProgram(const std::vector<std::string>& arguments, double& processorSeconds) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    processorSeconds = ProcessorSeconds(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Seconds(start) : -1;
}

// A first preview in a child of its own, so that the resident memory it
// adds to the idle process is its own: the child sets up the library and its
// fonts as the window's first page does. A page that runs past
// `limitSeconds` ends the child; its figures are then absent.
std::optional<FirstPreview> MeasureInChild(const std::string& pdf, const std::string& image, unsigned limitSeconds) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(limitSeconds);
        Pane pane;
        WindowManager::Instance().PaintAll();
        const uint64_t idle = StatusBytes("VmRSS");
        ResetResidentPeak();
        FirstPreview figures = ShowFirstPage(pane, pdf, image);
        figures.memory = double(StatusBytes("VmHWM")) - double(idle);
        if (write(fds[1], &figures, sizeof figures) != ssize_t(sizeof figures)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    FirstPreview figures;
    const bool read = ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    if (!read) return std::nullopt;
    return figures;
}

// The offscreen driver on the real clock, waiting as a window waits for a
// user who does nothing.
class IdleDriver : public OffscreenDriver {
public:
    explicit IdleDriver(std::ostream& log) : OffscreenDriver(log) {}
    int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    bool WaitEvent(InputEvent&, int64_t deadlineMs) override {
        const int64_t wait = deadlineMs < 0 ? 10 : std::max<int64_t>(deadlineMs - NowMs(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(wait, 10)));
        return false;
    }
};

// The converter window with a document of two such pages: page 1 shown,
// one second of idle, then Next until page 2 is painted.
double NextAfterIdle(const std::string& pdf, const std::string& folder) {
    std::ostringstream log;
    WindowManager::Instance().UseDriver(std::make_unique<IdleDriver>(log));
    double seconds = -1;
    {
        CPDFtoDWG3Dlg converter(nullptr, folder + "/ImageSet.dat");
        converter.Create(IDD_CONVERTER, nullptr);
        converter.ShowWindow(SW_SHOW);
        converter.LoadDocument(pdf);
        const Clock::time_point idle = Clock::now();
        while (Seconds(idle) < 1) WindowManager::Instance().PumpOne();
        const Clock::time_point start = Clock::now();
        converter.NextPage();
        WindowManager::Instance().PaintAll();
        seconds = Seconds(start);
        converter.DestroyWindow();
    }
    WindowManager::Instance().UseDriver(std::make_unique<OffscreenDriver>(log));
    return seconds;
}

void BenchPage(const char* name, double width, double height, const std::string& pdf, const std::string& twoPages,
               const std::optional<FirstPreview>& alone, const std::string& folder) {
    const std::string image = folder + "/ATemp1.ppm";
    std::vector<double> ours, theirs, oursProcessor, theirsProcessor;
    double longestWait = 0, longestWork = 0;
    std::string dpi;
    {
        Pane pane;
        for (int run = 0; run < 3; ++run) {
            const FirstPreview figures = ShowFirstPage(pane, pdf, image);
            ours.push_back(figures.seconds);
            oursProcessor.push_back(figures.processorSeconds);
            longestWait = std::max(longestWait, figures.longestWait);
            longestWork = std::max(longestWork, figures.longestWork);
        }
        dpi = Number(PageRasterizer::FitResolution(0, 0, width, height, 0, pane.pane.GetDrawRect()));
    }
    // The library's own renderer at the preview's resolution.
    for (int run = 0; run < 3; ++run) {
        double processor = 0;
        const double seconds = RunProgram(
            {"pdftoppm", "-r", dpi, "-cropbox", "-f", "1", "-l", "1", pdf, folder + "/reference"}, processor);
        if (seconds < 0) std::fprintf(stderr, "pdftoppm failed\n");
        theirs.push_back(seconds);
        theirsProcessor.push_back(processor);
    }
    const std::string page = std::string(name);
    bench::Result("preview", page + ", first preview at " + dpi + " dpi", Median(ours) * 1e3, "ms", "pdftoppm",
                  Median(theirs) * 1e3);
    // The machine's other work stretches the end-to-end times; the
    // processor time each took is steadier.
    bench::Result("preview", page + ", first preview, processor time", Median(oursProcessor) * 1e3, "ms", "pdftoppm",
                  Median(theirsProcessor) * 1e3);
    bench::Result("preview", page + ", longest wait for the window's turn during it", longestWait * 1e3, "ms", "aim",
                  50);
    bench::Result("preview", page + ", longest wait, processor time", longestWork * 1e3, "ms", "aim", 50);
    bench::Result("preview", page + ", render memory above the idle process", alone ? alone->memory / 1048576 : -1,
                  "MiB", "aim", 64);
    if (!twoPages.empty())
        bench::Result("preview", page + ", Next after a second of idle", NextAfterIdle(twoPages, folder) * 1e3, "ms",
                      "aim", 5);
}

}  // namespace

// The quiet library: the hostile files make it complain at length.
void Quiet(ErrorCategory, Goffset, const char*) {}

// Every page of the hostile-file table, each in a child: how long it takes
// to show or to be refused, the memory it takes, and the longest the window
// waits for its turn meanwhile.
struct HostileFigures {
    const char* name;
    std::optional<FirstPreview> figures;
};

std::vector<HostileFigures> MeasureHostilePages(const std::string& folder) {
    constexpr unsigned kLimitSeconds = 30;
    std::vector<HostileFigures> all;
    const std::string pdf = folder + "/hostile.pdf";
    for (const hostile::HostilePdfPage& page : hostile::kHostilePdfPages) {
        std::ofstream(pdf, std::ios::binary) << page.build();
        all.push_back({page.name, MeasureInChild(pdf, folder + "/ATemp1.ppm", kLimitSeconds)});
        if (!all.back().figures) std::fprintf(stderr, "%s: not done within %u s\n", page.name, kLimitSeconds);
    }
    return all;
}

void ReportHostilePages(const std::vector<HostileFigures>& all) {
    const HostileFigures* longestWait = nullptr;
    const HostileFigures* longestWork = nullptr;
    for (const HostileFigures& page : all) {
        const std::string name = std::string("hostile page ") + page.name;
        const FirstPreview* figures = page.figures ? &*page.figures : nullptr;
        bench::Result("preview", name + (figures && figures->shown ? ", shown" : ", refused or cut off"),
                      figures ? figures->seconds * 1e3 : -1, "ms", "aim", 2000);
        bench::Result("preview", name + ", memory above the idle process", figures ? figures->memory / 1048576 : -1,
                      "MiB", "aim", 256);
        if (!figures) continue;
        if (!longestWait || figures->longestWait > longestWait->figures->longestWait) longestWait = &page;
        if (!longestWork || figures->longestWork > longestWork->figures->longestWork) longestWork = &page;
    }
    if (!longestWait) return;
    bench::Result("preview",
                  std::string("hostile pages, longest wait for the window's turn (") + longestWait->name + ")",
                  longestWait->figures->longestWait * 1e3, "ms", "aim", 100);
    bench::Result("preview", std::string("hostile pages, longest wait, processor time (") + longestWork->name + ")",
                  longestWork->figures->longestWork * 1e3, "ms", "aim", 100);
}

int main() {
    char pattern[] = "/tmp/pdfimport-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::string folder = made;
    setenv("TMPDIR", folder.c_str(), 1);
    setErrorCallback(&Quiet);
    ConverterResources::Register();
    std::ostringstream log;
    WindowManager::Instance().UseDriver(std::make_unique<OffscreenDriver>(log));
    struct Page {
        const char* name;
        double width, height;
        std::string file;      // the page alone
        std::string twoPages;  // the page twice, to step in; empty for none
    } pages[] = {
        {"heavy vector page", 612, 792, Pdf(612, 792, {VectorContent()}),
         Pdf(612, 792, {VectorContent(), VectorContent()})},
        {"CAD sheet 17 x 11 in", 1224, 792, Pdf(1224, 792, {CadSheetContent()}),
         Pdf(1224, 792, {CadSheetContent(), CadSheetContent()})},
        {"text page", 612, 792, Pdf(612, 792, {TextContent()}), ""},
        {"sheet scanned at 600 dpi on A1", 1684, 2384, ScannedSheet(), ""},
    };
    std::vector<std::string> ones, twos;
    for (const Page& page : pages) {
        ones.push_back(folder + "/" + std::to_string(ones.size()) + ".pdf");
        std::ofstream(ones.back(), std::ios::binary) << page.file;
        twos.push_back(page.twoPages.empty() ? std::string() : ones.back() + "-two.pdf");
        if (!twos.back().empty()) std::ofstream(twos.back(), std::ios::binary) << page.twoPages;
    }
    // Every child first, while this process has rendered nothing.
    std::vector<std::optional<FirstPreview>> alone;
    for (const std::string& one : ones) alone.push_back(MeasureInChild(one, folder + "/ATemp1.ppm", 60));
    const std::vector<HostileFigures> hostilePages = MeasureHostilePages(folder);
    for (size_t i = 0; i < ones.size(); ++i)
        BenchPage(pages[i].name, pages[i].width, pages[i].height, ones[i], twos[i], alone[i], folder);
    ReportHostilePages(hostilePages);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
