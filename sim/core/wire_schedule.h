#pragma once
// When the bytes of a serial exchange reach the other side, in microseconds. A pty moves bytes
// at once; a real line moves them at 10 bit times each, and a USB converter hands what it has
// received to the host only when its latency timer runs out.
#include <cstdint>
#include <vector>

#include "core/endpoints.h"

namespace sim {

// Wire time of `count` bytes at `baud`, in microseconds (0 for an unknown rate).
int64_t wireUs(int baud, int count);

// The host's writes in order: a write made at nowUs starts when the line is free and ends when
// its last byte has crossed it.
class LineClock {
public:
    int64_t arrival(int64_t nowUs, int baud, int count);

private:
    int64_t freeAtUs_ = 0;
};

struct TimedBytes {
    int64_t dueUs = 0;
    std::vector<uint8_t> bytes;
};

struct DeliveryRules {
    int baud = 9600;
    int usbLatencyMs = 0;  // 0: every byte is handed over as it arrives
    size_t chunk = 16;     // without a latency timer, bytes go out in pieces of at most this many
};

// The emissions a frame produced, planned when the frame arrived at arrivedMs (whole ms) and
// actually complete at arrivedUs: each byte is due when its last bit has crossed the wire; behind a
// USB latency timer of L ms, bytes wait for the timer's next tick (every L ms from time 0). Never
// before notBeforeUs; in due order.
std::vector<TimedBytes> serialDeliveries(const std::vector<Emission>& emissions, int64_t arrivedMs, int64_t arrivedUs,
                                         int64_t notBeforeUs, const DeliveryRules& rules);

}  // namespace sim
