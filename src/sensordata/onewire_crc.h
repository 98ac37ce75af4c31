#pragma once
// The CRC8 that closes every 1-Wire ROM ID (polynomial x^8 + x^5 + x^4 + 1, bits in the wire's
// order): the only check a listed sensor ID carries, since the frames have none.
#include <cstdint>
#include <span>

namespace rxq {

uint8_t onewireCrc8(std::span<const uint8_t> bytes);
// Byte 7 of the ID is the CRC of bytes 0..6.
bool romIdCrcOk(std::span<const uint8_t, 8> id);

}  // namespace rxq
