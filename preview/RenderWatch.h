#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Watches the rendering of one page. The PDF library and the output device
// report their work to it piece by piece; every few milliseconds it asks its
// owner whether to go on, which is where the window handles what arrived
// meanwhile. It also cuts the page off once its work runs over a budget that
// only pages built to exhaust the machine reach (forms drawing forms again
// and again into billions of copies), so that no page keeps the preview busy
// for long: the budget grows with the file, whose honest content takes work
// in proportion to its size.
class RenderWatch {
public:
    // Asked at most every kAskInterval; false stops the render.
    using KeepGoing = std::function<bool()>;

    // About one content operator per unit (a quarter of a microsecond):
    // what the smallest file gets, and what each further byte adds, enough
    // for densely compressed content.
    static constexpr uint64_t kBaseBudget = 8'000'000;
    static constexpr uint64_t kBudgetPerFileByte = 40;
    static constexpr std::chrono::milliseconds kAskInterval{8};

    explicit RenderWatch(KeepGoing keepGoing = KeepGoing());

    // The budget of a page of a file of `bytes`.
    void SetBudgetForFile(uint64_t bytes);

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
    uint64_t m_budget = kBaseBudget;
    uint64_t m_spent = 0;
    Clock::time_point m_nextAsk;
    bool m_stopped = false;
    bool m_cutOff = false;
};
