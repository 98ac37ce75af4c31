/*
 * Computes the ROM ID checksum bit by bit, lowest bit first, and compares it with the ID's last
 * byte.
 */
#include "sensordata/onewire_crc.h"

namespace rxq {

uint8_t onewireCrc8(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc = static_cast<uint8_t>(crc >> 1);
            // 0x8C is the polynomial's 0x31 with its bits reversed, matching the right shift.
            if (mix)
                crc ^= 0x8C;
            byte = static_cast<uint8_t>(byte >> 1);
        }
    }
    return crc;
}

bool romIdCrcOk(std::span<const uint8_t, 8> id) { return onewireCrc8(id.first<7>()) == id[7]; }

}  // namespace rxq
