// The humidity the program reads from a DS2438 unit of a 5884, against the humidity the simulated
// sensor was given. The simulator builds the bytes from the sensing element's own relation (output
// against supply, temperature compensation) and the DS2438's registers, not from the program's
// formula, so this compares the program with the device. The sensor's typical accuracy is ±3.5 %RH.
#include <gtest/gtest.h>

#include <cmath>

#include "core/scenario.h"
#include "modules/search.h"
#include "sensordata/id_listings.h"
#include "sensordata/value_readers.h"
#include "support/sim_far_end.h"
#include "support/sim_serial_link.h"

namespace rxq {
namespace {

constexpr double kSensorTolerance = 3.5;

struct HumidityRig : support::SimSerialLink {
    HumidityRig()
        : SimSerialLink(std::make_unique<support::SimulatedBus>(sim::parseScenario(
              R"({"modules": [{"address": "0xAB", "model": 5884, "channels": [{"units": [{"family": "0x26"}]}]}]})",
              "humidity")))
    {
        table.slots[0].address = 0xAB;
        table.moduleCount = 1;
        ready = opened && readModuleParams(link, table, 0) == 0 && listChannelIds(cx, 0) == 0;
    }
    // The program's reading of the unit after the simulated sensor is set to rh at celsius.
    std::optional<double> read(double rh, double celsius, double supply)
    {
        sim->bus().setHumidity({0xAB, 0, 0}, rh);
        sim->bus().setTemperature({0xAB, 0, 0}, celsius);
        sim->bus().unit({0xAB, 0, 0})->supply = supply;
        ValueListing values;
        if (readSensorValues(cx, 0, nullptr, nullptr, &values) != 0 || values.units.size() != 1)
            return std::nullopt;
        EXPECT_NEAR(*values.units[0].reading.temperature, celsius, 0.04);
        return values.units[0].reading.humidity;
    }

    ModuleTable table;
    SensorTables units;
    SensorDataContext cx{link, table, units, nullptr};
    bool ready = false;
};

TEST(Ds2438HumidityAgainstTheSensor, ProgramReadingAgainstTheGivenHumidity)
{
    HumidityRig rig;
    ASSERT_TRUE(rig.ready);
    // `agrees`: the program's formula reads within the sensor's accuracy. Where it does not, the
    // row records how far it departs (the formula takes neither the sensor's offset and slope nor
    // its temperature compensation); a mended formula turns those rows to agreeing ones.
    struct Case {
        double rh, celsius, supply;
        bool agrees;
    } cases[] = {
        {50, 25, 5.0, true},   {45, 25, 5.0, true},   {60, 25, 5.0, true},   {50, 10, 5.0, true},
        {60, 40, 5.0, true},   {70, 40, 5.0, true},   {50, 25, 4.5, true},   {55, 25, 5.6, true},
        {20, 25, 5.0, false},  {30, 25, 5.0, false},  {80, 25, 5.0, false},  {90, 25, 5.0, false},
        {70, 10, 5.0, false},  {40, 50, 5.0, false},  {30, 0, 5.0, false},   {80, 0, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rh << " %RH at " << c.celsius << " C, supply " << c.supply << " V");
        const auto read = rig.read(c.rh, c.celsius, c.supply);
        ASSERT_TRUE(read);
        if (c.agrees)
            EXPECT_LE(std::fabs(*read - c.rh), kSensorTolerance) << "read " << *read;
        else
            EXPECT_GT(std::fabs(*read - c.rh), kSensorTolerance) << "read " << *read;
    }
}

}  // namespace
}  // namespace rxq
