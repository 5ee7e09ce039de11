/*
 * Runs the converter's host program in two ways and compares them. Offscreen runs go through
 * std::system with a script; display runs use fork and /bin/sh on an Xvfb display driven by
 * xdotool. SetUp starts the display and writes a three-page PDF and a leak-suppression file into
 * the fixture folder, and Environment and HostCommand build the shell text both runs share.
 * Offscreen dumps give control rectangles through ControlsOfDump, and offscreen PNG snapshots
 * become raw RGB through a Python and PIL one-liner to be matched with the screen's pixels.
 * StartOnDisplay or LocateSnapshot set origin. DifferingFromSnapshot sets frameLeft and frameTop
 * on a whole-window call and reuses them for later area calls.
 */
#include "ConverterDisplayFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../preview/PdfFixture.h"

const char* const kConverterCaption = "Kestrion Orvane PDF to DWG Converter";

std::string ReadFile(const std::string& path) { return TempFolder::Read(path); }

std::map<std::string, Rect> ControlsOfDump(const std::string& dump) {
    std::map<std::string, Rect> controls;
    // Matches "<indent><id> ... rect=l,t,r,b". The indent's width gives the depth, and negative
    // numbers are allowed.
    const std::regex line("^( *)(-?\\d+) .* rect=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)$");
    std::istringstream in(dump);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        // Exactly two spaces of indent give the plain id, e.g. "  1002 ... rect=10,20,90,40" gives
        // key "1002". Any other indent gives "page:<id>".
        const std::string key = (m[1].length() == 2 ? "" : "page:") + m[2].str();
        if (m[1].length() == 0)
            controls["window"] = Rect{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
        else if (!controls.count(key))
            controls[key] = Rect{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    }
    return controls;
}

void ConverterDisplayFixture::SetUp() {
    if (!XvfbDisplay::ToolsPresent()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    std::filesystem::create_directories(Temp());
    pdf = folder.File("three.pdf");
    // Three pages, each with default settings.
    WritePdf(pdf, std::vector<PdfPageSpec>(3));
    // Sanitizer builds: the X and SDL libraries keep a few buffers of
    // their own until the process ends.
    std::ofstream(folder.File("lsan.supp")) << "leak:libX11.so\nleak:libSDL2\nleak:libdbus\nleak:libfontconfig.so\n";
}

void ConverterDisplayFixture::TearDown() {
    // SIGKILL goes to the host's pid only. Reaping it keeps a zombie from outliving the test.
    if (host > 0) {
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
        host = -1;
    }
}

std::string ConverterDisplayFixture::Environment(const std::string& ui) const {
    // PDFIMPORT_SCALE is added only to offscreen runs, and only when offscreenScale is set.
    const std::string scale =
        ui == "offscreen" && !offscreenScale.empty() ? "PDFIMPORT_SCALE=" + offscreenScale + " " : "";
    // Offscreen runs script the built-in dialog, whatever the display gets.
    const std::string kind = ui == "offscreen" ? "builtin" : fileDialog;
    const std::string dialog = kind.empty() ? "" : "PDFIMPORT_FILE_DIALOG=" + kind + " ";
    // The desktop session's variables go only to runs on the display.
    const std::string session = ui == "offscreen" ? "" : sessionEnvironment;
    // The result ends with a space, so a command or more variables can follow. With ui "sdl" it
    // ends "PDFIMPORT_UI=sdl PDFIMPORT_FILE_DIALOG=builtin ".
    return "cd '" + folder.Path() + "' && " + session + "TMPDIR='" + Temp() + "' LSAN_OPTIONS=suppressions='" +
           folder.File("lsan.supp") + "' PDFIMPORT_UI=" + ui + " " + dialog + scale;
}

std::string ConverterDisplayFixture::HostCommand() const {
    return std::string("'") + HOST_PROGRAM + "' --lib '" + PDFIMPORT_LIBRARY + "' --entry GetPDFInfo2Out";
}

int ConverterDisplayFixture::RunOffscreen(const std::vector<std::string>& script) const {
    std::ofstream out(folder.File("user.script"));
    for (const std::string& line : script) out << line << '\n';
    out.close();
    // Standard output is dropped, and errors go to offscreen.err for the test to read.
    const std::string command = Environment("offscreen") + "PDFIMPORT_SCRIPT='" + folder.File("user.script") + "' " +
                                HostCommand() + " >/dev/null 2>'" + folder.File("offscreen.err") + "'";
    // std::system's status is decoded; a run ended by a signal gives -1.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, Rect> ConverterDisplayFixture::OffscreenControls() const {
    const std::string dump = folder.File("controls.txt");
    // A one-line script asks the host to write its control dump to controls.txt.
    RunOffscreen({"dump " + dump});
    return ControlsOfDump(ReadFile(dump));
}

void ConverterDisplayFixture::LaunchHost() {
    // Only the child sees 0. A failed fork leaves host at -1, so TearDown and WaitForHost have
    // nothing to reap.
    host = fork();
    if (host == 0) {
        const std::string command = "exec " + HostCommand() + displayHostArguments + " >'" + folder.File("out.txt") +
                                    "' 2>'" + folder.File("err.txt") + "'";
        // "exec" replaces the shell with the host, so host is the host's own pid for kill, waitpid
        // and /proc.
        execl("/bin/sh", "sh", "-c", (Environment("sdl") + command).c_str(), static_cast<char*>(nullptr));
        // This is reached only when execl fails. _exit skips the test process's exit handlers in
        // the child.
        _exit(127);
    }
}

bool ConverterDisplayFixture::StartOnDisplay() {
    LaunchHost();
    // Only a visible window with exactly this caption counts.
    window = WaitForWindow(kConverterCaption);
    if (!window) return false;
    // The client area on the screen, whatever frame the desktop puts around it.
    return x.Geometry(window, origin.first, origin.second, size.first, size.second);
}

unsigned long ConverterDisplayFixture::WaitForWindow(const std::string& caption) const {
    // A search can fail while windows come and go: it is tried again.
    for (int i = 0; i < 100; ++i) {
        // The caption is anchored with ^ and $, and the first id printed is taken. That gives 100
        // tries 100 ms apart, about 10 seconds.
        FILE* found = popen(
            ("DISPLAY=" + x.Name() + " xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null").c_str(),
            "r");
        unsigned long id = 0;
        if (found) {
            if (std::fscanf(found, "%lu", &id) != 1) id = 0;
            pclose(found);
        }
        if (id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

bool ConverterDisplayFixture::WaitForFocus(const std::string& caption) const {
    for (int i = 0; i < 100; ++i) {
        // grep -qx needs the focused window's whole name to equal the caption.
        if (x.Xdo("getwindowfocus getwindowname | grep -qx '" + caption + "'")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int ConverterDisplayFixture::WaitForHost() {
    // About 15 seconds: 300 looks, 50 ms apart.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(host, &status, WNOHANG) == host) {
            // Once reaped, host is -1, so TearDown does not signal a pid that may have been
            // reused.
            host = -1;
            // A host ended by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

long ConverterDisplayFixture::CpuTicksOfHost() const {
    // Fields are split on blanks, which is only right while the command name has no spaces.
    std::istringstream stat(ReadFile("/proc/" + std::to_string(host) + "/stat"));
    std::string field;
    std::vector<std::string> fields;
    while (stat >> field) fields.push_back(field);
    // utime and stime, after the command name (which has no blanks here).
    return fields.size() > 14 ? std::stol(fields[13]) + std::stol(fields[14]) : -1;
}

std::string ConverterDisplayFixture::At(const Rect& r, int dx, int dy) const {
    // With origin (100, 50) and r {10, 20, 30, 40}, the result is "120 80".
    return std::to_string(origin.first + r.CenterX() + dx) + " " + std::to_string(origin.second + r.CenterY() + dy);
}

bool ConverterDisplayFixture::ReadSnapshot(const std::string& png, SnapshotPixels& image) {
    const std::string raw = png + ".rgb";
    const std::string convert =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert(\"RGB\"); "
        "open(sys.argv[2], \"wb\").write(i.tobytes()); print(i.size[0], i.size[1])' '" +
        png + "' '" + raw + "'";
    FILE* sizes = popen(convert.c_str(), "r");
    // The script writes the raw bytes to <png>.rgb and prints the width and height, which are read
    // back here.
    const bool read = sizes && std::fscanf(sizes, "%d %d", &image.width, &image.height) == 2;
    if (sizes) pclose(sizes);
    image.rgb = ReadFile(raw);
    // Checks the raw file's length; for example, 200 by 100 pixels must be exactly 60000 bytes.
    return read && image.width > 0 && image.height > 0 &&
           image.rgb.size() == size_t(image.width) * size_t(image.height) * 3;
}

uint32_t ConverterDisplayFixture::SnapshotPixels::At(int x, int y) const {
    // For width 10, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(uint8_t(rgb[at])) << 16 | uint32_t(uint8_t(rgb[at + 1])) << 8 | uint32_t(uint8_t(rgb[at + 2]));
}

std::vector<uint32_t> ConverterDisplayFixture::SnapshotClient(const std::string& png, const Rect& client) {
    std::vector<uint32_t> pixels;
    SnapshotPixels image;
    const int w = client.Width(), h = client.Height();
    if (!ReadSnapshot(png, image)) return pixels;
    // The frame is as wide at the sides as below.
    const int left = (image.width - w) / 2, top = image.height - h - left;
    // A snapshot smaller than the client cannot hold it, so the result is empty.
    if (left < 0 || top < 0) return pixels;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) pixels.push_back(image.At(column + left, row + top));
    return pixels;
}

bool ConverterDisplayFixture::LocateSnapshot(const std::string& png, const Rect& client, const Rect& searched) {
    const std::vector<uint32_t> wanted = SnapshotClient(png, client);
    const int w = client.Width(), h = client.Height();
    const std::vector<uint32_t> screen = x.Pixels(searched.left, searched.top, searched.Width(), searched.Height());
    // An empty `wanted` means the snapshot could not be read, and a short pixel read means the
    // screen could not be.
    if (wanted.empty() || screen.size() != size_t(searched.Width()) * size_t(searched.Height())) return false;
    const size_t stride = size_t(searched.Width());
    // Tries every offset top-left first, comparing row by row, so the first match found is kept.
    for (int y = 0; y + h <= searched.Height(); ++y)
        for (int x0 = 0; x0 + w <= searched.Width(); ++x0) {
            bool same = true;
            for (int row = 0; row < h && same; ++row)
                same = std::equal(wanted.begin() + long(row) * w, wanted.begin() + long(row + 1) * w,
                                  screen.begin() + long((size_t(y + row) * stride) + size_t(x0)));
            if (!same) continue;
            // The match gives the client area's screen position and size, as StartOnDisplay would.
            origin = {searched.left + x0, searched.top + y};
            size = {w, h};
            return true;
        }
    return false;
}

int ConverterDisplayFixture::DifferingFromSnapshot(const std::string& png, const Rect& client, Rect area) {
    SnapshotPixels image;
    if (!ReadSnapshot(png, image)) return -1;
    const int w = client.Width(), h = client.Height();
    // An empty area (the default) compares the whole client and sets frameLeft and frameTop. A
    // call with an area before such a call meets the initial -1 and returns -1.
    if (area.right <= area.left) {
        // The window alone: the frame is as wide at the sides as below.
        area = Rect{0, 0, w, h};
        frameLeft = (image.width - w) / 2;
        frameTop = image.height - h - frameLeft;
    }
    const int aw = area.Width(), ah = area.Height();
    // Every compared snapshot pixel must lie inside the snapshot, even when `area` reaches past
    // the client area.
    if (frameLeft < 0 || frameTop < 0 || frameLeft + area.left < 0 || frameTop + area.top < 0 ||
        frameLeft + area.right > image.width || frameTop + area.bottom > image.height)
        return -1;
    const std::vector<uint32_t> screen = x.Pixels(origin.first + area.left, origin.second + area.top, aw, ah);
    if (screen.size() != size_t(aw) * size_t(ah)) return -1;
    int differing = 0;
    for (int row = 0; row < ah; ++row)
        for (int column = 0; column < aw; ++column)
            differing += image.At(column + area.left + frameLeft, row + area.top + frameTop) !=
                         screen[size_t(row) * size_t(aw) + size_t(column)];
    return differing;
}

int ConverterDisplayFixture::SettlesToSnapshot(const std::string& png, const Rect& client, Rect area) {
    int differing = -1;
    // Up to 40 looks 200 ms apart, about 8 seconds. It stops at the first look with no differing
    // pixel and sleeps only between looks.
    for (int i = 0; i < 40 && differing != 0; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        differing = DifferingFromSnapshot(png, client, area);
    }
    return differing;
}

bool ConverterDisplayFixture::Eventually(const std::function<bool()>& done) const {
    // The same limit of 40 tries, 200 ms apart.
    for (int i = 0; i < 40; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

void ConverterDisplayFixture::LoadThroughFileDialog(const Rect& browse) const {
    // An assertion failure here returns from this method only, not from the calling test.
    ASSERT_TRUE(x.Xdo("mousemove " + At(browse) + " click 1"));
    // The host's error output is shown if the dialog never appears.
    ASSERT_TRUE(WaitForWindow("Open")) << ReadFile(folder.File("err.txt"));
    ASSERT_TRUE(WaitForFocus("Open"));
    ASSERT_TRUE(x.MapCharacters(pdf));
    ASSERT_TRUE(x.Xdo("type --delay 2 '" + pdf + "'"));
    ASSERT_TRUE(x.Xdo("key Return"));
    Settle();
}

// A fixed 600 ms pause, not a wait for any event.
void ConverterDisplayFixture::Settle() const { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }
