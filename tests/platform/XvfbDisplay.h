#pragma once

// A private X display for tests of real windows: Xvfb on a display number it
// picks itself (so parallel tests never collide), xdotool for real input,
// and reading the screen's pixels and cursor through Xlib.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { Stop(); }

    static bool ToolsPresent();
    // Starts the server and points DISPLAY at it; false when it did not come up.
    bool Start(int width = 1280, int height = 1024);
    void Stop();
    const std::string& Name() const { return name_; }

    // Runs xdotool with `arguments`; true when it succeeded.
    bool Xdo(const std::string& arguments) const;

    // The screen's pixels (0xRRGGBB) in a rectangle, row by row; empty when
    // they cannot be read.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height) const;

    struct Cursor {
        int width = 0, height = 0, hotX = 0, hotY = 0;
        std::vector<uint32_t> argb;
    };
    // The cursor the server shows now.
    Cursor CurrentCursor() const;

    // What a client told the desktop about its window: a property of 32-bit
    // items (empty when it is not set), its type's name, an atom's name, the
    // window's title.
    std::vector<long> Property(unsigned long window, const char* name, std::string* type = nullptr) const;
    std::string AtomName(long atom) const;
    std::string WindowName(unsigned long window) const;
    // The window with the keyboard focus.
    unsigned long FocusWindow() const;
    // The root window, for properties the window manager keeps there.
    unsigned long Root() const;
    // The name the running window manager gives itself ("Xfwm4"); empty
    // when none runs.
    std::string WindowManagerName() const;
    // Where a window's top-left pixel is on the screen (frame or not), and
    // its size.
    bool Geometry(unsigned long window, int& x, int& y, int& width, int& height) const;
    long InternAtom(const char* name) const;
    // What a pager or the frame's buttons send the window manager about a
    // client window (_NET_WM_STATE, _NET_CLOSE_WINDOW, ...).
    bool SendToWindowManager(unsigned long window, const char* type, const std::vector<long>& data) const;
    // Starts noting every time `window` gets the keyboard focus; the count
    // since then.
    void WatchFocus(unsigned long window);
    int FocusInsSinceWatch(unsigned long window);
    // Puts the desktop's resource listing ("Xft.dpi:\t192\n"), as a desktop
    // session does for the programs that connect later.
    bool SetResources(const std::string& resources) const;
    // Gives every character of the UTF-8 text beyond ASCII a key of its own,
    // as a keyboard of that language has. xdotool would otherwise lend a key
    // to each such character for the moment of the press and take it back
    // before the client has read the event, which then types nothing. The
    // server's keyboard has few keys without symbols (19 here): the keys
    // given to an earlier text's characters are taken back for this one's,
    // so that text must have been typed already. False when the text has
    // more new characters than there are spare keys.
    bool MapCharacters(const std::string& text) const;
    // The same for keys named by their keysyms ("dead_acute", "Multi_key").
    bool MapKeys(const std::vector<std::string>& names) const;

private:
    // The keys without symbols when the server started, and the keyboard's
    // symbols (perCode for each key from `first` on).
    void RememberSpareKeys();
    std::vector<unsigned long> KeyboardMapping(int& first, int& perCode) const;
    bool MapSymbols(const std::vector<unsigned long>& symbols) const;

    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
    std::vector<std::pair<unsigned long, int>> focusIns_;  // window, count
    std::vector<int> m_spareKeys;
};
