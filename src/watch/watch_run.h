#pragma once
// The watch: modules read one after the other at a period into a CSV log, SQLite and an MQTT
// broker, from plain settings and a bus its caller opens (rxqctl's `watch` and `values --watch`).
#include <cstdint>
#include <string>
#include <vector>

#include "readout/readout_bus.h"
#include "readout/unit_readout.h"
#include "watch/watch_settings.h"

namespace rxq::watch {

// What the caller gives the watch: the bus, opened only once the sinks are (a watch refused for its
// settings opens nothing), and each module's values on standard output where no sink takes them.
class WatchLink {
public:
    // false with one operator line in error.
    virtual bool open(std::string& error) = 0;
    virtual ReadoutBus& bus() = 0;
    virtual void close() = 0;
    // `unconfirmed`: per unit, the reason its value stays unconfirmed, or empty.
    virtual void print(const UnitReadout& r, const ValueListing& values, const std::vector<std::string>& unconfirmed,
                       int64_t pass, int64_t timeMs) = 0;

protected:
    ~WatchLink() = default;
};

// Runs the watch to its end; the rxqctl exit code. SIGINT and SIGTERM end it within a second,
// the pass read so far stored as cut short and every sink flushed, and exit 0 unless readings were
// lost (1, with their count); a second signal ends it at once (1).
int runWatch(const WatchSettings& settings, WatchLink& link);

}  // namespace rxq::watch
