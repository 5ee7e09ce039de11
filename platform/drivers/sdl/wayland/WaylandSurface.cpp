/*
 * Keeps a window's pixels on a Wayland surface through up to three shared-memory buffers. Present
 * records each changed rectangle in every buffer's stale area, then copies into a free buffer of
 * the current size only what that buffer lacks, attaches it and commits. A buffer stays busy from
 * commit until the compositor releases it. When no buffer is free, the change waits and OnReleased
 * presents again. A surface built with an owner is a subsurface made, placed and destroyed here;
 * SDL's surface is only drawn into.
 */
#include "platform/drivers/sdl/wayland/WaylandSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/drivers/sdl/wayland/WaylandDesktop.h"

namespace {

// Two buffers take turns; a third covers a compositor slow to give one back.
constexpr size_t kMaxBuffers = 3;

// An empty rectangle, as RECT{} is, adds nothing: {0,0,10,10} with {5,5,20,8} gives {0,0,20,10},
// and {0,0,0,0} with {5,5,10,10} gives the latter.
RECT Union(const RECT& a, const RECT& b) {
    if (a.left >= a.right || a.top >= a.bottom) return b;
    if (b.left >= b.right || b.top >= b.bottom) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void Released(void* data, wl_buffer* buffer) { static_cast<WaylandSurface*>(data)->OnReleased(buffer); }
const wl_buffer_listener kBufferListener{Released};

}  // namespace

struct WaylandSurface::Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;  // the compositor reads it
    RECT stale{};       // what changed since it was last written

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels) munmap(pixels, bytes);
    }
};

// There is no subsurface here, so the destructor leaves SDL's surface alone.
WaylandSurface::WaylandSurface(WaylandDesktop& desktop, wl_surface* sdlSurface)
    : m_desktop(desktop),
      m_surface(sdlSurface) {}

WaylandSurface::WaylandSurface(WaylandDesktop& desktop, wl_surface* owner, POINT offset, int window)
    : m_desktop(desktop),
      m_owner(owner) {
    m_surface = wl_compositor_create_surface(desktop.Compositor());
    m_subsurface = wl_subcompositor_get_subsurface(desktop.Subcompositor(), m_surface, owner);
    // Its pixels show as soon as they are committed, not with the owner's.
    wl_subsurface_set_desync(m_subsurface);
    MoveTo(offset);
    desktop.RoutePointer(m_surface, window);
}

WaylandSurface::~WaylandSurface() {
    if (m_subsurface) {
        m_desktop.StopRouting(m_surface);
        wl_subsurface_destroy(m_subsurface);
        wl_surface_destroy(m_surface);
        wl_surface_commit(m_owner);
    }
    // Buffers are destroyed before the flush, so their destroy requests go out with it.
    m_buffers.clear();
    wl_display_flush(m_desktop.Display());
}

void WaylandSurface::MoveTo(POINT offset) {
    if (!m_subsurface) return;
    wl_subsurface_set_position(m_subsurface, offset.x, offset.y);
    // The place is taken with the owner's next state.
    wl_surface_commit(m_owner);
    wl_display_flush(m_desktop.Display());
}

void WaylandSurface::Show() {
    m_shown = true;
    // Every buffer is redrawn in full, and the whole window is damaged.
    for (auto& buffer : m_buffers) buffer->stale = RECT{0, 0, buffer->width, buffer->height};
    if (m_pixels) Present(*m_pixels, RECT{0, 0, m_pixels->Width(), m_pixels->Height()});
}

void WaylandSurface::Hide() {
    m_shown = false;
    // A release that comes while hidden must not present anything.
    m_waitingForBuffer = false;
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    wl_display_flush(m_desktop.Display());
}

void WaylandSurface::Present(const Surface& pixels, const RECT& dirty) {
    // The caller's Surface is held by address and read again on Show and on release, so it has to
    // outlive that use.
    m_pixels = &pixels;
    // Changes reach every buffer's stale area even while the surface is hidden or waiting, so no
    // buffer misses one.
    for (auto& buffer : m_buffers) buffer->stale = Union(buffer->stale, dirty);
    if (!m_shown) return;
    Buffer* buffer = FreeBuffer(pixels.Width(), pixels.Height());
    if (!buffer) {
        m_waitingForBuffer = true;
        return;
    }
    Commit(*buffer, dirty);
}

void WaylandSurface::Refresh() {
    if (!m_shown || m_buffers.empty()) return;
    wl_surface_commit(m_surface);
    wl_display_flush(m_desktop.Display());
}

void WaylandSurface::Commit(Buffer& buffer, const RECT& dirty) {
    const Surface& pixels = *m_pixels;
    // The stale area is clipped to the buffer: a 200 by 100 buffer with stale {-5,10,250,20} gets
    // rows 10 to 19, columns 0 to 199, at four bytes a pixel.
    const int left = std::max(0, int(buffer.stale.left)), top = std::max(0, int(buffer.stale.top));
    const int right = std::min(int(buffer.stale.right), buffer.width);
    const int bottom = std::min(int(buffer.stale.bottom), buffer.height);
    for (int row = top; row < bottom; ++row)
        std::memcpy(buffer.pixels + size_t(row) * size_t(buffer.width) + size_t(left), pixels.Row(row) + left,
                    size_t(std::max(0, right - left)) * 4);
    buffer.stale = RECT{};
    buffer.busy = true;
    wl_surface_attach(m_surface, buffer.buffer, 0, 0);
    // The damage covers both what changed now and what this buffer caught up on.
    const RECT area = Union(dirty, RECT{left, top, right, bottom});
    wl_surface_damage(m_surface, area.left, area.top, area.right - area.left, area.bottom - area.top);
    wl_surface_commit(m_surface);
    wl_display_flush(m_desktop.Display());
}

WaylandSurface::Buffer* WaylandSurface::FreeBuffer(int width, int height) {
    // Buffers of an earlier size go once the compositor is done with them.
    m_buffers.erase(std::remove_if(m_buffers.begin(), m_buffers.end(),
                                   [&](const std::unique_ptr<Buffer>& b) {
                                       // Busy buffers of another size stay until released, and
                                       // they count against the limit until a later call erases
                                       // them.
                                       return !b->busy && (b->width != width || b->height != height);
                                   }),
                    m_buffers.end());
    for (auto& buffer : m_buffers)
        if (!buffer->busy && buffer->width == width && buffer->height == height) return buffer.get();
    // The pool size is an int32, so width times height times 4 must stay within INT32_MAX: 32768
    // by 16384 is rejected, as INT32_MAX / 4 / 16384 is 32767.
    if (m_buffers.size() >= kMaxBuffers || width <= 0 || height <= 0 ||
        size_t(width) > size_t(INT32_MAX) / 4 / size_t(height))
        return nullptr;
    auto buffer = std::make_unique<Buffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->bytes = size_t(width) * size_t(height) * 4;
    const int fd = memfd_create("pdfimport-window", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* memory = ftruncate(fd, off_t(buffer->bytes)) == 0
                       ? mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    buffer->pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(m_desktop.Shm(), fd, int32_t(buffer->bytes));
    // The framework's 0xAARRGGBB in memory order; the alpha is not looked at.
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    // The mapping stays valid once the descriptor is closed.
    close(fd);
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, this);
    // A new buffer has never been written, so all of it is stale.
    buffer->stale = RECT{0, 0, width, height};
    m_buffers.push_back(std::move(buffer));
    return m_buffers.back().get();
}

void WaylandSurface::OnReleased(wl_buffer* released) {
    for (auto& buffer : m_buffers)
        if (buffer->buffer == released) buffer->busy = false;
    if (!m_waitingForBuffer || !m_pixels || !m_shown) return;
    m_waitingForBuffer = false;
    // An empty dirty area is enough, because the stale areas hold every change made while waiting.
    Present(*m_pixels, RECT{});
}
