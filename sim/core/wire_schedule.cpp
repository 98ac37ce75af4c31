/*
 * Turns byte counts and baud rates into due times. wireUs gives the basic duration, LineClock
 * queues the host's writes, and serialDeliveries groups reply bytes.
 */
#include "core/wire_schedule.h"

#include <algorithm>

namespace sim {

int64_t wireUs(int baud, int count)
{
    if (baud <= 0 || count <= 0)
        return 0;
    // Rounded up, so that no byte is due before its last bit: one byte at 9600 baud takes 1042 us,
    // not 1041.
    return (static_cast<int64_t>(count) * 10000000 + baud - 1) / baud;
}

int64_t LineClock::arrival(int64_t nowUs, int baud, int count)
{
    freeAtUs_ = std::max(nowUs, freeAtUs_) + wireUs(baud, count);
    return freeAtUs_;
}

std::vector<TimedBytes> serialDeliveries(const std::vector<Emission>& emissions, int64_t arrivedMs, int64_t arrivedUs,
                                         int64_t notBeforeUs, const DeliveryRules& rules)
{
    const int64_t tickUs = static_cast<int64_t>(std::max(rules.usbLatencyMs, 0)) * 1000;
    const size_t chunk = std::max<size_t>(rules.chunk, 1);
    std::vector<TimedBytes> out;
    for (const Emission& e : emissions) {
        const int64_t firstUs = arrivedUs + (e.startMs - arrivedMs) * 1000;
        for (size_t i = 0; i < e.bytes.size(); ++i) {
            int64_t due = std::max(notBeforeUs, firstUs + wireUs(rules.baud, static_cast<int>(i) + 1));
            // Up to the next tick: with 16 ms, 17000 becomes 32000, while exactly 16000 stays.
            if (tickUs > 0)
                due = (due + tickUs - 1) / tickUs * tickUs;
            // With a timer, bytes of different emissions may share a tick. Without one, index 0
            // starts a new piece, so pieces don't span emissions.
            const bool joins = !out.empty() && (tickUs > 0 ? out.back().dueUs == due : out.back().bytes.size() < chunk &&
                                                                                             i % chunk != 0);
            if (joins) {
                out.back().bytes.push_back(e.bytes[i]);
                out.back().dueUs = due;
            } else {
                out.push_back({due, {e.bytes[i]}});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TimedBytes& a, const TimedBytes& b) { return a.dueUs < b.dueUs; });
    return out;
}

}  // namespace sim
