// Decode and encode speed of the native codecs (BMP, GIF, TGA, PCX) against
// independent references on the same files: giflib for GIF decoding, Pillow
// (Debian's python3-pil, run as a child process) for everything else. Prints
// a decode and an encode figure per file: on both sides the median processor
// time of the work alone (Pillow's start not counted) over several rounds,
// after one that warms the caches. The rounds of the two sides are taken in
// turn, so a change in the machine's load falls on both alike.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchResult.h"
#include "image/RxImage.h"
#include "image/RxMemFile.h"

namespace {

constexpr int kRuns = 15;
constexpr LONG kWidth = 1600, kHeight = 1200;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The processor time of one run of `work` on this thread.
double TimeOf(const std::function<void()>& work) {
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The median times of `ours` and `reference`, each giving the seconds of one
// round. The two sides take turns, so a change in the machine's load falls on
// both alike; each turn runs its side twice and keeps the second time, so each
// side runs with its own data in the caches, as a program that decodes or
// encodes in a loop does. A reference that fails gives a negative time, and -1
// as its median.
std::pair<double, double> MedianTimes(const std::function<double()>& ours, const std::function<double()>& reference) {
    std::vector<double> ourTimes, referenceTimes;
    bool referenceWorks = true;
    for (int i = 0; i < kRuns; ++i) {
        ours();
        ourTimes.push_back(ours());
        if (referenceWorks) {
            reference();
            const double time = reference();
            referenceWorks = time >= 0;
            referenceTimes.push_back(time);
        }
    }
    return {Median(ourTimes), referenceWorks ? Median(referenceTimes) : -1};
}

// A scanned-drawing-like picture: flat paper, lines, a shaded area and noise.
void MakePicture(RxImage& image) {
    image.Create(kWidth, kHeight, 24, 0);
    unsigned seed = 1;
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = image.GetBits() + size_t(y) * image.GetEffWidth();
        for (LONG x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            BYTE v = 250;
            if (x % 97 < 2 || y % 61 < 2) v = 30;
            if (x > 400 && x < 900 && y > 300 && y < 700) v = BYTE((x + y) / 8);
            if ((seed >> 16) % 50 == 0) v = BYTE(seed >> 24);
            row[3 * x] = v;
            row[3 * x + 1] = BYTE(v - (x & 7));
            row[3 * x + 2] = BYTE(v - (y & 3));
        }
    }
}

std::vector<BYTE> ReadFile(const std::string& name) {
    std::vector<BYTE> data;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        BYTE buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) data.insert(data.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return data;
}

struct GifSource {
    const std::vector<BYTE>* data;
    size_t position;
};

int ReadGif(GifFileType* gif, GifByteType* buffer, int length) {
    GifSource* source = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(size_t(length), source->data->size() - source->position);
    std::memcpy(buffer, source->data->data() + source->position, n);
    source->position += n;
    return int(n);
}

// One giflib decode of the whole file, in seconds; -1 when giflib fails.
double GiflibDecode(const std::vector<BYTE>& data) {
    bool decoded = false;
    const double time = TimeOf([&] {
        GifSource source{&data, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, ReadGif, &error);
        decoded = gif && DGifSlurp(gif) == GIF_OK;
        if (gif) DGifCloseFile(gif, &error);
    });
    return decoded ? time : -1;
}

// Pillow in a child process, asked for one timed round at a time ("name
// decode" or "name encode" on its input, the seconds on its output), so its
// rounds can alternate with ours. It reads each file's bytes into memory
// first, as our decoders are given them, and times open + load from those
// bytes and save into memory: opened by its path, Pillow maps an uncompressed
// 8-bit file and decodes nothing.
class PillowPeer {
public:
    explicit PillowPeer(const std::string& directory) {
        const std::string script =
            "import io, sys, time\nfrom PIL import Image\nfiles = {}\n"
            "def opened(name):\n"
            "    if name not in files:\n"
            "        with open(sys.argv[1] + '/' + name, 'rb') as f: data = f.read()\n"
            "        im = Image.open(io.BytesIO(data)); im.load()\n"
            "        files[name] = (data, im)\n"
            "    return files[name]\n"
            "for line in sys.stdin:\n"
            "    name, op = line.split()\n"
            "    data, im = opened(name)\n"
            "    opts = {'rle': True} if 'rle' in name else {}\n"
            "    start = time.thread_time()\n"
            "    if op == 'decode':\n"
            "        with Image.open(io.BytesIO(data)) as j: j.load()\n"
            "    else:\n"
            "        im.save(io.BytesIO(), format=im.format, **opts)\n"
            "    print(time.thread_time() - start, flush=True)\n";
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0) return;
        if (pipe(fromChild) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl("/usr/bin/python3", "python3", "-c", script.c_str(), directory.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_requests = fdopen(toChild[1], "w");
        m_answers = fdopen(fromChild[0], "r");
    }

    ~PillowPeer() {
        if (m_requests) std::fclose(m_requests);
        if (m_answers) std::fclose(m_answers);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }

    // The seconds of one round of `operation` on the file `name`; -1 when
    // Pillow cannot do it (not installed, or the format is not its own).
    double Time(const std::string& name, const char* operation) {
        if (!m_requests || !m_answers) return -1;
        std::fprintf(m_requests, "%s %s\n", name.c_str(), operation);
        std::fflush(m_requests);
        double seconds = -1;
        if (std::fscanf(m_answers, "%lf", &seconds) != 1) {
            std::fclose(m_requests);
            m_requests = nullptr;
            return -1;
        }
        return seconds;
    }

private:
    pid_t m_pid = -1;
    FILE* m_requests = nullptr;
    FILE* m_answers = nullptr;
};

// Our decode of `data` as `type`, in seconds.
double OurDecode(std::vector<BYTE>& data, DWORD type) {
    return TimeOf([&] {
        RxImage image;
        if (!image.Decode(data.data(), DWORD(data.size()), type)) std::fprintf(stderr, "decode failed\n");
    });
}

// Our encode of `image` as `type` into memory, in seconds.
double OurEncode(RxImage& image, DWORD type) {
    return TimeOf([&] {
        BYTE* buffer = nullptr;
        LONG size = 0;
        if (image.Encode(buffer, size, type)) std::free(buffer);
    });
}

struct Case {
    std::string name;
    RxImage* image;  // null: the file is not ours to encode
    DWORD type;
    DWORD option;
};

}  // namespace

int main() {
    char directoryTemplate[] = "/tmp/native-bench-XXXXXX";
    const char* made = mkdtemp(directoryTemplate);
    if (!made) return 1;
    const std::string directory = made;

    RxImage picture;
    MakePicture(picture);
    RxImage palette(picture);
    palette.DecreaseBpp(8, false);

    std::vector<Case> cases = {
        {"picture24.bmp", &picture, RXIMAGE_FORMAT_BMP, 0}, {"picture8.bmp", &palette, RXIMAGE_FORMAT_BMP, 0},
        {"picture8.gif", &palette, RXIMAGE_FORMAT_GIF, 2},  {"picture24.tga", &picture, RXIMAGE_FORMAT_TGA, 0},
        {"picture8.tga", &palette, RXIMAGE_FORMAT_TGA, 0},  {"picture24.pcx", &picture, RXIMAGE_FORMAT_PCX, 0},
        {"picture8.pcx", &palette, RXIMAGE_FORMAT_PCX, 0},
    };
    for (const Case& c : cases) {
        c.image->SetEncodeOption(c.option);
        const std::string file = directory + "/" + c.name;
        if (!c.image->Save(file.c_str(), c.type)) {
            std::fprintf(stderr, "%s: %s\n", c.name.c_str(), c.image->GetLastError());
            return 1;
        }
    }
    // Pillow writes the run-length TGA variant itself; we decode its file.
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; Image.open('" + directory +
                                "/picture24.tga').save('" + directory + "/picture24-rle.tga', rle=True)\"";
    if (std::system(command.c_str()) == 0) cases.push_back({"picture24-rle.tga", nullptr, RXIMAGE_FORMAT_TGA, 0});

    PillowPeer pillow(directory);
    const std::string group = "native codecs " + std::to_string(kWidth) + " x " + std::to_string(kHeight);
    for (const Case& c : cases) {
        std::vector<BYTE> data = ReadFile(directory + "/" + c.name);
        const bool gif = c.type == RXIMAGE_FORMAT_GIF;
        const std::pair<double, double> decode =
            MedianTimes([&] { return OurDecode(data, c.type); },
                        [&] { return gif ? GiflibDecode(data) : pillow.Time(c.name, "decode"); });
        bench::Result(group, c.name + " decode", decode.first * 1e3, "ms cpu", gif ? "giflib" : "Pillow",
                      decode.second >= 0 ? decode.second * 1e3 : -1);
        // Our encoder writes no run-length TGA, so that file has no encode figure.
        if (!c.image) continue;
        // The 8-bit cases share one picture, each with its own option.
        c.image->SetEncodeOption(c.option);
        const std::pair<double, double> encode =
            MedianTimes([&] { return OurEncode(*c.image, c.type); }, [&] { return pillow.Time(c.name, "encode"); });
        bench::Result(group, c.name + " encode", encode.first * 1e3, "ms cpu", "Pillow",
                      encode.second >= 0 ? encode.second * 1e3 : -1);
    }
    const std::string cleanup = "rm -rf " + directory;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
