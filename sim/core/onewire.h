#pragma once
// 1-Wire device details as the sensors put them on the bus: the ROM ID with its CRC8, and the
// scratchpad bytes each family reports for a temperature.
#include <array>
#include <cstdint>
#include <span>

namespace sim {

using RomId = std::array<uint8_t, 8>;
using ValueRecord = std::array<uint8_t, 4>;

// Dallas/Maxim CRC8 (polynomial x^8 + x^5 + x^4 + 1, reflected).
uint8_t crc8(std::span<const uint8_t> bytes);

// Family code, 48-bit serial (low byte first on the wire), CRC8 of the first seven bytes last.
RomId makeRomId(uint8_t family, uint64_t serial);
bool romIdValid(const RomId& id);

// 12-bit two's complement in 1/16 degree, low byte first (DS18B20, DS1822, DS28EA00).
std::array<uint8_t, 2> encodeTemp12(double celsius);
// 13-bit two's complement in 1/32 degree left-aligned in 16 bits, low byte first (DS2437/DS2438).
std::array<uint8_t, 2> encodeTemp13(double celsius);
// DS18S20: half-degree reading, sign byte, COUNT_REMAIN and COUNT_PER_C (16).
ValueRecord encodeDs18s20(double celsius);
// Sign and magnitude in 1/16 degree: low byte, high byte with the sign in bit 3.
std::array<uint8_t, 2> encodeSignMagnitude(double celsius);

}  // namespace sim
