#pragma once
// The digital states the watch reads besides the units' values: a 6183's input and output bytes
// and the IO units of a 6184, so that the sinks (and the hub's binary sensors) have them too.
#include <cstdint>
#include <string>

#include "ctl/unit_readout.h"
#include "watch/reading.h"

namespace rxq::ctl {

// Appends the module's digital states to `part` (nothing for other models, or when the module
// does not answer these reads: its values were read just before, and the next pass tries again).
void addDigitalStates(UnitReadout& r, watch::Pass& part, int64_t timeMs, const std::string& bus);

}  // namespace rxq::ctl
