#pragma once

// The converter window on a real (Xvfb) display through the demo host, for
// tests that drive it with xdotool: an offscreen run of the same steps tells
// where the controls are and what the window must look like, and the screen
// is compared with its snapshots.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "../dialog/TempFolder.h"
#include "XvfbDisplay.h"

extern const char* const kConverterCaption;

std::string ReadFile(const std::string& path);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int CenterX() const { return (left + right) / 2; }
    int CenterY() const { return (top + bottom) / 2; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Control rectangles of an offscreen dump (top-level client coordinates):
// the converter window's own controls at depth 1 ("1002"), the pages'
// controls at any depth ("page:1006"), the window itself ("window").
std::map<std::string, Rect> ControlsOfDump(const std::string& dump);

class ConverterDisplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Temp() const { return folder.Path() + "/tmp/"; }
    std::string Environment(const std::string& ui) const;
    std::string HostCommand() const;

    // Runs the host offscreen with a script; its exit status.
    int RunOffscreen(const std::vector<std::string>& script) const;
    // The offscreen layout of the converter window, from a dump.
    std::map<std::string, Rect> OffscreenControls() const;

    // Starts the host with the display driver (output and errors in
    // out.txt and err.txt).
    void LaunchHost();
    // Starts the host on the display and waits for its window; `window`
    // and `origin` then name it and its client area's place on the screen.
    bool StartOnDisplay();

    // The X window with this caption, once one is visible; 0 when none
    // appeared.
    unsigned long WaitForWindow(const std::string& caption) const;
    // Waits until the keyboard focus is in the window of that caption: keys
    // sent before would reach the window below it.
    bool WaitForFocus(const std::string& caption) const;
    // Waits for the host to end; its exit status (128 + the signal that
    // ended it, as shells say), -1 when it did not end.
    int WaitForHost();
    long CpuTicksOfHost() const;

    // A point of the client area (`r` in client coordinates) as xdotool
    // arguments.
    std::string At(const Rect& r, int dx = 0, int dy = 0) const;

    // An offscreen snapshot's pixels, 8-bit red, green, blue a pixel.
    struct SnapshotPixels {
        int width = 0, height = 0;
        std::string rgb;
        uint32_t At(int x, int y) const;  // 0xRRGGBB
    };
    static bool ReadSnapshot(const std::string& png, SnapshotPixels& image);
    // The client area (`client`'s size) of an offscreen snapshot, which
    // adds the framework's frame around it, row by row (0xRRGGBB); empty
    // when it cannot be read.
    std::vector<uint32_t> SnapshotClient(const std::string& png, const Rect& client);
    // Where on the screen (within `searched`) the client area of a snapshot
    // shows, as `origin`; false when it shows nowhere.
    bool LocateSnapshot(const std::string& png, const Rect& client, const Rect& searched);

    // Pixels of the window's client area on the screen against the client
    // area of an offscreen snapshot (which adds the frame around it), or of
    // `area` (client coordinates; it may reach beyond the client area where a
    // popup lies); the number that differ, -1 when they cannot be compared.
    int DifferingFromSnapshot(const std::string& png, const Rect& client, Rect area = Rect());
    // Polls until the screen shows the snapshot; the differing pixels of
    // the last look (the limit only keeps a broken run from hanging).
    int SettlesToSnapshot(const std::string& png, const Rect& client, Rect area = Rect());
    bool Eventually(const std::function<bool()>& done) const;

    // Clicks "...", types the fixture's path into the built-in file dialog
    // and presses Enter.
    void LoadThroughFileDialog(const Rect& browse) const;
    // Lets the host handle what was sent (the X server orders our requests
    // after its drawing once the pointer has moved away).
    void Settle() const;

    XvfbDisplay x;
    TempFolder folder;
    std::string pdf;
    pid_t host = -1;
    unsigned long window = 0;            // the converter's X window
    std::pair<int, int> origin{0, 0};    // its client area on the screen
    std::pair<int, int> size{0, 0};      // and its size
    std::string offscreenScale;          // PDFIMPORT_SCALE of the offscreen runs
    std::string fileDialog = "builtin";  // PDFIMPORT_FILE_DIALOG, empty: unset
    std::string sessionEnvironment;      // the desktop session's variables, for the host on the display
    std::string displayHostArguments;    // added to the host's on the display ("--imports 2")
    int frameLeft = -1, frameTop = -1;   // where the client area lies in a snapshot
};
