/*
 * Binds the compositor objects the display driver needs on SDL's connection, then serves their
 * events from SDL's event queue. The constructor gathers the globals and the seat's pointer on a
 * private queue, then moves every proxy it got back to the default queue; Usable and the getters
 * mean something only after that. Pointer events reach the sink only for surfaces registered with
 * RoutePointer, and m_pointerWindow and the last position tie enter, motion, button and leave
 * together. ExportToplevel blocks until the compositor names a surface and caches that name until
 * ForgetExport.
 */
#include "platform/drivers/sdl/wayland/WaylandDesktop.h"

#include <algorithm>
#include <cstring>

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
// Made from the installed protocol description when the build is configured.
#include <xdg-foreign-unstable-v2-client-protocol.h>

namespace {

WaylandDesktop* DesktopOf(void* data) { return static_cast<WaylandDesktop*>(data); }

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    DesktopOf(data)->OnGlobal(registry, name, interface, version);
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{Global, GlobalRemove};

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    DesktopOf(data)->OnSeatCapabilities(capabilities);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{SeatCapabilities, SeatName};

// Coordinates arrive in Wayland fixed point and are cut to whole surface pixels before they reach
// the desktop.
void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    DesktopOf(data)->OnPointerEnter(serial, surface, wl_fixed_to_int(x), wl_fixed_to_int(y));
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) { DesktopOf(data)->OnPointerLeave(surface); }
void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    DesktopOf(data)->OnPointerMotion(wl_fixed_to_int(x), wl_fixed_to_int(y));
}
void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    // Only the pressed state counts as down; every other state is passed on as a release.
    DesktopOf(data)->OnPointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
// The wheel means nothing to popup menus and tooltips.
const wl_pointer_listener kPointerListener{PointerEnter,        PointerLeave,       PointerMotion,     PointerButton,
                                           PointerAxis,         PointerFrame,       PointerAxisSource, PointerAxisStop,
                                           PointerAxisDiscrete, PointerAxisValue120};

void ExportedHandle(void* data, zxdg_exported_v2*, const char* handle) { DesktopOf(data)->OnExportedHandle(handle); }
const zxdg_exported_v2_listener kExportedListener{ExportedHandle};

// The versions this code speaks, or lower where the compositor offers less.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    // For example, a compositor offering wl_compositor version 6 is bound at 4, and one offering 3
    // at 3.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Left, right and middle become 0, 1 and 2; any other button gives -1, and OnPointerButton drops
// it.
int ButtonIndex(uint32_t button) {
    switch (button) {
        case BTN_LEFT: return 0;
        case BTN_RIGHT: return 1;
        case BTN_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

WaylandDesktop::WaylandDesktop(wl_display* display, PointerSink sink) : m_display(display), m_sink(std::move(sink)) {
    // The globals are bound on a queue of our own, so that SDL's events are
    // not handled from here, and then handed to SDL's queue.
    wl_event_queue* queue = wl_display_create_queue(display);
    // Wrapping the display lets the registry be made on the private queue without moving the
    // display itself off SDL's queue; objects bound through that registry start on the same queue.
    wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The globals, then what the seat says it has (its pointer).
    wl_display_roundtrip_queue(display, queue);
    // The first round trip delivers the globals, whose handler binds the seat and listens on it;
    // only the second delivers the seat's capabilities, which make m_pointer.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
    // Passing no queue puts each proxy back on the display's default queue; this has to happen
    // before the private queue is destroyed, since their events would otherwise go on being queued
    // there.
    for (void* proxy :
         {static_cast<void*>(m_compositor), static_cast<void*>(m_subcompositor), static_cast<void*>(m_shm),
          static_cast<void*>(m_seat), static_cast<void*>(m_pointer), static_cast<void*>(m_exporter)})
        if (proxy) wl_proxy_set_queue(static_cast<wl_proxy*>(proxy), nullptr);
    wl_event_queue_destroy(queue);
}

WaylandDesktop::~WaylandDesktop() {
    // Exports go before the exporter that made them, and the pointer before its seat.
    for (auto& entry : m_exports) zxdg_exported_v2_destroy(entry.second);
    if (m_exporter) zxdg_exporter_v2_destroy(m_exporter);
    if (m_cursorSurface) wl_surface_destroy(m_cursorSurface);
    if (m_cursorTheme) wl_cursor_theme_destroy(m_cursorTheme);
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_subcompositor) wl_subcompositor_destroy(m_subcompositor);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    wl_display_flush(m_display);
}

void WaylandDesktop::OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    // Only the first global of each interface is bound; later ones are ignored.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !m_compositor)
        m_compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !m_subcompositor)
        m_subcompositor = Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !m_shm)
        m_shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat && version >= 5) {
        // Version 5 at least, for the pointer's release request.
        m_seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        // Capabilities arrive as a seat event handled by OnSeatCapabilities; without a seat of
        // version 5, no pointer is ever made and no pointer input reaches the sink.
        wl_seat_add_listener(m_seat, &kSeatListener, this);
    } else if (std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0 && !m_exporter)
        m_exporter = Bind<zxdg_exporter_v2>(registry, name, &zxdg_exporter_v2_interface, version, 1);
}

void WaylandDesktop::OnSeatCapabilities(uint32_t capabilities) {
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
    } else if (!pointer && m_pointer) {
        wl_pointer_release(m_pointer);
        m_pointer = nullptr;
        // No window stays under a pointer that is gone, so no later motion can reach the sink for
        // it.
        m_pointerWindow = 0;
    }
}

void WaylandDesktop::RoutePointer(wl_surface* surface, int window) { m_routed[surface] = window; }

void WaylandDesktop::StopRouting(wl_surface* surface) {
    auto it = m_routed.find(surface);
    if (it == m_routed.end()) return;
    // A removed window stops being the one under the pointer, so motion and buttons that come
    // before the next enter are dropped.
    if (m_pointerWindow == it->second) m_pointerWindow = 0;
    m_routed.erase(it);
}

// Every pointer of ours hears about all our surfaces; SDL's own surfaces
// are SDL's business, and SDL ignores the surfaces it did not make.
void WaylandDesktop::OnPointerEnter(uint32_t serial, wl_surface* surface, int x, int y) {
    // An unrouted surface is SDL's, and its enter is ignored.
    auto it = m_routed.find(surface);
    if (it == m_routed.end()) return;
    m_pointerWindow = it->second;
    // The enter serial is what the compositor accepts for setting the cursor; the enter position
    // then goes out as a first MouseMove.
    SetArrowCursor(serial);
    OnPointerMotion(x, y);
}

void WaylandDesktop::OnPointerLeave(wl_surface* surface) {
    auto it = m_routed.find(surface);
    // Only leaving the surface of the current window sends Leave, and m_pointerWindow is cleared
    // before the sink runs.
    if (it == m_routed.end() || it->second != m_pointerWindow) return;
    InputEvent event;
    event.type = InputEvent::Type::Leave;
    event.window = m_pointerWindow;
    m_pointerWindow = 0;
    m_sink(event);
}

void WaylandDesktop::OnPointerMotion(int x, int y) {
    // Motion while no routed window holds the pointer is dropped; otherwise the position is kept
    // for the button events that follow.
    if (!m_pointerWindow) return;
    InputEvent event;
    event.type = InputEvent::Type::MouseMove;
    event.window = m_pointerWindow;
    event.x = x;
    event.y = y;
    m_lastX = x;
    m_lastY = y;
    m_sink(event);
}

void WaylandDesktop::OnPointerButton(uint32_t button, bool pressed) {
    const int index = ButtonIndex(button);
    // Button events carry no position, so the one from the last motion or enter is used.
    if (!m_pointerWindow || index < 0) return;
    InputEvent event;
    event.type = pressed ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    event.window = m_pointerWindow;
    event.button = index;
    event.x = m_lastX;
    event.y = m_lastY;
    m_sink(event);
}

void WaylandDesktop::SetArrowCursor(uint32_t serial) {
    // The pointer shows the desktop's arrow over our surfaces, as over the
    // windows SDL made.
    if (!m_cursorTheme) m_cursorTheme = wl_cursor_theme_load(nullptr, 24, m_shm);
    // The theme is loaded once and kept; when neither it nor its arrow can be had, the cursor is
    // left as the compositor has it.
    wl_cursor* arrow = m_cursorTheme ? wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr") : nullptr;
    if (!arrow || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!m_cursorSurface) m_cursorSurface = wl_compositor_create_surface(m_compositor);
    // The cursor surface is first given to the pointer with the image's hotspot; then its first
    // image is attached, damaged in full and committed.
    wl_pointer_set_cursor(m_pointer, serial, m_cursorSurface, int32_t(image->hotspot_x), int32_t(image->hotspot_y));
    wl_surface_attach(m_cursorSurface, buffer, 0, 0);
    wl_surface_damage(m_cursorSurface, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(m_cursorSurface);
}

std::string WaylandDesktop::ExportToplevel(wl_surface* surface) {
    if (!m_exporter || !surface) return std::string();
    auto known = m_handles.find(surface);
    if (known != m_handles.end()) return known->second;
    // The handle comes as an event: it is waited for on a queue of our own.
    wl_event_queue* queue = wl_display_create_queue(m_display);
    // The request goes through a wrapper on the private queue, so the export object made from it
    // also sits there, and the round trip dispatches only its handle event, not SDL's events.
    zxdg_exporter_v2* exporter = static_cast<zxdg_exporter_v2*>(wl_proxy_create_wrapper(m_exporter));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(exporter), queue);
    zxdg_exported_v2* exported = zxdg_exporter_v2_export_toplevel(exporter, surface);
    wl_proxy_wrapper_destroy(exporter);
    // It is cleared first, so an empty value after the round trip means no handle came.
    m_exportedHandle.clear();
    zxdg_exported_v2_add_listener(exported, &kExportedListener, this);
    wl_display_roundtrip_queue(m_display, queue);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(exported), nullptr);
    wl_event_queue_destroy(queue);
    if (m_exportedHandle.empty()) {
        zxdg_exported_v2_destroy(exported);
        return std::string();
    }
    // The handle stays valid as long as the export lives: as long as the window.
    m_exports[surface] = exported;
    // For example, a handle abc is returned and cached as wayland:abc.
    return m_handles[surface] = "wayland:" + m_exportedHandle;
}

void WaylandDesktop::ForgetExport(wl_surface* surface) {
    auto it = m_exports.find(surface);
    if (it == m_exports.end()) return;
    // Destroying the export ends the handle; the cached name goes with it, so a later
    // ExportToplevel makes a new one.
    zxdg_exported_v2_destroy(it->second);
    m_exports.erase(it);
    m_handles.erase(surface);
}
