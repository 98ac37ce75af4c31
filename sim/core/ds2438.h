#pragma once
// A DS2438 carrying a ratiometric capacitive humidity sensor: the sensor is fed from the DS2438's
// VDD and its output goes to VAD. The sensor's relation (output against supply, temperature
// compensation) and the DS2438's registers are those of the two parts' data sheets; the module
// then packs the two voltage registers into one byte each.
#include <array>
#include <cstdint>

namespace sim {

// Sensor output for a true relative humidity (percent) at `celsius`:
// Vout = Vsupply * (0.0062 * RHsensor + 0.16), RHsensor = RHtrue * (1.0546 - 0.00216 * T).
double humiditySensorVolts(double rhTrue, double celsius, double supplyVolts);

// DS2438 voltage register: 10 bits of 10 mV, 0 .. 10.23 V.
uint16_t ds2438VoltageCounts(double volts);

// The module's second pair of a humidity-form DS2438 reading: VAD - 112 and VDD - 336 counts,
// each held to 0..254 (0xFF marks a failed reading), so VAD 1.12..3.66 V and VDD 3.36..5.90 V.
std::array<uint8_t, 2> humidityPair(double rhTrue, double celsius, double supplyVolts);

inline constexpr double kDefaultSupplyVolts = 5.0;
inline constexpr double kMinSupplyVolts = 3.36;
inline constexpr double kMaxSupplyVolts = 5.90;

}  // namespace sim
