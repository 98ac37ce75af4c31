/*
 * Simulates time: sleeps and waits end in advance(), which updates both totals before calling the
 * observers.
 */
#include "platform/clock.h"

#include <algorithm>

namespace platform {

int64_t VirtualClock::nowMs() { return now_; }

int64_t VirtualClock::nowUs() { return now_ * 1000; }

void VirtualClock::sleepMs(int64_t ms) { advance(ms); }

void VirtualClock::advance(int64_t ms)
{
    if (ms <= 0)
        return;
    now_ += ms;
    slept_ += ms;
    for (auto& observer : observers_)
        observer(now_);
}

void VirtualClock::waitFor(int64_t timeoutMs, int64_t nextEventMs)
{
    if (!observers_.empty()) {
        advance(1);
        return;
    }
    const int64_t end = now_ + std::max<int64_t>(timeoutMs, 1);
    // At 100 with timeout 20, an event at 105 moves time by 5, one already due by 1.
    advance(std::max<int64_t>(std::min(end, nextEventMs) - now_, 1));
}

}  // namespace platform
