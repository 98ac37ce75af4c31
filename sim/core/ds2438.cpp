/*
 * Computes the two bytes of a humidity reading by turning the sensor's output and its supply into
 * voltage counts.
 */
#include "core/ds2438.h"

#include <algorithm>
#include <cmath>

namespace sim {

double humiditySensorVolts(double rhTrue, double celsius, double supplyVolts)
{
    const double rhSensor = std::clamp(rhTrue, 0.0, 100.0) * (1.0546 - 0.00216 * celsius);
    return supplyVolts * (0.0062 * rhSensor + 0.16);
}

uint16_t ds2438VoltageCounts(double volts)
{
    return static_cast<uint16_t>(std::lround(std::clamp(volts, 0.0, 10.23) * 100.0));
}

std::array<uint8_t, 2> humidityPair(double rhTrue, double celsius, double supplyVolts)
{
    const int vdd = ds2438VoltageCounts(supplyVolts);
    const int vad = ds2438VoltageCounts(humiditySensorVolts(rhTrue, celsius, supplyVolts));
    // At 50 %, 25 degrees and 5 V the sensor gives about 2.35 V, so 235 - 112 = 123 and 500 - 336
    // = 164.
    return {static_cast<uint8_t>(std::clamp(vad - 112, 0, 254)), static_cast<uint8_t>(std::clamp(vdd - 336, 0, 254))};
}

}  // namespace sim
