#include "preview/RenderWatch.h"

#include <cstdint>
#include <utility>

namespace {
// The library asks between every few operators (about ten).
constexpr uint64_t kOperatorsPerAbortCheck = 10;
}  // namespace

RenderWatch::RenderWatch(KeepGoing keepGoing)
    : m_keepGoing(std::move(keepGoing)),
      m_nextAsk(Clock::now() + kAskInterval) {}

void RenderWatch::SetBudgetForFile(uint64_t bytes) {
    const uint64_t room = UINT64_MAX - kBaseBudget;
    m_budget = kBaseBudget + (bytes > room / kBudgetPerFileByte ? room : bytes * kBudgetPerFileByte);
}

bool RenderWatch::Work(uint64_t units) {
    if (Ended()) return false;
    m_spent += units;
    if (m_spent > m_budget) {
        m_cutOff = true;
        return false;
    }
    if (!m_keepGoing) return true;
    const Clock::time_point now = Clock::now();
    if (now < m_nextAsk) return true;
    if (!m_keepGoing()) {
        m_stopped = true;
        return false;
    }
    // The owner's turn may have taken a while; the interval counts from its end.
    m_nextAsk = Clock::now() + kAskInterval;
    return true;
}

bool RenderWatch::AbortCheck(void* watch) { return !static_cast<RenderWatch*>(watch)->Work(kOperatorsPerAbortCheck); }
