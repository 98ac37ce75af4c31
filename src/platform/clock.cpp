#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

int64_t RealClock::nowMs()
{
    return nowUs() / 1000;
}

int64_t RealClock::nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::sleepMs(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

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
    advance(std::max<int64_t>(std::min(end, nextEventMs) - now_, 1));
}

}  // namespace platform
