#pragma once
// The digital states the watch reads besides the units' values: a 6183's input and output bytes
// and the IO units of a 6184, so that the sinks (and the hub's binary sensors) have them too.
#include <array>
#include <string>
#include <vector>

#include "modules/module_table.h"
#include "readout/unit_readout.h"
#include "watch/reading.h"

namespace rxq::watch {

// What the watch keeps of a module's IO units between passes: each unit's ID as last listed with
// a sound CRC, so that a pass whose reads fail stores the failed reading under the unit's own ID.
struct DigitalUnits {
    std::array<std::vector<std::string>, kChannels> ioIds;
};

// Appends one reading per digital state the pass means to take (nothing for models without
// any): read when `read` is set (the module answered its value read just before), else, and
// wherever a read gives nothing in form, failed with the reason. An IO unit's ID that fails its
// CRC is read again, as the sensor listings are, and a unit still failing is stored as failed,
// never under that ID.
void addDigitalStates(UnitReadout& r, DigitalUnits& known, watch::Pass& part, const std::string& bus, bool read);

}  // namespace rxq::watch
