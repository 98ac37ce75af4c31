/*
 * Turns a unit's state at one bus time into the four value bytes it reports. valueRecord settles
 * absent and failed units first, then hands sensors, ITU and Th4772 units to a builder that
 * samples the value sources it needs at busMs and packs the results in that kind's layout. The
 * unit is only read.
 */
#include "core/unit.h"

#include <algorithm>
#include <cmath>

namespace sim {

double Unit::offsetCelsius() const
{
    // Setting 0x13 has bit 4 set and magnitude 3, giving -0.3 degrees; 0x03 gives +0.3.
    const double magnitude = (setting() & 0x0F) * 0.1;
    return (setting() & 0x10) ? -magnitude : magnitude;
}

RomId ituId(uint8_t kind, uint8_t version, uint8_t setting) { return {kind, version, setting, 0, 0, 0, 0, 0}; }

namespace {

constexpr ValueRecord kFailed{0xFF, 0xFF, 0xFF, 0xFF};

// Half-percent steps: 45.3 becomes 91. The clamp holds the result within 0..200, so it fits a
// byte.
uint8_t halfPercent(double rh) { return static_cast<uint8_t>(std::lround(std::clamp(rh, 0.0, 100.0) * 2.0)); }

ValueRecord sensorRecord(const Unit& unit, int64_t busMs, Ds2438Form form)
{
    const double t = unit.temperature.at(busMs);
    switch (unit.id[0]) {
    case 0x10:
        return encodeDs18s20(t);
    case 0x22:
    case 0x28: {
        const auto raw = encodeTemp12(t);
        return {raw[0], raw[1], 0x4B, 0x46};  // TH and TL registers as shipped
    }
    case 0x42: {
        const auto raw = encodeTemp12(t);
        return {raw[0], raw[1], unit.inputs, 0x00};
    }
    case 0x1E:
    case 0x26: {
        const auto raw = encodeTemp13(t);
        if (form == Ds2438Form::Voltage) {
            const uint16_t centivolts = ds2438VoltageCounts(unit.voltage);
            return {raw[0], raw[1], static_cast<uint8_t>(centivolts & 0xFF), static_cast<uint8_t>(centivolts >> 8)};
        }
        const auto pair = humidityPair(unit.humidity.at(busMs), t, unit.supply);
        return {raw[0], raw[1], pair[0], pair[1]};
    }
    default: {
        const auto raw = encodeTemp12(t);
        return {raw[0], raw[1], 0x00, 0x00};
    }
    }
}

ValueRecord th4772Record(const Unit& unit, int64_t busMs)
{
    const auto sm = encodeSignMagnitude(unit.temperature.at(busMs) + unit.offsetCelsius());
    return {unit.number, halfPercent(unit.humidity.at(busMs)), sm[0], sm[1]};
}

ValueRecord ituRecord(const Unit& unit, int64_t busMs)
{
    const double t = unit.temperature.at(busMs);
    switch (unit.ituKind()) {
    case 0:
        return {0x00, halfPercent(unit.humidity.at(busMs)), 0x00, 0x00};
    case 1: {
        const auto sm = encodeSignMagnitude(t + unit.offsetCelsius());
        // auxCount shares byte 3 with the temperature, in the top nibble; only its low four bits
        // survive the cast.
        return {unit.aux, halfPercent(unit.humidity.at(busMs)), sm[0],
                static_cast<uint8_t>(sm[1] | (unit.auxCount << 4))};
    }
    case 2: {
        // Quarter degrees, low byte first: 100.5 becomes 402, sent as 0x92 0x01. The ceiling of
        // 8191 gives 32764, which leaves bit 7 of the high byte clear for the open thermocouple
        // mark in failedItuRecord.
        const auto quarters = static_cast<uint16_t>(std::lround(std::clamp(t, 0.0, 8191.0) * 4.0));
        return {0x00, static_cast<uint8_t>(quarters & 0xFF), static_cast<uint8_t>((quarters >> 8) & 0x7F), 0x00};
    }
    case 3: {
        const auto sm = encodeSignMagnitude(t);
        return {0x00, sm[0], static_cast<uint8_t>((unit.input & 7) << 5 | sm[1]), 0x00};
    }
    case 4:
        return {0x00, unit.inputs, 0x00, 0x00};
    case 5:
        return {0x00, 0x00, unit.outputs, 0x00};
    case 6:
        return {0x00, static_cast<uint8_t>(unit.inputs & 0x0F), static_cast<uint8_t>(unit.outputs & 0x0F), 0x00};
    case 11: {
        // Ten bits over 0..5 V: 2.5 V gives 511.5, rounded to 512, so the low byte is 0x00 and the
        // high bits are 2. With input 3, byte 2 becomes 0x62.
        const auto raw = static_cast<uint16_t>(std::lround(std::clamp(unit.voltage, 0.0, 5.0) * 1023.0 / 5.0));
        return {0x00, static_cast<uint8_t>(raw & 0xFF), static_cast<uint8_t>((unit.input & 7) << 5 | ((raw >> 8) & 3)), 0x00};
    }
    default:
        return {0x00, 0x00, 0x00, 0x00};
    }
}

ValueRecord failedItuRecord(const Unit& unit)
{
    switch (unit.ituKind()) {
    case 2:
        return {0x00, 0x00, 0x80, 0x00};  // open thermocouple
    case 3:
    case 11:
        // The input number stays readable in the failure pattern: input 3 gives 0x70.
        return {0x00, 0xFF, static_cast<uint8_t>((unit.input & 7) << 5 | 0x10), 0x00};
    default:
        return kFailed;
    }
}

}  // namespace

ValueRecord valueRecord(const Unit& unit, int64_t busMs, Ds2438Form form)
{
    // An absent unit yields kFailed whatever its kind; only an ITU unit still on the cable can
    // report its kind's own pattern.
    if (!unit.present || unit.failed) {
        if (unit.kind == UnitKind::Itu && unit.present)
            return failedItuRecord(unit);
        return kFailed;
    }
    switch (unit.kind) {
    case UnitKind::Sensor:
        return sensorRecord(unit, busMs, form);
    case UnitKind::Th4772:
        return th4772Record(unit, busMs);
    case UnitKind::Itu:
        return ituRecord(unit, busMs);
    case UnitKind::Io:
        return {unit.inputs, unit.outputs, 0x00, 0x00};
    }
    return kFailed;
}

}  // namespace sim
