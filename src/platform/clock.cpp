/*
 * Reads the steady clock, so changing the system's date does not disturb waits; milliseconds are
 * whole microseconds divided by 1000.
 */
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

}  // namespace platform
