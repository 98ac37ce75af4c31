/*
 * Turns serial numbers and temperatures into the bytes 1-Wire devices report. The functions keep
 * no state, and the temperature encoders limit a reading to its field before packing it, so
 * extremes saturate instead of wrapping. makeRomId and romIdValid share crc8.
 */
#include "core/onewire.h"

#include <algorithm>
#include <cmath>

namespace sim {

uint8_t crc8(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes) {
        // Takes the low bit first, which is why the mask is the bit-reversed polynomial.
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

RomId makeRomId(uint8_t family, uint64_t serial)
{
    RomId id{};
    id[0] = family;
    // Only the low 48 bits of the serial fit; higher ones are dropped.
    for (int i = 0; i < 6; ++i)
        id[1 + i] = static_cast<uint8_t>(serial >> (8 * i));
    id[7] = crc8(std::span<const uint8_t>(id.data(), 7));
    return id;
}

bool romIdValid(const RomId& id) { return crc8(std::span<const uint8_t>(id.data(), 7)) == id[7]; }

namespace {

int16_t clampedRaw(double value, double lo, double hi)
{
    return static_cast<int16_t>(std::lround(std::clamp(value, lo, hi)));
}

}  // namespace

std::array<uint8_t, 2> encodeTemp12(double celsius)
{
    const int16_t raw = clampedRaw(celsius * 16.0, -55.0 * 16, 125.0 * 16);
    const auto bits = static_cast<uint16_t>(raw);
    return {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
}

std::array<uint8_t, 2> encodeTemp13(double celsius)
{
    const int16_t raw = clampedRaw(celsius * 32.0, -55.0 * 32, 125.0 * 32);
    // The shift is done unsigned so that negative readings keep their bit pattern: 25.0 is 800,
    // shifted to 0x1900, sent as 00 19.
    const auto bits = static_cast<uint16_t>(static_cast<uint16_t>(raw) << 3);
    return {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
}

ValueRecord encodeDs18s20(double celsius)
{
    const double t = std::clamp(celsius, -55.0, 125.0);
    const int half = static_cast<int>(std::lround(t * 2.0));
    // TEMP_READ is the half-degree reading with its low bit dropped (floor of the division by 2).
    const int tempRead = static_cast<int>(std::floor(half / 2.0));
    // For 25.1 the half-degree value is 50, tempRead 25 and remain 16 - 6 = 10.
    const int remain = std::clamp(16 - static_cast<int>(std::lround((t - tempRead + 0.25) * 16.0)), 0, 16);
    return {static_cast<uint8_t>(half & 0xFF), static_cast<uint8_t>(half < 0 ? 0xFF : 0x00),
            static_cast<uint8_t>(remain), 0x10};
}

std::array<uint8_t, 2> encodeSignMagnitude(double celsius)
{
    const long magnitude = std::min(std::lround(std::fabs(celsius) * 16.0), 0x7FFL);
    uint8_t hi = static_cast<uint8_t>((magnitude >> 8) & 7);
    // A reading that rounds to zero gets no sign bit.
    if (celsius < 0 && magnitude != 0)
        hi |= 0x08;
    return {static_cast<uint8_t>(magnitude & 0xFF), hi};
}

}  // namespace sim
