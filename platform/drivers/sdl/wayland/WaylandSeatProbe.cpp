#include "platform/drivers/sdl/wayland/WaylandSeatProbe.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <wayland-client.h>

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void IgnoreRemoval(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{NoteGlobal, IgnoreRemoval};

// Connecting without a socket to connect to would only have the Wayland
// library complain on standard error.
bool SocketToTry() {
    const char* named = std::getenv("WAYLAND_DISPLAY");
    if (named && *named) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    return runtime && *runtime && stat((std::string(runtime) + "/wayland-0").c_str(), &info) == 0;
}

}  // namespace

WaylandSeatProbe::Answer WaylandSeatProbe::Ask() {
    // A connection handed over by the compositor serves one connect only:
    // it is left for SDL.
    const char* handedOver = std::getenv("WAYLAND_SOCKET");
    if (handedOver && *handedOver) return Answer::NotAsked;
    if (!SocketToTry()) return Answer::NoCompositor;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return Answer::NoCompositor;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return Answer::NoCompositor;
    return seat ? Answer::Seat : Answer::NoSeat;
}
