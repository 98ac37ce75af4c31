#pragma once
// Time as the system sees it. Every wait in the program goes through a Clock, so that tests can run
// the protocol's timing rules on a virtual clock, exactly and instantly.
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual int64_t nowMs() = 0;
    // The same time in microseconds, for waits that end when something arrives rather than on a
    // whole millisecond. A clock that only counts milliseconds gives nowMs() * 1000.
    virtual int64_t nowUs() { return nowMs() * 1000; }
    // Blocks the caller for ms milliseconds (0 or less: returns at once).
    virtual void sleepMs(int64_t ms) = 0;
};

// The steady clock of the machine; sleepMs really sleeps.
class RealClock final : public Clock {
public:
    int64_t nowMs() override;
    int64_t nowUs() override;
    void sleepMs(int64_t ms) override;
};

// Time moves only when code sleeps or a test advances it. Observers run whenever time moves, so a
// fake device can deliver what is due by then. (Defined in fake_clock.cpp, with the other fakes.)
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t startMs = 0) : now_(startMs) {}
    int64_t nowMs() override;
    int64_t nowUs() override;  // the same, without a second virtual call
    void sleepMs(int64_t ms) override;
    void advance(int64_t ms);
    // Total of every sleepMs/advance so far: what a test compares with the prescribed waits.
    int64_t slept() const { return slept_; }
    void onAdvance(std::function<void(int64_t nowMs)> observer) { observers_.push_back(std::move(observer)); }
    bool observed() const { return !observers_.empty(); }
    // A fake device's wait for its next event at nextEventMs (INT64_MAX: none due) or timeoutMs,
    // whichever comes first, at least one millisecond. A caller that looked once a millisecond
    // would have seen nothing change before then, so with nobody watching time leaps there in one
    // step; with observers (which may inject bytes or record every step) it moves one millisecond
    // and the caller looks again, as it always did.
    void waitFor(int64_t timeoutMs, int64_t nextEventMs);

private:
    int64_t now_;
    int64_t slept_ = 0;
    std::vector<std::function<void(int64_t)>> observers_;
};

}  // namespace platform
