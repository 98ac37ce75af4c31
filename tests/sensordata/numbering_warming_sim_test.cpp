// An automatic numbering run on the simulated bus while the simulator warms three sensors one
// after the other, then the download, the module's reset and its new numbers.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "link/exchange.h"
#include "numbering_sim_rig.h"
#include "sensordata/auto_sort.h"
#include "sensordata/number_download.h"
#include "sensordata/numbering.h"

namespace rxq {
namespace {

using numbering_test::SimRig;

// The DS18B20 readings of a channel with #AAn, as a value pass reads them (nullopt: failed).
std::vector<std::optional<float>> readTemperatures(SimRig& rig, int channel, int count)
{
    resetReceive(rig.link);
    const CommandFrame frame = channelFrame('#', rig.module().address, channel);
    const int got = exchangeCommand(rig.link, frame.length, frame.data(),
                                    commandInfo(Command::Values).reply.of(rig.state.replyOffset, count));
    std::vector<std::optional<float>> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(rig.state.replyOffset + 5 + 4 * i);
        if (got < static_cast<int>(at + 2))
            continue;
        const uint8_t b0 = rig.state.rxBuffer[at];
        const uint8_t b1 = rig.state.rxBuffer[at + 1];
        if (b0 != 0xFF || b1 != 0xFF)
            values[static_cast<size_t>(i)] = static_cast<float>(static_cast<int16_t>(b0 | (b1 << 8))) / 16.0f;
    }
    return values;
}

TEST(AutoNumberingOnSimulatedBus, WarmedSensorsAreNumberedInOrderDownloadedAndTakenAtReset)
{
    SimRig rig("warming", 0x05);
    ASSERT_TRUE(rig.opened && rig.read);
    ModuleRecord& module = rig.module();
    EXPECT_NE(module.warningChannels & 1, 0);  // all three carry number 9
    SensorTables& t = *rig.units;
    for (int i = 0; i < 3; ++i)
        t.loadedNumbers[static_cast<size_t>(i)] = t.editedNumbers[static_cast<size_t>(i)] = module.sensorNumbers[0][static_cast<size_t>(i)];
    t.autoSort.autoSortEnabled = true;
    t.autoSort.sortEnd = 2;
    ASSERT_TRUE(autoSortApplies(module, t));

    startSortRefresh(t);
    std::vector<int> order;
    bool stopped = false;
    for (int pass = 0; pass < 40 && !stopped; ++pass) {
        const auto values = readTemperatures(rig, 0, 3);
        int top = 0;
        for (int i = 0; i < 3; ++i) {
            const AutoSortOutcome o = autoSortStep(t, i, values[static_cast<size_t>(i)], top);
            top = o.topLine;
            if (o.number)
                order.push_back(i);
            stopped = stopped || o.stopRefresh;
        }
        rig.clock.sleepMs(1500);
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    EXPECT_LT(rig.clock.nowMs(), 30000 + 2 * 1500 + 1000);  // stopped by itself within a pass of the last crossing

    t.downloadUnchanged = false;
    const DownloadReport report = sendNumberCodes(rig.link, module, 0, numberCodes(t, 3, false));
    ASSERT_EQ(report.result(), 0);
    ASSERT_TRUE(rig.resetAndReread());
    EXPECT_EQ(module.sensorNumbers[0][0], 1);
    EXPECT_EQ(module.sensorNumbers[0][1], 2);
    EXPECT_EQ(module.sensorNumbers[0][2], 0);
    EXPECT_EQ(module.warningChannels & 1, 0);
}

}  // namespace
}  // namespace rxq
