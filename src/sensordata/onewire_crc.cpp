#include "sensordata/onewire_crc.h"

#include <array>

namespace rxq {

namespace {

// The bitwise CRC of each byte value, so a byte costs one look-up: a listing checks up to 512 IDs.
constexpr std::array<uint8_t, 256> kCrcTable = [] {
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        auto crc = static_cast<uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>((crc & 1) != 0 ? (crc >> 1) ^ 0x8C : crc >> 1);
        table[static_cast<size_t>(value)] = crc;
    }
    return table;
}();

}  // namespace

uint8_t onewireCrc8(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes)
        crc = kCrcTable[static_cast<uint8_t>(crc ^ byte)];
    return crc;
}

bool romIdCrcOk(std::span<const uint8_t, 8> id) { return onewireCrc8(id.first<7>()) == id[7]; }

}  // namespace rxq
