// The search against the simulated bus behind the fake line, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scenario.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "support/sim_far_end.h"
#include "support/sim_serial_link.h"

namespace rxq {
namespace {

// Runs the address search over a simulated bus and checks the module table it leaves. Each test
// builds a bus from the demo scenario or from inline JSON, hands it to a link and makes sure the
// link opened before searching. The search fills the table held beside the link, so the records
// can still be examined after the call, while the returned addresses show what was found and in
// which order. Beyond a full bus, the tests cover the ends of the address range, an early stop, a
// module that falls silent and counts equal to the carriage return byte.
struct SimLink : support::SimSerialLink {
    explicit SimLink(std::unique_ptr<support::SimulatedBus> simulated) : SimSerialLink(std::move(simulated)) {}

    // The progress callback returns false at the address to stop after, which ends the search. The
    // default of -1 equals no bus address, so the search then runs to its end.
    std::vector<uint8_t> search(int stopAfterAddress = -1)
    {
        SearchEngine engine(link, table);
        runSearch(engine, clock, [&](const SearchProgress& p) { return p.address != stopAfterAddress; });
        std::vector<uint8_t> found;
        // Slots are read in table order without sorting, so a comparison with the result also
        // checks the order of discovery.
        for (int i = 0; i < table.moduleCount; ++i)
            found.push_back(table.slots[static_cast<size_t>(i)].address);
        return found;
    }

    ModuleTable table;
};

std::unique_ptr<support::SimulatedBus> busOf(const std::string& json)
{
    return std::make_unique<support::SimulatedBus>(sim::parseScenario(json, "inline"));
}

TEST(SearchOnSimulatedBus, DemoBusIsFoundExactlyInAddressOrder)
{
    SimLink s(support::simulatedBus("demo"));
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.search(), (std::vector<uint8_t>{0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xF0}));
    EXPECT_TRUE(s.table.modulesReady);

    // Listed in the order of the addresses above: index 7 is address 0x78, model 6243. The slot
    // numbers used below depend on this order.
    const std::vector<int> models{5586, 5584, 5585, 5784, 5786, 6183, 6184, 6243, 6245, 6281, 5884, 5886, 5583};
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(s.table.slots[i].modelCode, models[i]) << i;

    const ModuleRecord& sensorBus = s.table.slots[0];
    EXPECT_EQ(sensorBus.typeCode, 0x80);
    EXPECT_EQ(sensorBus.channelSensorCount[0], 4);
    // Channel 0 accounts for 4 of the 10, so the total must take in the other channels too.
    EXPECT_EQ(sensorBus.sensorTotal, 10);
    EXPECT_STREQ(sensorBus.firmwareVersion.data(), "V2.10");
    EXPECT_TRUE(sensorBus.numbersLoaded);
    EXPECT_EQ(s.table.slots[1].sensorNumbers[0][1], 5);  // the numbered sensor of 0x12
    EXPECT_EQ(s.table.slots[3].workMode, kWorkModeStorage);
    EXPECT_EQ(s.table.slots[6].ituTotal, 3);
    EXPECT_FALSE(s.table.slots[7].numbersLoaded);  // 6243: read, then not counted as loaded
    // Each storage module keeps its own alarm values.
    EXPECT_EQ(s.table.slots[4].alarms.highTempLimit, 35);
    EXPECT_EQ(s.table.slots[4].alarms.lowTempLimit, 2);
    EXPECT_EQ(s.table.slots[4].alarms.highHumLimit, 85);
}

TEST(SearchOnSimulatedBus, FirstAndLastAddressAreProbed)
{
    // The higher address is listed first, so the ascending result comes from the probing order and
    // not from the scenario's.
    SimLink s(busOf(R"({"baud": 9600, "modules": [
        {"address": "0xFF", "model": 5884, "channels": []},
        {"address": "0x00", "model": 5583, "type": "0x81", "channels": [{"units": [{"family": "0x28", "temperature": 20}]}]}
    ]})"));
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.search(), (std::vector<uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(s.table.slots[0].channelSensorCount[0], 1);
    EXPECT_EQ(s.table.slots[1].modelCode, 5884);
}

TEST(SearchOnSimulatedBus, StopAfterFortyAddresses)
{
    SimLink s(support::simulatedBus("demo"));
    ASSERT_TRUE(s.opened);
    // Addresses 0 to 39 make forty. 0x23 is 35 and is still reached; the next module, 0x34, is 52
    // and is not.
    EXPECT_EQ(s.search(39), (std::vector<uint8_t>{0x01, 0x12, 0x23}));
    // The offset skips the three characters before the model digits in the name.
    EXPECT_STREQ(s.table.slots[2].moduleName.data() + 3, "5585");
    EXPECT_FALSE(s.state.searchActive);
}

TEST(SearchOnSimulatedBus, ModuleFallingSilentMidReadStopsItsSequence)
{
    // Three replies are enough for the model and type, but the silence begins before the firmware
    // version is read.
    SimLink s(busOf(R"({"baud": 9600, "modules": [
        {"address": "0x03", "model": 5586, "type": "0x80", "faults": {"silentAfter": 3},
         "channels": [{"units": [{"family": "0x28", "temperature": 23.0}]}]},
        {"address": "0x04", "model": 5586, "type": "0x80",
         "channels": [{"units": [{"family": "0x28", "temperature": 23.0}]}]}
    ]})"));
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.search(), (std::vector<uint8_t>{0x03, 0x04}));
    const ModuleRecord& failing = s.table.slots[0];
    EXPECT_EQ(failing.typeCode, 0x80);
    EXPECT_EQ(failing.modelCode, 5586);
    EXPECT_EQ(failing.firmwareVersion[0], 0);  // not read
    EXPECT_EQ(failing.faultCode, kNoFault);
    EXPECT_EQ(s.table.slots[1].channelSensorCount[0], 1);  // the next module is read all the same
}

// A 6184 whose channel 7 holds 13 IO units and whose channel 0 holds 13 sensors: both counts
// are the byte 0x0D, and the last one stands just before the CR. Under the end rule the search
// reads them whole and the work mode after them as the module gave it.
TEST(SearchOnSimulatedBus, IoUnitCountsOfThirteenUnderTheEndRule)
{
    std::string sensors, ioUnits;
    // The comma goes before every element but the first, as JSON allows none after the last.
    for (int i = 0; i < 13; ++i) {
        sensors += std::string(i ? "," : "") + R"({"family": "0x28"})";
        ioUnits += std::string(i ? "," : "") + R"({"inputs": 0, "outputs": 1})";
    }
    std::string channels = R"({"units": [)" + sensors + "]}";
    // Empty channels 1 to 6 hold the places between, so that the IO units land on index 7.
    for (int ch = 1; ch < 7; ++ch)
        channels += R"(, {"units": []})";
    channels += R"(, {"units": [], "ioUnits": [)" + ioUnits + "]}";
    SimLink s(busOf(R"({"seed": 1, "modules": [{"address": "0x33", "model": 6184, "workMode": "search", "channels": [)" +
                    channels + "]}]}"));
    ASSERT_TRUE(s.opened);
    // Set before the search starts, so that every reply of the parameter read is received under
    // the rule.
    s.link.state.replyEndRule = true;
    EXPECT_EQ(s.search(), (std::vector<uint8_t>{0x33}));
    const ModuleRecord& m = s.table.slots[0];
    EXPECT_EQ(m.channelSensorCount[0], 13);
    EXPECT_EQ(m.channelItuCount[7], 13);
    EXPECT_EQ(m.ituTotal, 13);
    EXPECT_EQ(m.workMode, kWorkModeSearch);
    EXPECT_TRUE(m.numbersLoaded);
}

}  // namespace
}  // namespace rxq
