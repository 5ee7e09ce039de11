#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Watches the rendering of one page. The PDF library and the output device
// report their work to it piece by piece; every few milliseconds it asks its
// owner whether to go on, which is where the window handles what arrived
// meanwhile. It also cuts the page off once its work runs over a budget that
// only pages built to exhaust the machine reach (forms drawn again and again
// into millions of copies, images claiming billions of pixels), so that no
// page keeps the preview busy for long.
class RenderWatch {
public:
    // Asked at most every kAskInterval; false stops the render.
    using KeepGoing = std::function<bool()>;

    // About one content operator per unit: a few seconds of work.
    static constexpr uint64_t kWorkBudget = 12'000'000;
    static constexpr std::chrono::milliseconds kAskInterval{8};

    explicit RenderWatch(KeepGoing keepGoing = KeepGoing(), uint64_t budget = kWorkBudget);

    // A piece of work of `units`; false once the render is to end.
    bool Work(uint64_t units);
    // The owner asked to stop: what was drawn is not the page.
    bool Stopped() const { return m_stopped; }
    // The page ran over the budget: what was drawn is all it gets.
    bool CutOff() const { return m_cutOff; }
    bool Ended() const { return m_stopped || m_cutOff; }

    // The library's abort check, called every few content operators.
    static bool AbortCheck(void* watch);

private:
    using Clock = std::chrono::steady_clock;

    KeepGoing m_keepGoing;
    uint64_t m_budget;
    uint64_t m_spent = 0;
    Clock::time_point m_nextAsk;
    bool m_stopped = false;
    bool m_cutOff = false;
};
