/*
 * Judges a reset reply by its lead character and address, and sizes the wait from the record's
 * type code, model and sensor total.
 */
#include "modules/module_reset.h"

#include <algorithm>

#include "link/commands.h"

namespace rxq {

bool resetConfirmed(const ReplyView& reply, uint8_t address)
{
    return replyFrom(reply, kDataFollows, address);
}

int resetWaitSeconds(const ModuleRecord& m)
{
    // 0.05859375 = 15/256 seconds per sensor, rounded up.
    const int perSensors = static_cast<int>((std::max(m.sensorTotal, 0) * 15LL + 255) / 256);
    // With 100 sensors, perSensors is (1500 + 255) / 256 = 6, so a mixed module of type 0x80 waits
    // 15 seconds.
    switch (m.typeCode) {
    case 0x80:
    case 0x83:
    case 0x86:
        if (isMixedModule(m))
            return perSensors + 9;
        if (isHumidityIoModule(m))
            return 6;
        return perSensors + 6;
    case 0x82:
        return 8;
    default:
        return 6;
    }
}

}  // namespace rxq
