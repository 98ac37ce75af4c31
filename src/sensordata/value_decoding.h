#pragma once
// The four value bytes of one unit, decoded by the unit's kind byte into the text the value list
// shows and the numbers behind it. Temperatures are single precision, as the module's own tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rxq {

using ValueBytes = std::array<uint8_t, 4>;

struct ValueReading {
    std::string text;
    std::optional<float> sortValue;  // the temperature the automatic numbering compares
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> volts;
    std::optional<double> milliamps;
    std::optional<int> inputs;   // digital input bits
    std::optional<int> outputs;  // digital output bits
};

// Temperature forms of the sensors and ITU units.
float temperature12(uint8_t lo, uint8_t hi);          // 12-bit two's complement, 1/16 degree
float temperature13(uint8_t lo, uint8_t hi);          // 13-bit two's complement, 1/32 degree
float temperatureSignMagnitude(uint8_t lo, uint8_t hi);  // 11 bits of 1/16 degree, sign in bit 3 of hi
// The DS2438's humidity from its second pair, clamped to 0..100 %RH.
double humidity2438(uint8_t lo, uint8_t hi);

// Models whose DS2437/DS2438 report a voltage in the second pair instead of a humidity.
constexpr bool hasVoltageForm(int modelCode) { return modelCode == 5883 || modelCode == 6245 || modelCode == 6246; }

// ID-listed sensors (1-Wire family codes and the 4772 units of a 5786). All four bytes 0xFF: failed.
ValueReading decodeSensorReading(uint8_t kind, int modelCode, const ValueBytes& b);
// ITU units (kinds 0..6 and 11); each kind has its own failure form.
ValueReading decodeItuReading(uint8_t kind, int modelCode, const ValueBytes& b);
// All units of a mixed module: sensors carry the mark 0x80 on their family code.
ValueReading decodeMixedReading(uint8_t kind, int modelCode, const ValueBytes& b);

// Why a unit's value (a sensor's kind marked or not, or an ITU kind) cannot be one that kind gives:
// outside its range ("outside -55..+125 ℃", "outside +0..+100 %RH") or sign bits that disagree;
// empty when it can be, or the kind has no rule here. The value bytes carry no check, so such a
// value is a corrupted one (or a real one to be confirmed by reading it again).
std::string impossibleValue(uint8_t kind, const ValueBytes& b, const ValueReading& r);
// One bit short of the all-0xFF failure form: most likely a failed unit's bytes with a bit flipped.
bool nearFailureForm(const ValueBytes& b);
// No number at all: the unit gave its failure form (unplugged, open, failed input) or is unknown.
bool readingFailed(const ValueReading& r);

constexpr bool isItuKind(uint8_t kind) { return kind <= 6 || kind == 11; }
// A family code with the mixed-list mark: 0x90, 0x9E, 0xA2, 0xA6, 0xA8, 0xC2.
constexpr bool isMarkedSensorKind(uint8_t kind)
{
    return kind == 0x90 || kind == 0x9E || kind == 0xA2 || kind == 0xA6 || kind == 0xA8 || kind == 0xC2;
}

}  // namespace rxq
