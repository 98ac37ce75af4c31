// Dialog 111 played by a scripted operator against the simulated demo bus behind the fake line, on
// the virtual clock: one case per module group.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/scenario.h"
#include "link/serial_port.h"
#include "modules/format_text.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "resources/data_display_dialog_111.h"
#include "sensordata/data_display_dialog.h"
#include "sensordata/id_listings.h"
#include "sensordata/numbering_buttons.h"
#include "sensordata/value_readers.h"
#include "support/sim_far_end.h"
#include "support/sim_serial_link.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::testing::ScriptedDialog;

// Puts the real dialog, search and link code on top of a simulated bus. Construction runs a module
// search that fills the table. A test then selects a module, queues its script on desktop and
// calls run(), which plays it. Settings changed in units or hooks count only if they are set
// before run().
struct DisplayRig : support::SimSerialLink {
    // Without an argument the rig searches the demo bus. A test with a bus of its own hands over
    // the ownership, and the base class receives it before the members below are built.
    explicit DisplayRig(std::unique_ptr<support::SimulatedBus> simulated = support::simulatedBus("demo"))
        : SimSerialLink(std::move(simulated))
    {
        // EXPECT rather than ASSERT: an ASSERT macro returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(opened);
        SearchEngine engine(link, table);
        runSearch(engine, clock, [](const SearchProgress&) { return true; });
    }

    // Makes the module at this bus address the current one, so tests name modules by address and
    // do not depend on the slot order the search produced.
    void select(uint8_t address)
    {
        for (int i = 0; i < table.moduleCount; ++i)
            if (table.slots[static_cast<size_t>(i)].address == address)
                table.currentModule = i;
        // An address the search did not find leaves currentModule as it was, and this check
        // reports it. ASSERT leaves only this function, which is why it returns void.
        ASSERT_EQ(table.current().address, address);
        // Drops the frames of the search and of earlier selections, so that framesHeard() counts
        // from this point on.
        sim->bus().log().clear();
    }

    // Runs the dialog until it closes and returns its result. The script has to be queued
    // beforehand, because the call comes back only when the dialog has ended.
    int run()
    {
        const int result = runDataDisplayDialog(cx, hooks);
        // Without this a dialog that closed early would leave script steps, and the expectations
        // inside them, unplayed and unnoticed.
        desktop.requireScriptDone();
        // A depth of zero shows that each wait cursor set during the run was also taken back.
        EXPECT_EQ(desktop.waitCursorDepth(), 0);
        return result;
    }

    // Counts the frames the bus heard that begin with lead. The lead is the command sign, two hex
    // digits of address and the channel: "#010" is a value read of module 01, channel 0, and
    // "&013" an ID read of channel 3.
    size_t framesHeard(const std::string& lead) const
    {
        const auto frames = sim->bus().log().heardFrames();
        // rfind with position 0 matches only at the start of the frame, so the same characters
        // further on do not count.
        return static_cast<size_t>(std::count_if(frames.begin(), frames.end(),
                                                 [&](const std::string& f) { return f.rfind(lead, 0) == 0; }));
    }

    // Gives the dialog as it stood last, so ids() and values() can still be compared after run()
    // has returned.
    const ScriptedDialog& dialog() const { return desktop.lastDialog(res::kDataDisplayDialog); }
    std::vector<std::string> ids() const { return dialog().lines(res::kDataIdList); }
    std::vector<std::string> values() const { return dialog().lines(res::kDataValueList); }

    ModuleTable table;
    SensorTables units;
    // Shares the rig's virtual clock: a waitMs in a script moves the same time that the refresh
    // timer runs on.
    ui::testing::ScriptedDesktop desktop{clock};
    // Works on the rig's own table and units, so a test can change them after construction and
    // read back what the dialog stored.
    SensorDataContext cx{link, table, units, &desktop};
    DataDisplayHooks hooks;
};

bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// Follows one sensor module through opening, a channel change and a minute of refreshing. What the
// lists held at opening is kept in locals and compared after the run.
TEST(DataDisplaySensorModule, OpensOnFirstChannelSwitchesAndRefreshesInPlace)
{
    DisplayRig r;
    r.select(0x01);
    r.units.dataPeriodIndex = 0;  // fast module: 0.5 s stays
    std::vector<std::string> opened;
    int topAfter = -1;
    int idTopAfter = -1;
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([&](ScriptedDialog& d) {
            // Copied now because the refresh overwrites these lines; the copy is the reference for
            // the ramping sensor further down.
            opened = d.lines(res::kDataValueList);
            EXPECT_TRUE(d.isChecked(res::kDataChannel0));
            EXPECT_TRUE(d.isChecked(res::kDataPeriod0));
            EXPECT_TRUE(d.isEnabled(res::kDataPeriod0));
            EXPECT_EQ(d.focus(), res::kDataExit);
            EXPECT_EQ(d.text(res::kDataIndexEdit), "00");
            EXPECT_TRUE(d.isVisible(res::kDataChannelMark0 + 3));   // channelMask 0x0F
            EXPECT_FALSE(d.isVisible(res::kDataChannelMark0 + 4));
            EXPECT_FALSE(d.isVisible(res::kDataItuMark0));
            EXPECT_TRUE(d.isEnabled(res::kDataNumberSet));  // numbers loaded on a sensor module
        })
        .click(res::kDataChannel0 + 1)
        .inspect([&](ScriptedDialog& d) {
            // Channel 1 lists three sensors where channel 0 lists four, so the count also proves
            // that the list was replaced and not added to.
            EXPECT_EQ(d.lines(res::kDataIdList).size(), 3u);
            EXPECT_TRUE(startsWith(d.lines(res::kDataValueList)[2], "02->(+23.000℃)("));  // 0x26, humidity form
        })
        .click(res::kDataChannel0)
        .click(res::kDataRefreshStart)
        .inspect([&](ScriptedDialog& d) {
            // The period cannot be changed while a refresh runs. The other tests use this same
            // button to tell whether the refresh has ended.
            EXPECT_FALSE(d.isEnabled(res::kDataPeriod0 + 1));
            d.listSetTopIndex(res::kDataValueList, 2);
        })
        .waitMs(60000)
        .inspect([&](ScriptedDialog& d) {
            topAfter = d.listTopIndex(res::kDataValueList);
            idTopAfter = d.listTopIndex(res::kDataIdList);
            // Still four lines after a minute of passes: each pass rewrites the lines and appends
            // none.
            EXPECT_EQ(d.lines(res::kDataValueList).size(), 4u);
        })
        .click(res::kDataRefreshStop)
        .inspect([&](ScriptedDialog& d) { EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 1)); })
        .click(res::kDataExit);
    // The result is 1023 with the exit button here and also with the close box in the next test.
    EXPECT_EQ(r.run(), 1023);

    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "00->(--B20--)(+21.500)℃");
    EXPECT_EQ(opened[2], "02->+20.0(+19.75)℃");
    // Eleven characters cover the line number, the sensor number, the arrow and the family byte,
    // and leave the rest of the ID out of the comparison.
    EXPECT_EQ(r.ids()[0].substr(0, 11), "00(00)->28 ");
    EXPECT_EQ(topAfter, 2);
    EXPECT_EQ(idTopAfter, 2);
    // Refresh: every 0.5 s plus the pass itself; the ramping sensor moved meanwhile.
    const size_t reads = r.framesHeard("#010");
    // A period of 0.5 s gives at most 120 passes in 60 s, to which the few reads outside the
    // refresh are added. The time of the pass itself lowers the count; more than 40 means a cycle
    // under 1.5 s.
    EXPECT_GT(reads, 40u);
    EXPECT_LT(reads, 130u);
    EXPECT_NE(r.values()[3], opened[3]);
    EXPECT_TRUE(r.desktop.messages().empty());
}

// The module goes quiet in the middle of a refresh. The dialog has to report it, stop the timer
// and give the period buttons back.
TEST(DataDisplaySensorModule, SilentModuleStopsTheRefreshWithTheMessage)
{
    DisplayRig r;
    r.select(0x01);
    size_t readsAtStop = 0;
    r.desktop.onScreen(res::kDataDisplayDialog)
        .click(res::kDataRefreshStart)
        .waitMs(4000)
        .inspect([&](ScriptedDialog&) { r.sim->bus().setSilenced(0x01, true); })
        .waitMs(2000)
        .expectMessage("模块未应答或刷新周期太短,\r\n请重试一次或增大刷新周期!", "系统提示", ui::Icon::Warning)
        .inspect([&](ScriptedDialog& d) {
            // Taken right after the message. The 20 s that follow would let a surviving timer send
            // more reads, which the comparison after the run would show.
            readsAtStop = r.framesHeard("#010");
            EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 1));
            EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 2));
        })
        .waitMs(20000)
        .closeBox();
    EXPECT_EQ(r.run(), 1023);
    EXPECT_EQ(r.framesHeard("#010"), readsAtStop);  // no timer left behind
}

// Here the port itself disappears, not the module. The message differs from the one for silence:
// it names the port and asks for the link to be opened again.
TEST(DataDisplaySensorModule, LostLinkStopsTheRefreshAndSaysSo)
{
    DisplayRig r;
    r.select(0x01);
    r.desktop.onScreen(res::kDataDisplayDialog)
        .click(res::kDataRefreshStart)
        .waitMs(2000)
        .inspect([&](ScriptedDialog&) { r.line.vanish(); })
        .waitMs(2000)
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!", "系统提示", ui::Icon::Warning)
        .inspect([](ScriptedDialog& d) { EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 1)); })
        .waitMs(10000)
        .click(res::kDataExit);
    r.run();
}

// Channel 3 has its mark but no sensors. Both refresh buttons answer with a message there, and the
// lists show a single line saying so.
TEST(DataDisplaySensorModule, ChannelWithoutSensors)
{
    DisplayRig r;
    r.select(0x01);
    r.desktop.onScreen(res::kDataDisplayDialog)
        .click(res::kDataChannel0 + 3)
        .click(res::kDataRefreshStart)
        .expectMessage("此通道无传感器!", "系统提示")
        .click(res::kDataRefreshStop)
        .expectMessage("此通道无传感器!", "系统提示")
        .click(res::kDataChannelAll)
        .inspect([](ScriptedDialog& d) {
            // Numbering and its settings work on one channel, so they are switched off while all
            // channels are listed.
            EXPECT_FALSE(d.isEnabled(res::kDataNumberSet));
            EXPECT_FALSE(d.isEnabled(res::kDataSortSettings));
            // Channel 0 gives four lines, channel 1 three and channel 3 none, which leaves three
            // of the ten for channel 2.
            EXPECT_EQ(d.lines(res::kDataValueList).size(), 10u);
        })
        .click(res::kDataChannel0 + 3)
        .click(res::kDataExit);
    r.run();
    EXPECT_EQ(r.ids(), std::vector<std::string>{"无传感器!"});
    EXPECT_EQ(r.values(), std::vector<std::string>{"无传感器!"});
    // The counts cannot be negative, so a sum of zero means that neither IDs nor values were asked
    // for on the empty channel.
    EXPECT_EQ(r.framesHeard("&013") + r.framesHeard("#013"), 0u);
}

// Channel 1 of this module holds a combined temperature and humidity unit, which is listed by a
// label instead of an ID. Channel 4 shows as empty.
TEST(DataDisplayStorage5786, ThUnitsOnChannelsOneAndTwo)
{
    DisplayRig r;
    r.select(0x45);
    r.units.dataPeriodIndex = 0;
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& d) {
            EXPECT_FALSE(d.isEnabled(res::kDataPeriod0));  // a slow module
            EXPECT_TRUE(d.isChecked(res::kDataPeriod0 + 1));
        })
        .click(res::kDataChannel0 + 1)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kDataIdList), std::vector<std::string>{"RXQ4772-ITU温湿度模块"});
            EXPECT_EQ(d.lines(res::kDataValueList), std::vector<std::string>{"00->(+22.500℃-55.0%RH)"});
        })
        .click(res::kDataChannel0 + 4)
        .click(res::kDataExit);
    r.run();
    // The test asked for period 0. The dialog moved to 1 for the slow module and stored that
    // choice in the shared tables, not just in its buttons.
    EXPECT_EQ(r.units.dataPeriodIndex, 1);
    EXPECT_EQ(r.ids(), std::vector<std::string>{"无传感器!"});
    EXPECT_EQ(r.framesHeard("&454") + r.framesHeard("#454"), 0u);
}

// Whatever channel is clicked, this module is read on channel 3, and the count of two sensors is
// held under that channel.
TEST(DataDisplay6183, AlwaysChannelThreeWithTwoSensors)
{
    DisplayRig r;
    r.select(0x56);
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.lines(res::kDataValueList).size(), 2u); })
        .click(res::kDataChannel0)
        .click(res::kDataExit);
    r.run();
    EXPECT_EQ(r.table.current().channelSensorCount[3], 2);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(r.values(), (std::vector<std::string>{"00->(--B20--)(+23.375)℃", "01->(--B20--)(+24.125)℃"}));
    // One read at opening and one for the click on channel 0, which is answered by reading channel
    // 3 again.
    EXPECT_EQ(r.framesHeard("#563"), 2u);
    EXPECT_FALSE(r.dialog().isVisible(res::kDataChannelMark0));
}

// Double clicks on ID lines call one of two hooks depending on the unit. The hooks only count, so
// no second dialog opens.
TEST(DataDisplayItuModule, ListsValuesAndOpensTheOutputDialog)
{
    DisplayRig r;
    r.select(0x78);
    int outputs = 0;
    int settings = 0;
    r.hooks.openItuOutput = [&] { ++outputs; };
    r.hooks.openItuSettings = [&] { ++settings; };
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kDataIdList)[0], "00(01)->4772温湿度ITU---51-03 ");
            EXPECT_EQ(d.lines(res::kDataValueList)[2], "02->+450.25℃");
        })
        .doubleClickLine(res::kDataIdList, 0)  // a 6243 records no versions: nothing opens
        .click(res::kDataChannel0 + 1)
        .doubleClickLine(res::kDataIdList, 1)
        .inspect([&](ScriptedDialog& d) {
            EXPECT_EQ(r.units.ituOutputState[1], 0x0F);
            EXPECT_EQ(d.lines(res::kDataValueList), (std::vector<std::string>{
                "00->(8  I)1010--0101", "01->(8O)0000--1111", "02->(4  I)0101--1010(4O)", "03->CH2--+55.500℃",
                "04->C1- 2.502V/10.010mA"}));
        })
        .click(res::kDataChannel0 + 2)
        .click(res::kDataExit);
    r.run();
    // The failure forms: open thermocouple, failed inputs of kinds 3 and 11, a silent unit.
    EXPECT_EQ(r.values(), (std::vector<std::string>{"00->--热电偶开路!--", "01->CH5 --------", "02->CH3 --------",
                                                    "03->(----------)"}));
    EXPECT_EQ(settings, 0);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(r.units.selectedItuIndex, 1);
    EXPECT_EQ(r.units.selectedItuKind, 5);
    EXPECT_EQ(r.framesHeard("#781"), 3u);  // the channel read and the two after the output dialog
}

// One module carries sensors on channel 0 and an ITU unit on channel 1. The marks, the line
// formats and the double click have to follow the channel shown.
TEST(DataDisplayMixedModule, SensorChannelItuChannelAndAll)
{
    DisplayRig r;
    r.select(0x89);
    int settings = 0;
    r.hooks.openItuSettings = [&] { ++settings; };
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& d) {
            // Channel 1 shows the ITU mark in place of the ordinary channel mark.
            EXPECT_TRUE(d.isVisible(res::kDataItuMark0 + 1));
            EXPECT_FALSE(d.isVisible(res::kDataChannelMark0 + 1));
            EXPECT_EQ(d.lines(res::kDataValueList)[1], "01->(+24.000℃)(3.25V)");
        })
        .click(res::kDataChannel0 + 1)
        .inspect([](ScriptedDialog& d) {
            EXPECT_TRUE(startsWith(d.lines(res::kDataIdList)[0], "00(07)->4772温湿度ITU---"));
            EXPECT_EQ(d.lines(res::kDataValueList)[0], "00->+19.500℃(+48.0%RH)");
        })
        .doubleClickLine(res::kDataIdList, 0)
        .click(res::kDataChannelAll)
        .click(res::kDataChannel0 + 2)
        .click(res::kDataExit);
    r.run();
    EXPECT_EQ(settings, 1);  // kind 1 at version 0x51 (the simulator's default)
    // Going from the view of all channels to the empty channel 2 must clear the long list down to
    // the one line.
    EXPECT_EQ(r.ids(), std::vector<std::string>{"无传感器!"});
}

TEST(DataDisplayFaults, WarningChosenByTheMasks)
{
    // A bus of its own with a single module, because the error and warning masks have to be set
    // for this case: an error on one channel and no warning.
    auto bus = std::make_unique<support::SimulatedBus>(sim::parseScenario(
        R"({"baud": 9600, "modules": [{"address": "0x05", "model": 5586, "type": "0x80", "errorChannels": 1,
            "warningChannels": 0, "channels": [{"units": [{"family": "0x28", "temperature": 20.0}]}]}]})",
        "inline"));
    DisplayRig r(std::move(bus));
    r.select(0x05);
    // The message comes before onScreen in the script because the warning is raised ahead of the
    // dialog's first step.
    r.desktop.expectMessage("此模块某通道有错误! \r\n", "系统提示", ui::Icon::Warning).onScreen(res::kDataDisplayDialog).click(res::kDataExit);
    r.run();
}

}  // namespace
}  // namespace rxq

namespace rxq {
namespace {

// A module that reports far more units than it has: the request is capped at 64, the lines show
// what arrived and say why there are fewer.
TEST(UnitListingsOnTheBus, ReportedCountsBeyondTheTablesAreCapped)
{
    DisplayRig r;
    r.select(0x01);
    // Changed after the search: the table claims 200 sensors while the simulated module still
    // answers with four.
    r.table.current().channelSensorCount[0] = 200;
    std::vector<std::string> lines;
    ListSinks lists;
    // Only the ID sink is filled. It collects the lines in the order they would reach the list
    // box.
    lists.ids.add = [&](std::string_view s) { lines.emplace_back(s); };
    IdListing listing;
    // The result is 0 although units are lacking: a short reply is told by a note and is not an
    // error.
    EXPECT_EQ(listChannelIds(r.cx, 0, &lists, &listing), 0);
    // Four units that arrived plus two notes, first the one for the cap of 64 and then the one for
    // the short reply.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "模块报告的单元数超出可显示的范围,只显示前64个!");
    EXPECT_EQ(lines[5], "模块应答不完整,只显示收到的4个!");
    // The notes are lines only. Records hold units, so an index into them stays an index of a
    // sensor.
    EXPECT_EQ(listing.records.size(), 4u);

    ValueListing values;
    EXPECT_EQ(readSensorValues(r.cx, 0, nullptr, nullptr, &values), 0);
    EXPECT_EQ(values.units.size(), 4u);
    EXPECT_EQ(values.notes.size(), 2u);
}

}  // namespace
}  // namespace rxq

namespace rxq {
namespace {

// The numbering step sees every unit of each refresh pass with its temperature, never outside a
// refresh, and its stop ends the refresh after the pass.
TEST(DataDisplayRefresh, NumberingStepSeesEachUnitAndMayStop)
{
    DisplayRig r;
    r.select(0xF0);
    std::vector<std::pair<int, std::optional<float>>> seen;
    // Called once for each unit of a refresh pass. Channel 0 has one unit here, so the second call
    // belongs to the second tick, and the stop takes effect when that pass is done.
    r.hooks.sortStep = [&](SortStepScope& scope, int unit, std::optional<float> value, int&) {
        seen.emplace_back(unit, value);
        if (seen.size() == 2)
            scope.stopAfterPass();
    };
    r.desktop.onScreen(res::kDataDisplayDialog)
        .click(res::kDataRefreshStart)
        .waitMs(10000)
        .inspect([](ScriptedDialog& d) { EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 1)); })
        .click(res::kDataExit);
    r.run();
    // Channel 0 holds one sensor at 28 degrees: two ticks ran, then the refresh stopped.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::pair<int, std::optional<float>>{0, 28.0f}));
    // Four reads against two calls of the step: neither the opening read nor the first pass after
    // the start click reaches it.
    EXPECT_EQ(r.framesHeard("#F00"), 4u);  // opening, first pass, two ticks
}

}  // namespace
}  // namespace rxq

namespace rxq {
namespace {

// Every module of the demo bus opens with values shown and no refusal or silence.
TEST(DataDisplayDemo, EveryModuleShowsItsValues)
{
    // One rig serves all the modules: the search runs once and a new script is queued for each
    // slot.
    DisplayRig r;
    for (int slot = 0; slot < r.table.moduleCount; ++slot) {
        const uint8_t address = r.table.slots[static_cast<size_t>(slot)].address;
        r.select(address);
        r.desktop.onScreen(res::kDataDisplayDialog).click(res::kDataRefreshStart).waitMs(3500).click(res::kDataExit);
        r.run();
        const auto values = r.values();
        // The cast to int matters, as a uint8_t would be printed as a character and not as a hex
        // number.
        ASSERT_FALSE(values.empty()) << std::hex << int(address);
        for (const std::string& line : values) {
            EXPECT_EQ(line.find("应答错误"), std::string::npos) << std::hex << int(address) << " " << line;
            EXPECT_EQ(line.find("无传感器"), std::string::npos) << std::hex << int(address) << " " << line;
        }
    }
    // Checked once after the loop, so it covers the messages of all the runs together.
    EXPECT_TRUE(r.desktop.messages().empty());
}

}  // namespace
}  // namespace rxq

namespace rxq {
namespace {

// With several value lines selected the numbering acts on the one clicked last.
TEST(DataDisplayLines, NumberingActsOnTheLineClickedLast)
{
    DisplayRig r;
    r.select(0x01);
    r.desktop.onScreen(res::kDataDisplayDialog)
        .chooseLine(res::kDataValueList, 1)
        .chooseLine(res::kDataValueList, 3)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.listSelections(res::kDataValueList), (std::vector<int>{1, 3}));
            EXPECT_EQ(d.text(res::kDataIndexEdit), "03");
        })
        .type(res::kDataNumberEdit, "07")
        .click(res::kDataNumberSet)
        .click(res::kDataExit);
    r.run();
    EXPECT_TRUE(r.ids()[3].ends_with("--07")) << r.ids()[3];
    EXPECT_EQ(r.ids()[1].find("--"), std::string::npos) << r.ids()[1];
}

// The refresh starts over at the first sensor: "序号" and the ID list's highlight say so, and the
// numbering buttons act on the sensor they show.
TEST(DataDisplayLines, TheRefreshShowsTheSensorItGoesBackTo)
{
    DisplayRig r;
    r.select(0x01);
    // Builds an inspect step for one line. The inner lambda takes line by value because it runs
    // later, when this call has long returned.
    auto shows = [](int line) {
        return [line](ScriptedDialog& d) {
            EXPECT_EQ(d.text(res::kDataIndexEdit), formatText("%02d", line));
            EXPECT_EQ(d.listSelection(res::kDataIdList), line);
        };
    };
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect(shows(0))
        .chooseLine(res::kDataIdList, 2)
        .inspect(shows(2))
        .type(res::kDataNumberEdit, "7")
        .click(res::kDataRefreshStart)  // Enter: the default button
        .inspect(shows(0))
        .waitMs(2000)
        .click(res::kDataRefreshStop)
        .click(res::kDataNumberSet)
        .inspect(shows(0))
        .click(res::kDataExit);
    r.run();
    EXPECT_TRUE(r.ids()[0].ends_with("--07")) << r.ids()[0];
    EXPECT_EQ(r.ids()[2].find("--07"), std::string::npos) << r.ids()[2];
}

// The notes after the unit lines take no click: the buttons keep acting on the sensor chosen.
TEST(DataDisplayLines, NotesAreNoNumberingTargets)
{
    DisplayRig r;
    r.select(0x01);
    r.table.current().channelSensorCount[0] = 200;  // four IDs arrive, then the two notes
    std::string cappedNote;
    r.desktop.onScreen(res::kDataDisplayDialog)
        .inspect([&](ScriptedDialog& d) { cappedNote = d.lines(res::kDataIdList).at(4); })
        .chooseLine(res::kDataIdList, 1)
        .chooseLine(res::kDataIdList, 4)
        .chooseLine(res::kDataValueList, 5)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.text(res::kDataIndexEdit), "01");
            EXPECT_EQ(d.listSelection(res::kDataIdList), 1);
            // The clicked note does not stay highlighted either, so the list never shows a
            // selection the buttons would ignore.
            EXPECT_TRUE(d.listSelections(res::kDataValueList).empty());
        })
        .type(res::kDataNumberEdit, "09")
        .click(res::kDataNumberSet)
        .click(res::kDataExit);
    r.run();
    EXPECT_EQ(cappedNote, "模块报告的单元数超出可显示的范围,只显示前64个!");
    EXPECT_EQ(r.ids()[4], cappedNote);
    EXPECT_TRUE(r.ids()[1].ends_with("--09")) << r.ids()[1];
}

// A click on a channel the module does not switch to leaves the radio on the channel shown.
TEST(DataDisplayChannels, TheRadioShowsTheChannelShown)
{
    struct Case {
        uint8_t address;
        int clicked;
        int shown;
    };
    // Two modules that stay on channel 0 when channel 1 is clicked, and the module that is read on
    // channel 3 whatever is clicked.
    for (const Case c : {Case{0x23, 1, 0}, Case{0x12, 1, 0}, Case{0x56, 0, 3}}) {
        SCOPED_TRACE(int(c.address));
        DisplayRig r;
        r.select(c.address);
        r.desktop.onScreen(res::kDataDisplayDialog).click(res::kDataChannel0 + c.clicked).click(res::kDataExit);
        r.run();
        // The loop includes kAllChannels itself, so the radio for all channels is checked too, and
        // exactly one may be set.
        for (int i = 0; i <= kAllChannels; ++i)
            EXPECT_EQ(r.dialog().isChecked(res::kDataChannel0 + i), i == c.shown) << i;
    }
}

// Automatic numbering: after the pass in which a sensor crossed, both lists are scrolled to it and
// both edits show its line.
TEST(DataDisplayRefresh, AutomaticNumberingScrollsBothListsAndFillsBothEdits)
{
    DisplayRig r(std::make_unique<support::SimulatedBus>(sim::parseScenario(
        R"({"baud": 9600, "modules": [{"address": "0x05", "model": 5586, "type": "0x80", "channels": [{"units": [
            {"family": "0x28", "number": 0, "temperature": 25.0}, {"family": "0x28", "number": 1, "temperature": 25.0},
            {"family": "0x28", "number": 2, "temperature": 36.0}]}]}]})",
        "inline")));
    r.select(0x05);
    r.hooks.sortStep = autoNumberingHook(r.cx);
    r.units.autoSort.autoSortEnabled = true;
    r.units.autoSort.sortEnd = 0;  // one number: the refresh stops after the first pass
    r.desktop.onScreen(res::kDataDisplayDialog)
        .click(res::kDataRefreshStart)
        .waitMs(20000)
        .inspect([](ScriptedDialog& d) {
            EXPECT_TRUE(d.isEnabled(res::kDataPeriod0 + 1));  // stopped by itself
            EXPECT_EQ(d.listTopIndex(res::kDataValueList), 2);
            EXPECT_EQ(d.listTopIndex(res::kDataIdList), 2);
            EXPECT_EQ(d.text(res::kDataIndexEdit), "02");
            // The warm sensor came with number 2 and receives 0, the first number given out. The
            // index edit keeps its line, the number edit shows the new number.
            EXPECT_EQ(d.text(res::kDataNumberEdit), "00");
            EXPECT_TRUE(d.lines(res::kDataIdList)[2].ends_with("--00"));
        })
        .click(res::kDataExit);
    r.run();
}

}  // namespace
}  // namespace rxq
