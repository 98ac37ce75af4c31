// Value records decoded with the devices' own relations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/unit.h"

namespace {

// The humidity sensor's relation read backwards from the module's VAD - 112 and VDD - 336 counts.
double sensorHumidity(const sim::ValueRecord& r, double celsius)
{
    // The module sends both voltages as single bytes with a fixed offset taken off, so the offsets
    // go back on before dividing. With r[2] = 100 and r[3] = 164 the ratio is 212 / 500 = 0.424,
    // which at 25 C comes to about 42.6 %RH.
    const double ratio = (r[2] + 112.0) / (r[3] + 336.0);
    return (ratio - 0.16) / 0.0062 / (1.0546 - 0.00216 * celsius);
}
// Eleven bits of magnitude in sixteenths of a degree, with bit 3 of the high byte as the sign, so
// this is not two's complement. 0xC7 and 0x08 are 199 * 0.0625 = 12.4375, read as -12.4375. The
// top four bits of hi are ignored.
double signMagnitude(uint8_t lo, uint8_t hi) { return ((hi & 7) * 256 + lo) * 0.0625 * ((hi & 8) ? -1 : 1); }

sim::Unit sensor(uint8_t family)
{
    sim::Unit u;
    u.id = sim::makeRomId(family, 1);
    return u;
}

sim::Unit itu(uint8_t kind)
{
    sim::Unit u;
    u.kind = sim::UnitKind::Itu;
    u.id = sim::ituId(kind, 0x51, 0);
    return u;
}

TEST(Units, Ds2438HumidityAndVoltageForms)
{
    struct Case {
        double rh, celsius, supply;
    } cases[] = {{15, 25, 5.0}, {42.4, 25, 5.0}, {77, 25, 5.0}, {50, -10, 5.0}, {50, 60, 5.0}, {30, 20, 4.5}, {60, 5, 5.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rh << " %RH at " << c.celsius << " C, " << c.supply << " V");
        sim::Unit u = sensor(0x26);
        u.humidity = sim::ValueSource::constant(c.rh);
        u.temperature = sim::ValueSource::constant(c.celsius);
        u.supply = c.supply;
        const auto r = sim::valueRecord(u, 0, sim::Ds2438Form::Humidity);
        // lround is needed because a product such as 5.6 * 100 need not be exactly 560 in floating
        // point.
        EXPECT_EQ(r[3] + 336, std::lround(c.supply * 100));  // VDD in 10 mV
        EXPECT_NEAR(sensorHumidity(r, c.celsius), c.rh, 0.5);  // one VAD count is about 0.3 %RH
        // Low byte first, in 1/256 degree. The cast to int16_t brings back the sign: -10 C is
        // 0xF600, which would otherwise read as 246.
        EXPECT_EQ(static_cast<int16_t>(r[1] << 8 | r[0]) / 256.0, std::round(c.celsius * 32) / 32);
    }
    // Outside the module's VAD window of 1.12..3.66 V the byte stays at its end, never at 0xFF.
    sim::Unit dry = sensor(0x26);
    // At 0 %RH the ratio is 0.16, so a 5 V supply gives 0.80 V, below the window.
    dry.humidity = sim::ValueSource::constant(0);
    EXPECT_EQ(sim::valueRecord(dry, 0, sim::Ds2438Form::Humidity)[2], 0);
    // Cold raises the ratio: 100 %RH at -20 C gives about 0.84, or 4.2 V at 5 V, above the window.
    // The top end is 366 - 112 = 254.
    dry.humidity = sim::ValueSource::constant(100);
    dry.temperature = sim::ValueSource::constant(-20);
    EXPECT_EQ(sim::valueRecord(dry, 0, sim::Ds2438Form::Humidity)[2], 254);

    sim::Unit u = sensor(0x1E);
    u.voltage = 3.25;
    const auto r = sim::valueRecord(u, 0, sim::Ds2438Form::Voltage);
    EXPECT_EQ(r[3] * 256 + r[2], 325);
}

TEST(Units, ItuRecordsByKind)
{
    sim::Unit th = itu(1);
    th.temperature = sim::ValueSource::constant(-12.25);
    th.humidity = sim::ValueSource::constant(48.5);
    th.id[2] = 0x12;  // offset -0.2 degrees
    auto r = sim::valueRecord(th, 0, sim::Ds2438Form::Humidity);
    EXPECT_EQ(r[1] * 0.5, 48.5);
    // -12.25 and the offset make -12.45, which lies between two steps of 0.0625. The tolerance
    // accepts -12.4375 but not -12.5.
    EXPECT_NEAR(signMagnitude(r[2], r[3]), -12.45, 0.04);

    sim::Unit hot = itu(2);
    hot.temperature = sim::ValueSource::constant(450.25);
    r = sim::valueRecord(hot, 0, sim::Ds2438Form::Humidity);
    // Quarter degrees without a sign bit: 450.25 is 1801, or 0x0709, beyond the 127.9 that
    // signMagnitude can express.
    EXPECT_EQ((r[2] * 256 + r[1]) * 0.25, 450.25);
    hot.failed = true;
    EXPECT_EQ(sim::valueRecord(hot, 0, sim::Ds2438Form::Humidity)[2], 0x80);

    sim::Unit eight = itu(3);
    eight.input = 5;
    eight.temperature = sim::ValueSource::constant(55.5);
    r = sim::valueRecord(eight, 0, sim::Ds2438Form::Humidity);
    EXPECT_EQ(r[2] >> 5, 5);
    // The input number shares this byte with the temperature's sign and top bits, so it is masked
    // off first. 55.5 is 888 sixteenths, 0x378, leaving 3 in the low nibble.
    EXPECT_EQ(signMagnitude(r[1], r[2] & 0x0F), 55.5);

    sim::Unit analog = itu(11);
    analog.voltage = 2.5;
    analog.input = 2;
    r = sim::valueRecord(analog, 0, sim::Ds2438Form::Humidity);
    EXPECT_EQ(r[2] >> 5, 2);
    // Ten bits span 5 V, so 2.5 V falls between counts 511 and 512, and either one passes.
    EXPECT_NEAR(((r[2] & 3) * 256 + r[1]) * 5.0 / 1023, 2.5, 0.005);
    analog.failed = true;
    r = sim::valueRecord(analog, 0, sim::Ds2438Form::Humidity);
    EXPECT_TRUE((r[2] & 0x10) && r[1] == 0xFF);

    sim::Unit mixed = itu(6);
    mixed.inputs = 0x05;
    mixed.outputs = 0x0A;
    EXPECT_EQ(sim::valueRecord(mixed, 0, sim::Ds2438Form::Humidity), (sim::ValueRecord{0x00, 0x05, 0x0A, 0x00}));
}

TEST(Units, UnpluggedOrFailedSensorsReadAllOnes)
{
    for (uint8_t family : {0x10, 0x22, 0x28, 0x42, 0x1E, 0x26}) {
        sim::Unit u = sensor(family);
        u.present = false;
        EXPECT_EQ(sim::valueRecord(u, 0, sim::Ds2438Form::Humidity), (sim::ValueRecord{0xFF, 0xFF, 0xFF, 0xFF}));
        u.present = true;
        // The same unit plugged in must read differently, which shows that the all-ones record
        // came from the present flag and not from the family.
        EXPECT_NE(sim::valueRecord(u, 0, sim::Ds2438Form::Humidity), (sim::ValueRecord{0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

}  // namespace
