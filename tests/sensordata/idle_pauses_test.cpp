// The pauses between exchanges that nothing on the bus asks for: the window takes them as
// prescribed, rxqctl under the end rule skips them, and the traffic log says which and why.
#include <gtest/gtest.h>

#include "modules/search.h"
#include "sensordata/value_readers.h"
#include "support/memory_traffic_log.h"
#include "support/sim_serial_link.h"

namespace rxq {
namespace {

struct PauseRig : support::SimSerialLink {
    explicit PauseRig(bool skip)
    {
        link.traffic = &log.log;
        state.skipIdlePauses = skip;
        table.slots[0].address = 0x01;
        table.moduleCount = 1;
        ready = opened && readModuleParams(link, table, 0) == 0;
    }
    std::vector<std::vector<std::string>> waits()
    {
        std::vector<std::vector<std::string>> out;
        for (auto& fields : log.lines())
            if (fields.size() == 7 && fields[1] == "wait")
                out.push_back(fields);
        return out;
    }

    support::MemoryLog log;
    ModuleTable table;
    SensorTables units;
    SensorDataContext cx{link, table, units, nullptr};
    bool ready = false;
};

TEST(IdlePauses, TakenAsPrescribedOrSkippedAndLoggedEitherWay)
{
    struct Case {
        bool skip;
        int64_t frameAfterMs;  // from the call to the #AAn frame leaving
        const char* elapsed;
        const char* why;
    };
    for (const Case& c : {Case{false, 10, "10", "pause before a value read"},
                          Case{true, 0, "0", "pause before a value read: skipped, nothing on the bus waits for it"}}) {
        PauseRig rig(c.skip);
        ASSERT_TRUE(rig.ready);
        // The numbering reads of the parameter read pause after each channel read, three channels.
        const auto numbering = rig.waits();
        ASSERT_EQ(numbering.size(), 3u) << c.skip;
        EXPECT_EQ(numbering[0][4], c.skip ? "0" : "10");
        EXPECT_EQ(numbering[0][6].rfind("pause after a numbering read", 0), 0u);

        const size_t writes = rig.line.writes().size();
        const int64_t start = rig.clock.nowMs();
        ValueListing values;
        ASSERT_EQ(readSensorValues(rig.cx, 0, nullptr, nullptr, &values), 0);
        EXPECT_EQ(values.units.size(), 4u);
        ASSERT_EQ(rig.line.writes().size(), writes + 1);
        EXPECT_EQ(rig.line.writes().back().atMs - start, c.frameAfterMs) << c.skip;
        const auto waits = rig.waits();
        ASSERT_EQ(waits.size(), 4u);
        EXPECT_EQ(waits.back()[4], c.elapsed);
        EXPECT_EQ(waits.back()[5], "");
        EXPECT_EQ(waits.back()[6], c.why);
    }
}

}  // namespace
}  // namespace rxq
