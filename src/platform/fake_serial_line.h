#pragma once
// An in-memory serial line on the virtual clock. Bytes the program writes travel at wire time
// (10 bit times per byte at the configured baud rate) to a pluggable far end; what the far end
// sends back arrives byte by byte at wire time and is queued for reading. Optionally the line
// echoes every byte written, as some RS-485 converters do. Purge drops what has arrived.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace platform {

// Bytes the far end sends: the first leaves at startMs, each next one a wire time later.
struct Emission {
    int64_t startMs = 0;
    std::vector<uint8_t> bytes;
};

// The far end of a fake line: a simulated converter and bus, or a scripted peer in a test.
class LineFarEnd {
public:
    virtual ~LineFarEnd() = default;
    // `bytes` (one write of the program) have fully arrived at the far end at nowMs, sent at `baud`.
    virtual std::vector<Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) = 0;
};

// Wire time of `count` bytes at `baud`, in (fractional) milliseconds: 10 bit times per byte.
double wireTimeMs(int baud, int count);

}  // namespace platform
