/*
 * Checks the simulator's ROM IDs and value encoders against facts that do not come from the
 * simulator. Encoders are tested on exact bytes first and then on a round trip through the small
 * decoders written here, where a result may be off by half a step of the format. A mistake shared
 * by an encoder and its decoder would still show in the exact bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/onewire.h"

namespace {

// Decoders written from the byte layouts the application reads, independent of the encoders.
double t12(uint8_t lo, uint8_t hi) { return static_cast<int16_t>(hi << 8 | lo) / 16.0; }
// The low three bits are unused. The shift has to keep the sign: 0xFF00 is -256, then -32, then
// -1.0.
double t13(uint8_t lo, uint8_t hi) { return (static_cast<int16_t>(hi << 8 | lo) >> 3) / 32.0; }
double ds18s20(const sim::ValueRecord& r)
{
    // Drops the half-degree bit, since the counts carry the fraction: 0x32, 0x0C, 0x10 gives 25 -
    // 0.25 + 4/16 = 25.0.
    const int halves = r[1] == 0xFF ? (r[0] & 0xFE) - 256 : (r[0] & 0xFE);
    const int tempRead = halves / 2;
    return tempRead - 0.25 + (r[3] - r[2]) / static_cast<double>(r[3]);
}
double signMagnitude(uint8_t lo, uint8_t hi) { return ((hi & 7) * 256 + lo) * 0.0625 * ((hi & 8) ? -1 : 1); }

TEST(OneWire, Crc8OfTheReferenceRom)
{
    const uint8_t rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(sim::crc8(rom), 0xA2);
}

TEST(OneWire, GeneratedIdsCarryFamilyAndValidCrc)
{
    for (uint8_t family : {0x10, 0x22, 0x28, 0x42, 0x1E, 0x26}) {
        for (uint64_t serial : {1ULL, 0xA50001020311ULL, 0xFFFFFFFFFFFFULL}) {
            const sim::RomId id = sim::makeRomId(family, serial);
            EXPECT_EQ(id[0], family);
            EXPECT_TRUE(sim::romIdValid(id));
            sim::RomId broken = id;
            broken[3] ^= 0x01;
            EXPECT_FALSE(sim::romIdValid(broken));
        }
    }
}

TEST(OneWire, DeviceEncodingsOfKnownReadings)
{
    EXPECT_EQ(sim::encodeTemp12(85.0), (std::array<uint8_t, 2>{0x50, 0x05}));
    EXPECT_EQ(sim::encodeTemp12(-10.125), (std::array<uint8_t, 2>{0x5E, 0xFF}));
    EXPECT_EQ(sim::encodeDs18s20(25.0), (sim::ValueRecord{0x32, 0x00, 0x0C, 0x10}));
    EXPECT_EQ(sim::encodeTemp13(-1.0), (std::array<uint8_t, 2>{0x00, 0xFF}));
    EXPECT_EQ(sim::encodeSignMagnitude(-2.5), (std::array<uint8_t, 2>{0x28, 0x08}));
}

TEST(OneWire, EncodingsDecodeBackWithinResolution)
{
    for (double t : {-55.0, -25.5, -10.125, -0.2, 0.0, 0.3, 19.75, 25.8, 85.0, 124.9}) {
        SCOPED_TRACE(t);
        const auto a = sim::encodeTemp12(t);
        EXPECT_NEAR(t12(a[0], a[1]), t, 1.0 / 32);
        const auto b = sim::encodeTemp13(t);
        EXPECT_NEAR(t13(b[0], b[1]), t, 1.0 / 64);
        EXPECT_NEAR(ds18s20(sim::encodeDs18s20(t)), t, 1.0 / 32);
        const auto c = sim::encodeSignMagnitude(t);
        EXPECT_NEAR(signMagnitude(c[0], c[1]), t, 1.0 / 32);
    }
}

}  // namespace
