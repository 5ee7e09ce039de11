/*
 * Runs an Xvfb server in a forked child and keeps one Xlib connection to it, through which the
 * screen, cursor, window properties, focus and keyboard map are read or changed; input goes
 * through xdotool in a shell. Start must succeed first: most queries give an empty or false answer
 * without the connection. Start also records which keycodes have no symbols, and MapCharacters and
 * MapKeys later put keysyms on those keys through MapSymbols. Focus counts live per watched window
 * in focusIns_ and are brought up to date by draining queued FocusIn events whenever they are
 * asked for.
 */
#include "XvfbDisplay.h"

#include <algorithm>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A window a test asks about may be gone already (a dialog that just
// closed): the answer is then empty, and the test goes on.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Both Xvfb and xdotool must be on PATH.
bool XvfbDisplay::ToolsPresent() {
    return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

bool XvfbDisplay::Start(int width, int height) {
    // Xvfb picks a free display number itself and writes it to the descriptor given by -displayfd;
    // this pipe carries it back.
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        close(ready[0]);
        // The server's output goes to /dev/null so it does not mix with the test's.
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // The write end is passed by number; the pipe has no close-on-exec flag, so it stays open
        // in Xvfb.
        const std::string fd = std::to_string(ready[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // No key repeat: on a busy machine the release of a sent key can come
        // late enough for the server to repeat it, and a repeated Escape closes
        // the window below the one it was meant for.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-ardelay",
               "60000", static_cast<char*>(nullptr));
        // Reached only when exec failed; 127 is the shell's status for a command not found, and
        // _exit skips handlers and buffers inherited from the parent.
        _exit(127);
    }
    // The parent drops its write end so a read sees end of file if the child exits without
    // writing.
    close(ready[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    // One byte at a time until a newline, end of file or 15 s of silence; e.g. "99\n" gives the
    // name ":99".
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    // No digits means the server never came up.
    if (number.empty()) return false;
    name_ = ":" + number;
    // DISPLAY is set in this process so the programs it starts reach this server; WAYLAND_DISPLAY
    // is removed so none of them picks a Wayland compositor instead.
    setenv("DISPLAY", name_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    display_ = XOpenDisplay(name_.c_str());
    // Installed for the whole process, so every later Xlib error on any connection is ignored.
    XSetErrorHandler(IgnoreErrors);
    if (!display_) return false;
    // Read now, while the map is as the server began, so keys that MapSymbols fills later still
    // count as spare.
    RememberSpareKeys();
    return true;
}

// Closes the connection before ending the server, then reaps the child; pid_ is reset, so a second
// call does nothing.
void XvfbDisplay::Stop() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool XvfbDisplay::Xdo(const std::string& arguments) const {
    // arguments go into the shell command unquoted, so the caller quotes anything with spaces;
    // output is discarded and only the exit status counts.
    return std::system(("DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Root-window coordinates, width*height values row by row, e.g. Pixels(10, 20, 2, 1) gives (10,20)
// then (11,20); each is masked to 24 bits so it compares with a 0xRRGGBB colour.
std::vector<uint32_t> XvfbDisplay::Pixels(int x, int y, int width, int height) const {
    std::vector<uint32_t> pixels;
    if (!display_) return pixels;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

// XFixes hands over one ARGB value per unsigned long; each is narrowed to 32 bits. A default
// Cursor with no pixels when there is no connection or image.
XvfbDisplay::Cursor XvfbDisplay::CurrentCursor() const {
    Cursor cursor;
    XFixesCursorImage* image = display_ ? XFixesGetCursorImage(display_) : nullptr;
    if (!image) return cursor;
    cursor.width = image->width;
    cursor.height = image->height;
    cursor.hotX = image->xhot;
    cursor.hotY = image->yhot;
    for (size_t i = 0; i < size_t(image->width) * size_t(image->height); ++i)
        cursor.argb.push_back(uint32_t(image->pixels[i]));
    XFree(image);
    return cursor;
}

// Reads at most 1024 32-bit items. A property of another format gives no items but still its type
// name; an absent property leaves the type empty.
std::vector<long> XvfbDisplay::Property(unsigned long window, const char* name, std::string* type) const {
    std::vector<long> items;
    if (type) type->clear();
    if (!display_) return items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, AnyPropertyType,
                           &actualType, &format, &count, &remaining, &data) != Success)
        return items;
    // Xlib hands 32-bit items over as longs.
    if (format == 32 && data) items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (type && actualType != None) *type = AtomName(long(actualType));
    if (data) XFree(data);
    return items;
}

// Atom 0 and a missing connection give an empty name.
std::string XvfbDisplay::AtomName(long atom) const {
    char* name = display_ && atom ? XGetAtomName(display_, Atom(atom)) : nullptr;
    if (!name) return std::string();
    const std::string text = name;
    XFree(name);
    return text;
}

// Empty when the title is unset or the window is gone, as errors are ignored.
std::string XvfbDisplay::WindowName(unsigned long window) const {
    char* name = nullptr;
    if (!display_ || !XFetchName(display_, window, &name) || !name) return std::string();
    const std::string text = name;
    XFree(name);
    return text;
}

// 0 when there is no connection.
unsigned long XvfbDisplay::FocusWindow() const {
    ::Window focus = None;
    int revert = 0;
    if (display_) XGetInputFocus(display_, &focus, &revert);
    return focus;
}

// A keycode is spare when all of its perCode symbols are NoSymbol; e.g. with first 8 and perCode
// 7, entries 7 to 13 belong to keycode 9.
void XvfbDisplay::RememberSpareKeys() {
    m_spareKeys.clear();
    int first = 0, perCode = 0;
    const std::vector<unsigned long> map = KeyboardMapping(first, perCode);
    for (size_t code = 0; perCode > 0 && code < map.size() / size_t(perCode); ++code)
        if (std::all_of(map.begin() + code * perCode, map.begin() + (code + 1) * perCode,
                        [](unsigned long symbol) { return symbol == NoSymbol; }))
            m_spareKeys.push_back(first + int(code));
}

bool XvfbDisplay::SetResources(const std::string& resources) const {
    if (!display_) return false;
    // Our own connection stays open, so the server keeps the property for
    // the clients that come after.
    const Atom property = XInternAtom(display_, "RESOURCE_MANAGER", False);
    // Format 8, replacing whatever was there; XSync makes the change reach the server before this
    // returns.
    XChangeProperty(display_, DefaultRootWindow(display_), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    XSync(display_, False);
    return true;
}

// No connection check, as it is only called once the connection is open. The flat array holds
// perCode symbols for each keycode from first to last, e.g. first 8 and last 255 give 248 ×
// perCode entries.
std::vector<unsigned long> XvfbDisplay::KeyboardMapping(int& first, int& perCode) const {
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    std::vector<unsigned long> symbols;
    KeySym* map = XGetKeyboardMapping(display_, KeyCode(first), last - first + 1, &perCode);
    if (!map) return symbols;
    symbols.assign(map, map + size_t(last - first + 1) * size_t(perCode));
    XFree(map);
    return symbols;
}

bool XvfbDisplay::MapCharacters(const std::string& text) const {
    // The keysyms of the text's characters beyond ASCII, each once: Latin-1
    // keysyms are the code points, the others are Unicode keysyms.
    std::vector<unsigned long> wanted;
    for (size_t pos = 0; pos < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        // Sequence length from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, else four; ASCII and a sequence cut off at the end are skipped.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length > 1 && pos + length <= text.size()) {
            // 0x7F >> length keeps the lead byte's payload bits: "é" (C3 A9) gives 0xC3 & 0x1F =
            // 3, then (3 << 6) | 0x29 = 0xE9, keysym 0xE9; "€" (E2 82 AC) gives 0x20AC, keysym
            // 0x10020AC.
            unsigned code = lead & (0x7F >> length);
            for (size_t k = 1; k < length; ++k) code = (code << 6) | (text[pos + k] & 0x3F);
            const unsigned long symbol = code < 0x100 ? code : 0x1000000 + code;
            if (std::find(wanted.begin(), wanted.end(), symbol) == wanted.end()) wanted.push_back(symbol);
        }
        pos += length;
    }
    return MapSymbols(wanted);
}

// One name XStringToKeysym does not know fails the whole call before any key changes.
bool XvfbDisplay::MapKeys(const std::vector<std::string>& names) const {
    std::vector<unsigned long> wanted;
    for (const std::string& name : names) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        if (symbol == NoSymbol) return false;
        wanted.push_back(symbol);
    }
    return MapSymbols(wanted);
}

bool XvfbDisplay::MapSymbols(const std::vector<unsigned long>& wanted) const {
    if (!display_) return false;
    int first = 0, perCode = 0;
    const std::vector<unsigned long> map = KeyboardMapping(first, perCode);
    if (map.empty()) return false;
    // Whether one keycode's perCode symbols include symbol.
    const auto holds = [&](int code, unsigned long symbol) {
        const auto key = map.begin() + (code - first) * perCode;
        return std::find(key, key + perCode, symbol) != key + perCode;
    };
    // A symbol that has a key already keeps it; the spare keys that hold
    // none of the wanted symbols take the others.
    std::vector<unsigned long> missing;
    for (unsigned long symbol : wanted)
        if (std::find(map.begin(), map.end(), symbol) == map.end()) missing.push_back(symbol);
    std::vector<int> free;
    for (int code : m_spareKeys)
        if (std::none_of(wanted.begin(), wanted.end(), [&](unsigned long symbol) { return holds(code, symbol); }))
            free.push_back(code);
    // All or nothing: e.g. 3 missing symbols and 2 usable keys give false with no key changed.
    if (missing.size() > free.size()) return false;
    for (size_t i = 0; i < missing.size(); ++i) {
        // The symbol goes on both the plain and the shifted level, so the same character comes
        // whether or not Shift is held.
        KeySym symbols[2] = {missing[i], missing[i]};
        XChangeKeyboardMapping(display_, free[i], 2, symbols, 1);
    }
    // The server has the new map before the caller sends a key.
    XSync(display_, False);
    return true;
}

unsigned long XvfbDisplay::Root() const { return display_ ? DefaultRootWindow(display_) : 0; }

std::string XvfbDisplay::WindowManagerName() const {
    // The root's _NET_SUPPORTING_WM_CHECK names a window of the window manager, whose _NET_WM_NAME
    // is read next.
    const std::vector<long> check = Property(Root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty() || !display_) return std::string();
    // The name is UTF-8 text, not 32-bit items.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    // Up to 256 32-bit units (1024 bytes); only 8-bit data is kept.
    if (XGetWindowProperty(display_, ::Window(check[0]), XInternAtom(display_, "_NET_WM_NAME", False), 0, 256, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return name;
}

// x and y translate the window's origin to the root, so a framed client window gives its own
// origin inside the frame; width and height exclude any frame.
bool XvfbDisplay::Geometry(unsigned long window, int& x, int& y, int& width, int& height) const {
    ::Window child = None;
    XWindowAttributes attributes;
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// 0 without a connection; the atom is created when it does not exist yet.
long XvfbDisplay::InternAtom(const char* name) const { return display_ ? long(XInternAtom(display_, name, False)) : 0; }

// A format-32 ClientMessage sent to the root with substructure masks, the way EWMH has clients
// address the window manager; only five longs fit, so more are refused and unused slots stay zero.
bool XvfbDisplay::SendToWindowManager(unsigned long window, const char* type, const std::vector<long>& data) const {
    if (!display_ || data.size() > 5) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, type, False);
    event.xclient.format = 32;
    for (size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
    const Status sent = XSendEvent(display_, DefaultRootWindow(display_), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
    return sent != 0;
}

void XvfbDisplay::WatchFocus(unsigned long window) {
    if (!display_) return;
    // Replaces this connection's earlier event mask on window.
    XSelectInput(display_, window, FocusChangeMask);
    XSync(display_, False);
    // What came before does not count.
    FocusInsSinceWatch(window);
    for (auto& watched : focusIns_)
        if (watched.first == window) watched.second = 0;
    if (std::none_of(focusIns_.begin(), focusIns_.end(), [window](const auto& w) { return w.first == window; }))
        focusIns_.emplace_back(window, 0);
}

int XvfbDisplay::FocusInsSinceWatch(unsigned long window) {
    if (!display_) return 0;
    // The sync pulls events the server has already made into the queue.
    XSync(display_, False);
    XEvent event;
    // Only FocusIn events are taken out of the queue; events for unwatched windows are dropped
    // uncounted, and other event types stay queued.
    while (XCheckTypedEvent(display_, FocusIn, &event))
        for (auto& watched : focusIns_)
            // Focus moving between the window's own children is no change.
            if (watched.first == event.xfocus.window && event.xfocus.detail != NotifyInferior) ++watched.second;
    for (const auto& watched : focusIns_)
        if (watched.first == window) return watched.second;
    // 0 for a window that is not watched.
    return 0;
}
