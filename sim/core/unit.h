#pragma once
// The units on a module's channels: 1-Wire sensors, ITU units of the module family, the IO units
// of the 6184, and the RXQ4772 temperature/humidity units behind a 5786.
#include <array>
#include <cstdint>
#include <optional>

#include "core/ds2438.h"
#include "core/onewire.h"
#include "core/value_source.h"

namespace sim {

enum class UnitKind { Sensor, Itu, Io, Th4772 };

struct Unit {
    UnitKind kind = UnitKind::Sensor;
    RomId id{};                 // sensors: ROM ID; ITU: kind, version, setting, then zeros
    uint8_t number = 0;         // the numbering in force (an ITU unit's bus address)
    std::optional<uint8_t> pendingNumber;  // downloaded, takes effect at the next restart
    ValueSource temperature = ValueSource::constant(25.0);
    ValueSource humidity = ValueSource::constant(50.0);
    double voltage = 0.0;       // DS2438 voltage form; analog ITU input
    double supply = kDefaultSupplyVolts;  // DS2438 humidity form: VDD feeding the humidity sensor
    bool failed = false;        // reading fails (all 0xFF, or the kind's failure pattern)
    bool present = true;        // physically on the cable
    bool listed = true;         // in the module's unit list (refreshed at restart)
    uint8_t inputs = 0xFF;      // ITU kinds 4 and 6; IO unit input state; DS28EA00 IO byte
    uint8_t outputs = 0xFF;     // ITU kinds 5 and 6; IO unit output state
    uint8_t input = 0;          // ITU kinds 3 and 11: which input this record reports (0..7)
    uint8_t aux = 0;            // ITU kind 1 on a 6281: byte 0 and the count in the top of byte 3
    uint8_t auxCount = 0;
    std::optional<uint8_t> pendingSetting;  // ITU 4772 offset code, applied at the next restart

    uint8_t ituKind() const { return id[0]; }
    uint8_t setting() const { return id[2]; }
    // The 4772 offset in degrees: setting byte bit 4 sign, bits 0-3 magnitude, tenths of a degree.
    double offsetCelsius() const;
    bool operator==(const Unit&) const = default;
};

// How the module reports a DS2437/DS2438's second pair of bytes.
enum class Ds2438Form { Humidity, Voltage };

// The four value bytes a unit reports in a #AAn reply at bus time busMs.
ValueRecord valueRecord(const Unit& unit, int64_t busMs, Ds2438Form form);

// ITU record: kind, version, setting, five zero bytes.
RomId ituId(uint8_t kind, uint8_t version, uint8_t setting);

}  // namespace sim
