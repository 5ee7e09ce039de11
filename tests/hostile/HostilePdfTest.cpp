// Damaged, encrypted and oversized PDF files through the converter window's
// load: open, count, render page 1 into the page image, read it back as the
// preview pane does. A file that can't be shown leaves nothing open; none
// may crash, hang, leak or take more than a small amount of memory.
#include <chrono>
#include <cstdio>
#include <string>

#include <Error.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ChildRun.h"
#include "image/RxImage.h"
#include "preview/PageRasterizer.h"
#include "tests/hostile/HostilePdfPages.h"

namespace {

using hostile::HostilePdfPage;

constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t kMemoryBound = 96 * MiB;
constexpr uint64_t kAddressBound = 1024 * MiB;
constexpr unsigned kSeconds = 60;

// What the window does with the file; the text says how it went.
std::string LoadLikeTheWindow(const std::string& pdf) {
    char folder[] = "/tmp/hostile-pdf-XXXXXX";
    if (!mkdtemp(folder)) return "no temporary folder";
    const std::string path = std::string(folder) + "/in.pdf";
    const std::string image = PageRasterizer::PageImagePath(std::string(folder) + "/", 1);
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(pdf.data(), 1, pdf.size(), file);
        std::fclose(file);
    }
    std::string report;
    {
        PageRasterizer rasterizer;
        int pageCount = -7;
        const bool rendered = rasterizer.OpenAndRender(path, 1, RECT{0, 0, 285, 385}, image, pageCount);
        if (!rendered) {
            report = rasterizer.IsOpen() ? "refused but left open" : "refused";
        } else {
            RxImage page(0);
            report = !page.Load(image.c_str(), 0) ? std::string("rendered, unreadable: ") + page.GetLastError()
                     : page.GetWidth() < 1 || page.GetWidth() > 400 || page.GetHeight() > 500
                         ? "rendered at a wrong size"
                         : "shown";
        }
    }
    std::remove(image.c_str());
    std::remove(path.c_str());
    rmdir(folder);
    return report;
}

void Quiet(ErrorCategory, Goffset, const char*) {}

class HostilePdfTest : public testing::TestWithParam<HostilePdfPage> {
protected:
    // The library's complaints about the files are expected here.
    static void SetUpTestSuite() { setErrorCallback(&Quiet); }
};

TEST_P(HostilePdfTest, LoadsOrIsRefusedInsideTheMemoryBound) {
    const HostilePdfPage& c = GetParam();
    const std::string pdf = c.build();
    const auto start = std::chrono::steady_clock::now();
    const ChildResult run = RunInChild([&] { return LoadLikeTheWindow(pdf); }, kAddressBound, kSeconds);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("%s: %lld ms, %llu MiB\n", c.name, static_cast<long long>(took.count()),
                static_cast<unsigned long long>(run.peakBytes / MiB));
    ASSERT_TRUE(run.finished) << "ended by " << run.how;
    EXPECT_LE(run.peakBytes, kMemoryBound) << "took " << run.peakBytes / MiB << " MiB";
    EXPECT_FALSE(run.leaked);
    EXPECT_EQ(run.text, c.shows ? "shown" : "refused");
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePdfTest, testing::ValuesIn(hostile::kHostilePdfPages),
                         [](const testing::TestParamInfo<HostilePdfPage>& info) { return info.param.name; });

}  // namespace
