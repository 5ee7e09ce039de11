#pragma once

// Polls `done` every 50 ms for up to `limitMs`; whether it held. The limit
// only keeps a broken run from hanging: tests never time what they wait for.

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 10000) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}
