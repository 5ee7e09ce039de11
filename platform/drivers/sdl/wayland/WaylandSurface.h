#pragma once

// A window's pixels on a Wayland compositor, in shared-memory buffers
// attached to a surface: SDL's surface of a dialog (SDL gives it its role
// and frame), or, for a popup menu or a tooltip, a surface of ours placed
// over its owner's where the framework put the popup. A buffer the
// compositor still reads is never written; each buffer catches up with what
// changed since it was last shown.

#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/drawing/Surface.h"

struct wl_surface;
struct wl_subsurface;
struct wl_buffer;
class WaylandDesktop;

class WaylandSurface {
public:
    // Pixels for SDL's surface of a dialog.
    WaylandSurface(WaylandDesktop& desktop, wl_surface* sdlSurface);
    // A popup of its own over `owner`, its top-left at `offset` from the
    // owner's; it takes the pointer input over it for driver window `window`.
    WaylandSurface(WaylandDesktop& desktop, wl_surface* owner, POINT offset, int window);
    ~WaylandSurface();
    WaylandSurface(const WaylandSurface&) = delete;
    WaylandSurface& operator=(const WaylandSurface&) = delete;

    wl_surface* Handle() const { return m_surface; }
    // Shows the pixels presented last, and every change from now on; or
    // takes them away.
    void Show();
    void Hide();
    // A popup's new place over its owner.
    void MoveTo(POINT offset);
    // `dirty` of the window's pixels changed (shown once the window is).
    void Present(const Surface& pixels, const RECT& dirty);
    // Commits what else is pending on the surface: the frame SDL's
    // decorations draw around a dialog (in surfaces of their own, which show
    // only with the dialog's next commit) whenever its state changes.
    void Refresh();

    // A buffer given back by the compositor.
    void OnReleased(wl_buffer* buffer);

private:
    struct Buffer;
    Buffer* FreeBuffer(int width, int height);
    void Commit(Buffer& buffer, const RECT& dirty);

    WaylandDesktop& m_desktop;
    wl_surface* m_surface = nullptr;
    wl_subsurface* m_subsurface = nullptr;  // popups only
    wl_surface* m_owner = nullptr;
    const Surface* m_pixels = nullptr;  // the window's pixels, presented last
    bool m_shown = false;
    bool m_waitingForBuffer = false;  // a change came while every buffer was in use
    std::vector<std::unique_ptr<Buffer>> m_buffers;
};
