#pragma once
// A module's value read as the watch stores it: one reading per unit, or one failed reading per
// unit of a module that did not answer.
#include <cstdint>
#include <string>
#include <vector>

#include "readout/unit_readout.h"
#include "watch/reading.h"

namespace rxq::watch {

// The readings of one value read, or of a module that did not answer (one per unit it had). A unit
// whose ID fails its CRC, that shows its failure form, or whose value that family cannot give is a
// failed reading with the reason as its text and the raw bytes kept; a bad ID is never its unit ID.
// `unconfirmed`: per unit, the reason a value the watch read again stays unconfirmed (failed too).
Pass readingsOf(const UnitReadout& r, const ValueListing& values, int64_t timeMs, const std::string& bus,
                const std::vector<std::string>& unconfirmed = {});
Pass failedReadings(const UnitReadout& r, size_t unitCount, int64_t timeMs, const std::string& bus);

}  // namespace rxq::watch
