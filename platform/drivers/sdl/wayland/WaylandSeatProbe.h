#pragma once

// SDL 2 takes a Wayland compositor's seat (its keyboard and pointer) for
// granted: on a compositor without one (a headless one, a kiosk) its video
// set-up crashes the whole process, the host with it. The compositor is asked
// first, on a connection of our own.

class WaylandSeatProbe {
public:
    enum class Answer { NotAsked, NoCompositor, NoSeat, Seat };
    // Connects to the compositor SDL would use (WAYLAND_DISPLAY, else
    // wayland-0 in the runtime folder) when one is there to connect to;
    // a socket the compositor handed over (WAYLAND_SOCKET) is not asked.
    static Answer Ask();
};
