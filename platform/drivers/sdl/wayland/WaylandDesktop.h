#pragma once

// What the display driver asks of a Wayland compositor itself, beside SDL,
// on SDL's own connection: shared memory for window pixels (SDL 2.26 shows a
// window's pixels on Wayland only through OpenGL: with a software renderer
// that took 37 MB more and five more threads in a bare SDL program, where
// shared memory takes neither), surfaces of our own for popups (SDL cannot
// place a window on Wayland, nor make it a popup), the pointer over those
// surfaces, and handles that name a window to another program (xdg-foreign,
// where the compositor offers it).
//
// Everything here runs on SDL's event queue: its callbacks come while SDL
// reads events, so nothing needs a thread or a poll of its own.

#include <functional>
#include <map>
#include <string>

#include "platform/drivers/Driver.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_subcompositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_surface;
struct wl_cursor_theme;
struct zxdg_exporter_v2;
struct zxdg_exported_v2;

class WaylandDesktop {
public:
    // Pointer input over a surface of ours, for the window it shows.
    typedef std::function<void(const InputEvent&)> PointerSink;

    WaylandDesktop(wl_display* display, PointerSink sink);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Whether the compositor offers what window pixels need.
    bool Usable() const { return m_compositor && m_subcompositor && m_shm; }
    wl_display* Display() const { return m_display; }
    wl_compositor* Compositor() const { return m_compositor; }
    wl_subcompositor* Subcompositor() const { return m_subcompositor; }
    wl_shm* Shm() const { return m_shm; }

    // Pointer events over `surface` go to the sink for driver window `window`.
    void RoutePointer(wl_surface* surface, int window);
    void StopRouting(wl_surface* surface);

    // "wayland:<handle>" naming the toplevel `surface` to other programs;
    // empty when the compositor cannot export it.
    std::string ExportToplevel(wl_surface* surface);
    void ForgetExport(wl_surface* surface);

    // Wayland callbacks.
    void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void OnSeatCapabilities(uint32_t capabilities);
    void OnPointerEnter(uint32_t serial, wl_surface* surface, int x, int y);
    void OnPointerLeave(wl_surface* surface);
    void OnPointerMotion(int x, int y);
    void OnPointerButton(uint32_t button, bool pressed);
    void OnExportedHandle(const char* handle) { m_exportedHandle = handle ? handle : ""; }

private:
    void SetArrowCursor(uint32_t serial);

    wl_display* m_display;
    PointerSink m_sink;
    wl_compositor* m_compositor = nullptr;
    wl_subcompositor* m_subcompositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    zxdg_exporter_v2* m_exporter = nullptr;
    wl_cursor_theme* m_cursorTheme = nullptr;
    wl_surface* m_cursorSurface = nullptr;
    std::map<wl_surface*, int> m_routed;  // our surfaces and their windows
    int m_pointerWindow = 0;              // the window of ours under the pointer
    int m_lastX = 0, m_lastY = 0;         // and where in it
    std::map<wl_surface*, zxdg_exported_v2*> m_exports;
    std::map<wl_surface*, std::string> m_handles;
    std::string m_exportedHandle;
};
