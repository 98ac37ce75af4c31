#pragma once
// Which channels of a mixed module carry ID-listed sensors and which carry ITU units.
#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

// Mixed modules: the flags follow the module's channel masks (entry 8, ALL, is neither). Other
// modules leave the flags as they are; nothing consults them there.
inline void updateChannelKinds(const ModuleRecord& m, SensorTables& t)
{
    if (!isMixedModule(m))
        return;
    for (int i = 0; i < kChannels; ++i) {
        t.sensorChannel[static_cast<size_t>(i)] = (m.sensorChannelMask >> i) & 1;
        t.ituChannel[static_cast<size_t>(i)] = (m.ituChannelMask >> i) & 1;
    }
    t.sensorChannel[kAllChannels] = 0;
    t.ituChannel[kAllChannels] = 0;
}

}  // namespace rxq
