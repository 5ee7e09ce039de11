// Times the preview's two image steps against the plain work they rest on:
// loading a rendered page (a 1700 x 2200 binary PPM) by content, against
// reading the file and parsing it by hand; drawing it scaled into 600 x 800,
// against copying the output bytes and against plain scalers written here
// that do the same work from the same pixels into the same device pixels:
// nearest neighbour (the default stretch mode) and averaged by area (the
// HALFTONE mode the preview draws with). Every figure is the median
// processor time of several rounds after one that warms the caches.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchResult.h"
#include "image/RxImage.h"
#include "platform/drawing/CDC.h"
#include "platform/drawing/Surface.h"

namespace {

constexpr int kWidth = 1700, kHeight = 2200;
constexpr int kDrawWidth = 600, kDrawHeight = 800;
// The preview renders its page 1.25 times the pane's size and shrinks it.
constexpr int kPreviewWidth = 750, kPreviewHeight = 1000;
// A draw takes a fraction of a millisecond: many rounds keep the median steady.
constexpr int kRounds = 101;

// Processor time of this thread, so that other work on the machine does not count.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

template <class Work>
double TimeOf(Work work) {
    const double start = Now();
    work();
    return Now() - start;
}

// The median times of `ours` and `reference` after one warm-up round of each,
// their rounds taken in turn, so that a change in the machine's load falls on
// both alike.
struct Figures {
    double ours, reference;
};
template <class Ours, class Reference>
Figures MedianTimes(Ours ours, Reference reference) {
    ours();
    reference();
    std::vector<double> ourTimes, referenceTimes;
    for (int i = 0; i < kRounds; ++i) {
        ourTimes.push_back(TimeOf(ours));
        referenceTimes.push_back(TimeOf(reference));
    }
    return {Median(ourTimes), Median(referenceTimes)};
}

// The test picture's pixel at column x and top row y.
void PagePixel(int x, int y, unsigned char* rgb) {
    rgb[0] = (unsigned char)(x ^ y);
    rgb[1] = (unsigned char)(x + y);
    rgb[2] = (unsigned char)(255 - x);
}

std::string WritePage() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_page_" + std::to_string(getpid()) + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<unsigned char> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) PagePixel(x, y, &row[size_t(x) * 3]);
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    return path;
}

std::vector<unsigned char> ReadWhole(const std::string& path) {
    std::vector<unsigned char> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    data.resize(size_t(size));
    size_t got = std::fread(data.data(), 1, data.size(), f);
    data.resize(got);
    std::fclose(f);
    return data;
}

// The least a decoder must do: find the pixels after the header and turn
// the top-down RGB rows into bottom-up BGR rows.
void ParseByHand(const std::vector<unsigned char>& data, std::vector<unsigned char>* pixels) {
    size_t at = 0;
    for (int fields = 0; fields < 4 && at < data.size(); ++fields) {
        while (at < data.size() && !std::isspace(data[at])) ++at;
        ++at;
    }
    size_t rowBytes = (size_t(kWidth) * 3 + 3) / 4 * 4;
    pixels->resize(rowBytes * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const unsigned char* s = data.data() + at + size_t(y) * kWidth * 3;
        unsigned char* d = pixels->data() + size_t(kHeight - 1 - y) * rowBytes;
        for (int x = 0; x < kWidth; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

// The plain nearest-neighbour scaler: the source column and row of each
// device pixel worked out once, then one read and one write per pixel.
void PlainNearest(RxImage& page, int width, int height, uint32_t* out) {
    const int sourceWidth = int(page.GetWidth()), sourceHeight = int(page.GetHeight());
    std::vector<size_t> offsets{};
    offsets.resize(size_t(width));
    for (int x = 0; x < width; ++x) offsets[size_t(x)] = size_t(int64_t(x) * sourceWidth / width) * 3;
    for (int y = 0; y < height; ++y) {
        const int row = sourceHeight - 1 - int(int64_t(y) * sourceHeight / height);
        const unsigned char* source = page.GetBits() + size_t(row) * page.GetEffWidth();
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = source + offsets[size_t(x)];
            *out++ = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
}

// The source pixels a device column (or row) covers, with the share of each.
struct PlainTaps {
    std::vector<int> first, count;
    std::vector<std::vector<float>> weights;
};

PlainTaps PlainCover(int sourceLength, int deviceLength) {
    PlainTaps taps;
    const double scale = double(sourceLength) / deviceLength;
    for (int i = 0; i < deviceLength; ++i) {
        const double start = i * scale, end = (i + 1) * scale;
        const int first = int(start), last = std::min(sourceLength - 1, int(std::ceil(end)) - 1);
        std::vector<float> weights;
        for (int s = first; s <= last; ++s)
            weights.push_back(float((std::min<double>(s + 1, end) - std::max<double>(s, start)) / scale));
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.weights.push_back(weights);
    }
    return taps;
}

// The plain area-averaging scaler: the rows each device row covers summed
// with their shares, then the columns each device pixel covers.
void PlainArea(RxImage& page, int width, int height, uint32_t* out) {
    const int sourceWidth = int(page.GetWidth()), sourceHeight = int(page.GetHeight());
    const PlainTaps columns = PlainCover(sourceWidth, width), rows = PlainCover(sourceHeight, height);
    std::vector<float> line(size_t(sourceWidth) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        for (int t = 0; t < rows.count[size_t(y)]; ++t) {
            const int row = sourceHeight - 1 - (rows.first[size_t(y)] + t);
            const unsigned char* source = page.GetBits() + size_t(row) * page.GetEffWidth();
            const float weight = rows.weights[size_t(y)][size_t(t)];
            for (size_t k = 0; k < line.size(); ++k) line[k] += weight * source[k];
        }
        for (int x = 0; x < width; ++x) {
            float blue = 0, green = 0, red = 0;
            for (int t = 0; t < columns.count[size_t(x)]; ++t) {
                const float* p = &line[size_t(columns.first[size_t(x)] + t) * 3];
                const float weight = columns.weights[size_t(x)][size_t(t)];
                blue += weight * p[0];
                green += weight * p[1];
                red += weight * p[2];
            }
            *out++ = 0xFF000000u | uint32_t(red + 0.5f) << 16 | uint32_t(green + 0.5f) << 8 | uint32_t(blue + 0.5f);
        }
    }
}

void Keep(const void* data) { asm volatile("" : : "r"(data) : "memory"); }

// Times the drawing of a picture into 600 x 800 in both stretch modes
// against the memcpy of the output and, when asked, against the plain scalers.
void BenchDraw(RxImage& page, const std::string& size, bool againstPlainScalers) {
    const std::string target = size + " into " + std::to_string(kDrawWidth) + " x " + std::to_string(kDrawHeight);
    Surface surface(kDrawWidth, kDrawHeight);
    CDC dc(&surface);
    const int nearestMode = dc.GetStretchBltMode();  // the default
    std::vector<uint32_t> output(size_t(kDrawWidth) * kDrawHeight);
    const auto memcopy = [&] {
        std::memcpy(output.data(), surface.Pixels(), output.size() * sizeof(uint32_t));
        Keep(output.data());
    };
    const auto drawNearest = [&] {
        dc.SetStretchBltMode(nearestMode);
        page.Draw(&dc, 0, 0, kDrawWidth, kDrawHeight);
    };
    const auto drawArea = [&] {
        dc.SetStretchBltMode(HALFTONE);
        page.Draw(&dc, 0, 0, kDrawWidth, kDrawHeight);
    };
    const Figures nearest = MedianTimes(drawNearest, memcopy);
    const Figures area = MedianTimes(drawArea, memcopy);
    bench::Result("page image", "Draw scaled, " + target, nearest.ours, "ms cpu", "memcpy of the output",
                  nearest.reference);
    bench::Result("page image", "Draw averaged, " + target, area.ours, "ms cpu", "memcpy of the output",
                  area.reference);
    if (!againstPlainScalers) return;
    const Figures plainNearest = MedianTimes(drawNearest, [&] {
        PlainNearest(page, kDrawWidth, kDrawHeight, output.data());
        Keep(output.data());
    });
    const Figures plainArea = MedianTimes(drawArea, [&] {
        PlainArea(page, kDrawWidth, kDrawHeight, output.data());
        Keep(output.data());
    });
    bench::Result("page image", "Draw scaled, " + target, plainNearest.ours, "ms cpu", "plain nearest neighbour",
                  plainNearest.reference);
    bench::Result("page image", "Draw averaged, " + target, plainArea.ours, "ms cpu", "plain area average",
                  plainArea.reference);
}

}  // namespace

int main() {
    std::string path = WritePage();
    if (path.empty()) {
        std::fprintf(stderr, "cannot write the page file\n");
        return 1;
    }
    std::vector<unsigned char> pixels;
    RxImage page(0);
    const Figures load = MedianTimes(
        [&] {
            if (!page.Load(path.c_str(), 0)) std::fprintf(stderr, "load failed: %s\n", page.GetLastError());
        },
        [&] { ParseByHand(ReadWhole(path), &pixels); });
    std::remove(path.c_str());
    const std::string size = std::to_string(kWidth) + " x " + std::to_string(kHeight);
    bench::Result("page image", "Load by content, " + size + " PPM", load.ours, "ms cpu", "plain read + parse",
                  load.reference);
    BenchDraw(page, size, true);

    RxImage preview(0);
    preview.Create(kPreviewWidth, kPreviewHeight, 24);
    for (int y = 0; y < kPreviewHeight; ++y) {
        unsigned char* row = preview.GetBits() + size_t(kPreviewHeight - 1 - y) * preview.GetEffWidth();
        for (int x = 0; x < kPreviewWidth; ++x) {
            unsigned char rgb[3];
            PagePixel(x, y, rgb);
            row[x * 3] = rgb[2];
            row[x * 3 + 1] = rgb[1];
            row[x * 3 + 2] = rgb[0];
        }
    }
    BenchDraw(preview, std::to_string(kPreviewWidth) + " x " + std::to_string(kPreviewHeight), false);
    return 0;
}
