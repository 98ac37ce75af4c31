// The real-time view in the whole program, played by a scripted operator against a simulated bus
// on the virtual clock: entering the view, the curve settings dialogs, sweeps and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "mainwin/app_rig.h"
#include "realtime/realtime_commands.h"
#include "realtime/sample_cycles.h"
#include "realtime/view_layout.h"
#include "resources/comm_dialog_1008.h"
#include "resources/curve_dialogs.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::testing::ScriptedDialog;
using ui::testing::ScriptedMainWindow;

// Says that the communication settings could not be read and the defaults are used. It is the
// first message of each scripted run, so the tests that count messages start from one.
constexpr const char* kLoadFailed = "通讯配置读取错误，调用缺省配置!";
// The x of sample 0. Samples are 2 pixels apart, so a sweep of 300 samples spans x = 80 to 680.
constexpr int kPlotLeft = 80;
// The row of the lower end of the range. The upper end is 400 rows higher, at row 50, and rows
// count downwards, so a higher value has a smaller row.
constexpr int kPlotBottom = 450;

// The program opened on COM1, the bus searched, and the view entered for the first module.
AppRig& openAndEnter(AppRig& rig)
{
    // These calls queue steps, and rig.run() plays them later in this order. Tests append their
    // own steps to the same desktop before they call run().
    auto& d = rig.desktop;
    d.expectMessage(kLoadFailed)
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&d] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdRealTime);
    return rig;
}

// The index of the next sample to take: at 20, samples 0 to 19 are drawn and 20 is not. It goes
// back to 0 when a sweep ends or fails.
int sampleIndex(AppRig& rig) { return rig.app.realtime.sampleIndex; }

// The text drawn last in the value box of a slot, or an empty string when nothing was drawn there.
// The boxes are 30 rows apart, so slot 3 is read at (695, 290).
std::string boxText(ScriptedMainWindow& w, int slot)
{
    const auto t = w.raster().textsAt(680 + 15, 50 + 150 + 30 * slot);
    return t.empty() ? std::string() : t.back().text;
}

// The topmost row of slot's colour where the segment of sample k starts, or -1 when it is not there.
int rowAt(ScriptedMainWindow& w, int k, int slot)
{
    // The scan runs from the top of the plot down, so the first hit is the topmost. Sample 9 is
    // looked for in column 80 + 2 * 9 = 98.
    for (int y = 50; y <= kPlotBottom; ++y)
        if (w.raster().pixel(kPlotLeft + 2 * k, y) == kCurvePens[size_t(slot)])
            return y;
    return -1;
}

// One module, 01H, with six sensors on channel 0 and two on channel 1. The expected rows, box
// texts and lengths of the slot lists follow from these values, so a change here moves them.
std::unique_ptr<support::SimulatedBus> sensorBus()
{
    return testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x01", "model": 5586, "type": "0x80", "channels": [
          {"units": [{"family": "0x28", "temperature": 20.0}, {"family": "0x28", "temperature": 25.0},
                     {"family": "0x10", "temperature": 30.0}, {"family": "0x28", "temperature": 22.5},
                     {"family": "0x28", "temperature": 23.0}, {"family": "0x28", "temperature": 24.0}]},
          {"units": [{"family": "0x28", "temperature": 26.0}, {"family": "0x28", "temperature": 27.0}]}]}]})");
}

TEST(RealTimeView, EnteringGraysTheMenuShowsTheButtonsAndLeavingRestoresTheMap)
{
    AppRig rig(sensorBus());
    // The steps look at the window twice, inside the view and after leaving it, and the same
    // commands must be gray the first time and enabled the second.
    openAndEnter(rig).desktop.inspectMain([&](ScriptedMainWindow& w) {
            for (int c : {100, 101, 102, 103, 105, 106, 107, 109})
                EXPECT_FALSE(w.isMenuEnabled(c)) << c;
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdExit));
            ASSERT_EQ(w.buttons().size(), 4u);
            EXPECT_EQ(w.buttons()[0].text, "启 动");
            EXPECT_EQ(w.focusedButton(), res::kCmdRealTimeStart);
            EXPECT_EQ(w.buttons()[3].rect, (ui::Rect{550, 490, 650, 520}));
            EXPECT_EQ(w.raster().textsAt(690, 50).back().text, "模块:01H");
            // A point inside the plot: it has the plot's background while the view is shown and is
            // white again after leaving.
            EXPECT_EQ(w.raster().pixel(300, 300), kPlotBrush);
        })
        .mouseDown(30, 30)  // clicks on the view select no module
        .click(res::kCmdRealTimeExit)
        .inspectMain([&](ScriptedMainWindow& w) {
            for (int c : {100, 101, 102, 103, 105, 106, 107, 109})
                EXPECT_TRUE(w.isMenuEnabled(c)) << c;
            EXPECT_TRUE(w.buttons().empty());
            EXPECT_EQ(w.raster().pixel(300, 300), ui::kWhite);
            EXPECT_EQ(w.raster().textsAt(20, 60).back().text, "01H");
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    // Fails if steps are left over. Without it, checks in a step that was never played would go
    // unnoticed.
    rig.desktop.requireScriptDone();
    EXPECT_FALSE(rig.app.realTimeMode);
}

// The warning does not keep the view from opening: the four buttons are there once it is answered.
TEST(RealTimeView, AModuleWithFaultsIsWarnedAboutOnEntering)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x01", "model": 5586, "type": "0x80", "errorChannels": 1,
         "channels": [{"units": [{"family": "0x28", "temperature": 20.0}]}]}]})"));
    openAndEnter(rig)
        .desktop.expectMessage("此模块某通道有错误! \r\n请检查是否有以下错误:", "系统提示", ui::Icon::Warning)
        .inspectMain([](ScriptedMainWindow& w) { EXPECT_EQ(w.buttons().size(), 4u); })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    rig.desktop.requireScriptDone();
    // The program was ended from inside the view, so the mode is still set, unlike after the
    // view's own exit button.
    EXPECT_TRUE(rig.app.realTimeMode);
}

TEST(RealTimeView, SweepPlotsEachSensorAtTheRowOfItsTemperature)
{
    AppRig rig(sensorBus());
    auto& d = openAndEnter(rig).desktop;
    // The slots are empty on entering. Confirming the dialog unchanged puts sensors 0 to 3 on
    // slots 0 to 3, which is what the rows below rely on.
    d.click(res::kCmdRealTimeParams)
        .onScreen(res::kCurveDialog)
        .click(res::kCurveConfirm)
        .onScreen(0)
        .click(res::kCmdRealTimeStart)
        .waitUntil([&] {
            // The wait's condition also does the work: when the index reaches 10 it warms sensor 0
            // of channel 0, then lets the script go on. Sample 10 lies at the change itself and is
            // not checked; 9 must show the old value and 11 the new one.
            if (sampleIndex(rig) != 10)
                return false;
            rig.sim->bus().setTemperature({0x01, 0, 0}, 32.0);
            return true;
        })
        .waitUntil([&] { return sampleIndex(rig) == 20; })
        .inspectMain([&](ScriptedMainWindow& w) {
            // The range is 15 to 35 degrees over 400 rows, so one degree is 20 rows. For example
            // 22.5 is 7.5 degrees above the start, 150 rows up, at row 300.
            for (int k : {0, 5, 9}) {
                EXPECT_EQ(rowAt(w, k, 0), 350) << k;  // 20.0: 450 - 5 * 400 / 20
                EXPECT_EQ(rowAt(w, k, 1), 250) << k;  // 25.0
                EXPECT_EQ(rowAt(w, k, 2), 150) << k;  // 30.0 from a DS18S20
                EXPECT_EQ(rowAt(w, k, 3), 300) << k;  // 22.5
            }
            // 32.0 is 17 degrees above the start: 450 - 17 * 20 = 110.
            for (int k : {11, 15, 19})
                EXPECT_EQ(rowAt(w, k, 0), 110) << k;  // 32.0 after the change
            EXPECT_EQ(rowAt(w, 20, 0), -1);           // not sampled yet
            EXPECT_EQ(boxText(w, 0), "+32.000℃");
            EXPECT_EQ(boxText(w, 3), "+22.500℃");
        })
        .click(res::kCmdRealTimeExit)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    const auto frames = rig.sim->bus().log().heardFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "&010\r"), 1);  // dialog 110 listed the channel's kinds
    // A lower bound, since a further request may go out between the last check and the exit.
    EXPECT_GE(std::count(frames.begin(), frames.end(), "#010\r"), 20);
}

TEST(RealTimeView, TheDemoBusDrawsMovingCurvesOnTheDefaultSlots)
{
    AppRig rig;  // sim/scenarios/demo.json
    auto& d = openAndEnter(rig).desktop;
    d.click(res::kCmdRealTimeParams)
        .click(res::kCurveConfirm)
        .click(res::kCmdRealTimeStart)
        .waitUntil([&] { return sampleIndex(rig) == 60; })
        .inspectMain([&](ScriptedMainWindow& w) {
            // At index 60 the last sample drawn is 59.
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_NE(rowAt(w, 59, slot), -1) << slot;
            EXPECT_NE(rowAt(w, 0, 1), rowAt(w, 30, 1));  // the sine
            // A smaller row is higher on the screen, so less means warmer.
            EXPECT_LT(rowAt(w, 59, 3), rowAt(w, 0, 3));  // the ramp climbs
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.modules.current().address, 0x01);
}

TEST(RealTimeView, AModuleFallingSilentEndsTheSweepWithTheBusyMessage)
{
    AppRig rig(sensorBus());
    auto& d = openAndEnter(rig).desktop;
    // The condition is polled again while the index stays at 5, and the flag makes the module fall
    // silent once.
    bool silenced = false;
    d.click(res::kCmdRealTimeParams)
        .click(res::kCurveConfirm)
        .click(res::kCmdRealTimeStart)
        .waitUntil([&] {
            if (!silenced && sampleIndex(rig) == 5) {
                rig.sim->bus().setSilenced(0x01, true);
                silenced = true;
            }
            // The first message is the one about the settings at the start, so the second is the
            // sweep's failure. The wait holds the script until it has appeared.
            return d.messages().size() == 2;
        })
        .expectMessage("模块忙或刷新周期太短,请增大刷新周期!", "系统提示", ui::Icon::Warning)
        .waitMs(20000)
        .inspectMain([&](ScriptedMainWindow& w) {
            // After 20 more seconds the index is still 0, so the failed sweep was not started
            // again.
            EXPECT_EQ(sampleIndex(rig), 0);
            EXPECT_EQ(rowAt(w, 4, 0), 350);
            // Column 90 belongs to sample 5, the one that got no answer. Nothing may be drawn from
            // there on, while sample 4 before it stays on the screen.
            EXPECT_EQ(w.raster().count({kPlotLeft + 10, 50, 680, 450}, kCurvePens[0]), 0);
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

TEST(RealTimeView, ALostLinkEndsTheSweepAndSaysWhichLink)
{
    AppRig rig(sensorBus());
    auto& d = openAndEnter(rig).desktop;
    d.click(res::kCmdRealTimeParams)
        .click(res::kCurveConfirm)
        .click(res::kCmdRealTimeStart)
        .waitUntil([&] {
            // The link goes away after samples 0 to 2 are in, so sample 3 is the one that fails
            // and leaves no pixel.
            if (sampleIndex(rig) == 3)
                rig.line.vanish();
            return d.messages().size() == 2;
        })
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开", "系统提示", ui::Icon::Warning)
        .waitMs(20000)
        .inspectMain([&](ScriptedMainWindow& w) {
            EXPECT_EQ(sampleIndex(rig), 0);
            EXPECT_EQ(rowAt(w, 3, 0), -1);
            // The lost link is closed; the view keeps every command but 108 grayed while shown.
            EXPECT_FALSE(rig.app.state.linkOpen);
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdExit));
            for (int c : {res::kCmdCommSettings, res::kCmdSearch, res::kCmdData, res::kCmdRealTime})
                EXPECT_FALSE(w.isMenuEnabled(c)) << c;
        })
        .click(res::kCmdRealTimeExit)
        .inspectMain([&](ScriptedMainWindow& w) {
            // Left: the closed-link menus, not the ones of an open link.
            EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03");
            // Only a closed link can be opened again, so the settings command comes back while
            // those that need a link stay gray. In the first test the link was open and leaving
            // enabled them all.
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdCommSettings));
            for (int c : {res::kCmdSearch, res::kCmdParams, res::kCmdData, res::kCmdRealTime, res::kCmdTerminal,
                          res::kCmdReset})
                EXPECT_FALSE(w.isMenuEnabled(c)) << c;
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

// The sweep is started without a visit to the settings dialog. Both channels must already have a
// slot, and no message about a missing curve is expected.
TEST(RealTimeView, HumidityModuleDrawsBothChannelsWithoutSettings)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x56", "model": 6183, "channels": [
          {"units": [{"family": "0x28", "temperature": 23.4, "humidity": 45.3}]},
          {"units": [{"family": "0x28", "temperature": 24.1, "humidity": 50.1}]}]}]})"));
    auto& d = openAndEnter(rig).desktop;
    d.inspectMain([&](ScriptedMainWindow& w) {
         EXPECT_EQ(w.raster().textsAt(50, 20).back().text, "%RH");
         EXPECT_EQ(w.raster().textsAt(725, 90).back().text, "通道:0");
     })
        .click(res::kCmdRealTimeStart)
        .waitUntil([&] { return sampleIndex(rig) == 3; })
        .inspectMain([&](ScriptedMainWindow& w) {
            EXPECT_EQ(boxText(w, 0), "45.3%RH");
            EXPECT_EQ(boxText(w, 1), "50.1%RH");
            EXPECT_EQ(rowAt(w, 1, 0), 450 - 179);  // (45.3 - 5) * 400 / 90
            // The range is 5 to 95 %RH: (50.1 - 5) * 400 / 90 is 200.4, cut to 200 rows above the
            // bottom.
            EXPECT_EQ(rowAt(w, 1, 1), 450 - 200);
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    const auto frames = rig.sim->bus().log().heardFrames();
    // Three samples need at least three of these requests. The digit after the address is 2 here,
    // where the sensor modules' requests have the channel number.
    EXPECT_GE(std::count(frames.begin(), frames.end(), "#562\r"), 3);
}

// One channel with a plain sensor and a unit that also reports a voltage, so that a tick has two
// kinds to ask for.
std::unique_ptr<support::SimulatedBus> mixedBus()
{
    return testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x89", "model": 6245, "channels": [
          {"units": [{"family": "0x28", "temperature": 25.0}, {"family": "0x26", "temperature": 24.0, "voltage": 3.25}]}]}]})");
}

// One row of the sweep length test. The plot is 600 pixels wide, so sampleStep gives the samples
// of a sweep: 600 / 60 = 10 and 600 / 100 = 6.
struct TicksCase {
    const char* name;
    bool mixed;
    int sampleStep;
    const char* frame;
    // Each cycle sends one request and takes one sample. The mixed channel therefore also has as
    // many frames as samples, 6, but needs just three ticks for them.
    int frames;  // over the whole sweep
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const TicksCase& c, std::ostream* os) { *os << c.name; }

class RealTimeSweepLength : public ::testing::TestWithParam<TicksCase> {};

// With every slot off each tick still asks and advances; a channel with sensors and ITU units both
// runs two cycles a tick, each advancing the sweep.
TEST_P(RealTimeSweepLength, EndsAfterSamplesPerSweepSamples)
{
    const TicksCase& c = GetParam();
    AppRig rig(c.mixed ? mixedBus() : sensorBus());
    // Set before the script is played, so the view is entered with this step.
    rig.app.curves.sampleStep = c.sampleStep;
    auto& d = openAndEnter(rig).desktop;
    d.inspectMain([&](ScriptedMainWindow&) {
         // The settings dialog, which asks the module for the kinds on a channel, is not opened
         // here, so both kinds are marked by hand. The sensor module gets the same marks and still
         // runs one cycle a tick.
         rig.app.units.sensorChannel[0] = 1;
         rig.app.units.ituChannel[0] = 1;
         EXPECT_EQ(rig.app.curves.curveSensor, (std::array<int, 4>{-1, -1, -1, -1}));
     })
        .click(res::kCmdRealTimeStart)
        .expectMessage(kNoCurveChosenText, "系统提示")
        .waitMs(120000)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    const auto frames = rig.sim->bus().log().heardFrames();
    // An exact count: the two minutes of waiting are far longer than the sweep, so a sweep that
    // went on or began again would send more.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), c.frame), c.frames);
    EXPECT_EQ(sampleIndex(rig), 0);
}

// The names become part of the test names, where GoogleTest takes letters, digits and underscores
// and wants each one unique.
INSTANTIATE_TEST_SUITE_P(Ticks, RealTimeSweepLength,
                         ::testing::Values(TicksCase{"SensorModule", false, 60, "#010\r", 10},
                                           TicksCase{"MixedChannelBothKinds", true, 100, "#890\r", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sample k is taken k periods after sample 0, however long each exchange takes, as the time axis
// drawn from the period says: 300 samples at 0.5 s span 149.5 s, not 300 times the period and the
// exchange.
TEST(RealTimeView, SamplesKeepThePeriodsCadenceSoTheTimeAxisHolds)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x01", "model": 5586, "type": "0x80", "channels": [
          {"units": [{"family": "0x28", "temperature": 20.0}, {"family": "0x28", "temperature": 25.0}]}]}]})"));
    std::vector<int64_t> at;  // when samples 1, 2 and 299 were taken
    auto& d = openAndEnter(rig).desktop;
    // Index 0 is the period of 0.5 s, set inside the view and before the start button.
    d.inspectMain([&](ScriptedMainWindow&) { rig.app.curves.periodIndex = 0; })
        .click(res::kCmdRealTimeStart)
        .expectMessage(kNoCurveChosenText, "系统提示");
    // These steps run after the loop has ended, so k is captured by value; a reference would be
    // left dangling. Index 299 is the highest that can be seen, because the 300th sample takes it
    // back to 0.
    for (int k : {1, 2, 299})
        d.waitUntil([&rig, k] { return sampleIndex(rig) == k; }).inspectMain([&](ScriptedMainWindow&) {
            at.push_back(rig.clock.nowMs());
        });
    d.waitMs(2000).menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    ASSERT_EQ(at.size(), 3u);
    // Differences are compared, so the time spent on opening the link and searching the bus drops
    // out.
    EXPECT_EQ(at[1] - at[0], 500);
    // From index 1 to 299 there are 298 periods, 149 s. A delay of even 1 ms per exchange would
    // add up to 298 ms and fail.
    EXPECT_EQ(at[2] - at[0], 298 * 500);
    EXPECT_EQ(sampleIndex(rig), 0);  // the sweep ended with its 300th sample
}

// With both kinds marked, a tick has two cycles and the silent module would fail each of them. The
// first failure must end the tick, so that the operator gets one busy message, not two.
TEST(RealTimeView, AFailedCycleEndsTheTickBeforeTheSecondCycle)
{
    AppRig rig(mixedBus());
    auto& d = openAndEnter(rig).desktop;
    // The wait below is for three messages: the settings at the start, no curve chosen, and then
    // the failure.
    d.inspectMain([&](ScriptedMainWindow&) {
         rig.app.units.sensorChannel[0] = 1;
         rig.app.units.ituChannel[0] = 1;
         rig.sim->bus().setSilenced(0x89, true);
     })
        .click(res::kCmdRealTimeStart)
        .expectMessage(kNoCurveChosenText, "系统提示")
        .waitUntil([&] { return d.messages().size() == 3; })
        .expectMessage("模块忙或刷新周期太短,请增大刷新周期!", "系统提示", ui::Icon::Warning)
        .waitMs(60000)  // a second busy message, or another tick, would fail the script here
        .inspectMain([&](ScriptedMainWindow& w) {
            EXPECT_EQ(sampleIndex(rig), 0);
            EXPECT_EQ(boxText(w, 0), "");
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

TEST(RealTimeView, ReenteringKeepsTheSlotsAnotherModuleClearsThemAndChannel)
{
    AppRig rig;
    // The view is entered by a direct call, with no script and no rig.run(). The context works on
    // the application's own objects, so what it changes is seen through s and rig.app.
    RealTimeContext rt{rig.app.desktop, rig.app.link, rig.app.modules, rig.app.units, rig.app.curves, rig.app.realtime,
                       rig.app.realTimeMode};
    CurveSettings& s = rig.app.curves;
    // 0 means that the slots are valid, 1 that the next paint has to clear them. Entering sets the
    // mark but does not touch curveSensor itself, so the marks are what is compared here.
    s.curvesReset = 0;
    s.curveChannel = 3;
    s.curveSensor = {1, 2, -1, -1};
    enterRealTimeView(rt);
    EXPECT_TRUE(rig.app.realTimeMode);
    // 600 pixels at the default step of 2.
    EXPECT_EQ(rig.app.realtime.samplesPerSweep, 300);
    EXPECT_EQ(s.curvesReset, 0);
    EXPECT_EQ(s.curveChannel, 3);
    // Another module may have other sensors at the same positions, so its first entry drops the
    // channel and marks the slots for clearing.
    rig.app.modules.currentModule = 2;
    enterRealTimeView(rt);
    EXPECT_EQ(s.curvesReset, 1);
    EXPECT_EQ(s.curveChannel, 0);
    EXPECT_EQ(rig.app.realtime.lastRealTimeModule, 2);
}

TEST(RealTimeView, SavingThePictureBeepsAndReportsAFailure)
{
    AppRig rig(sensorBus());
    auto& d = openAndEnter(rig).desktop;
    d.click(res::kCmdRealTimeSave)
        .expectMessage("曲线已存盘: ", "系统提示", ui::Icon::Information)
        .inspectMain([&](ScriptedMainWindow&) {
            EXPECT_TRUE(std::filesystem::exists(rig.dir.path / "5300wave.bmp"));
            // The headers of a BMP take 54 bytes. A row of 792 pixels at 3 bytes each is 2376
            // bytes, already a multiple of 4, so it has no padding; there are 484 rows.
            EXPECT_EQ(std::filesystem::file_size(rig.dir.path / "5300wave.bmp"), 54u + 2376u * 484u);
            // This directory does not exist, so the next save cannot create its file. The real one
            // is put back afterwards, before the program ends.
            rig.app.state.startDirectory = (rig.dir.path / "gone").string();
        })
        .click(res::kCmdRealTimeSave)
        .expectMessage("文件存盘错误!", "错误提示")
        .inspectMain([&](ScriptedMainWindow&) { rig.app.state.startDirectory = rig.dir.path.string(); })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    // One beep for each save, the failed one included.
    EXPECT_EQ(std::count(d.beeps().begin(), d.beeps().end(), ui::BeepKind::Warning), 2);
    // A failed save must give the wait cursor back too, or it would stay for the rest of the run.
    EXPECT_EQ(d.waitCursorDepth(), 0);
    EXPECT_GE(d.waitCursorPushes(), 2);
}

// The entries of a slot list for n sensors: positions from 0, those below 10 with a leading space,
// so that 2 gives " 0" and " 1".
std::vector<std::string> positionsText(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back((i < 10 ? " " : "") + std::to_string(i));
    return out;
}

TEST(CurveDialog, SlotListsForSixAndTwoSensors)
{
    AppRig rig(sensorBus());
    auto& d = openAndEnter(rig).desktop;
    // Slot 3 is set to sensor 5 before the channel is changed to one with two sensors. That choice
    // must not survive: the lists are filled again, and slots with no sensor left for them are
    // emptied and disabled.
    d.click(res::kCmdRealTimeParams)
        .onScreen(res::kCurveDialog)
        .inspect([](ScriptedDialog& s) {
            EXPECT_EQ(s.lines(res::kCurveChannel).at(7), "CH7");
            EXPECT_EQ(s.comboSelection(res::kCurveChannel), 0);
            EXPECT_FALSE(s.isEnabled(res::kCurveShowHum));  // no humidity on a 5586
            EXPECT_TRUE(s.isChecked(res::kCurveShowTemp));
            EXPECT_FALSE(s.isEnabled(res::kCurveHumStartBar));
            EXPECT_EQ(s.text(res::kCurveTempStartEdit), "+15.0");
            EXPECT_EQ(s.text(res::kCurvePeriodEdit), "1.5");
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(s.lines(res::kCurveSlot1 + k), positionsText(6)) << k;
                EXPECT_EQ(s.comboSelection(res::kCurveSlot1 + k), k);
                EXPECT_TRUE(s.isEnabled(res::kCurveSlot1 + k));
            }
            EXPECT_EQ(s.focus(), res::kCurveConfirm);
        })
        .chooseItem(res::kCurveSlot1 + 2, 5)
        .chooseItem(res::kCurveChannel, 1)
        .inspect([](ScriptedDialog& s) {
            EXPECT_EQ(s.lines(res::kCurveSlot1), positionsText(2));
            EXPECT_EQ(s.lines(res::kCurveSlot1 + 1), positionsText(2));
            EXPECT_TRUE(s.lines(res::kCurveSlot1 + 2).empty());
            EXPECT_FALSE(s.isEnabled(res::kCurveSlot1 + 2));
            EXPECT_FALSE(s.isEnabled(res::kCurveSlot1 + 3));
        })
        .chooseItem(res::kCurveSlot1, 1)
        .scroll(res::kCurvePeriodBar, ui::ScrollCode::LineDown)  // a 5586 goes down to 0.5 s
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.text(res::kCurvePeriodEdit), "0.5"); })
        .scroll(res::kCurveTempEndBar, ui::ScrollCode::LineDown)
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.text(res::kCurveTempEndEdit), "+34.5"); })
        .click(res::kCurveConfirm)
        .onScreen(0)
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_EQ(w.raster().textsAt(690, 70).back().text, "通道:1");
            EXPECT_EQ(w.raster().textsAt(725, 90).back().text, "ID:01");
            EXPECT_EQ(w.raster().textsAt(70, 455).back().text, "000");
            // The right end of the time axis is the length of a sweep: 300 samples at the chosen
            // 0.5 s are 150 s.
            EXPECT_EQ(w.raster().textsAt(670, 455).back().text, "150");
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.curves.curveChannel, 1);
    // Slot 1 was moved to sensor 1, which slot 2 shows already. Two slots may have the same
    // sensor, and the disabled ones are stored as -1.
    EXPECT_EQ(rig.app.curves.curveSensor, (std::array<int, 4>{1, 1, -1, -1}));
    EXPECT_EQ(rig.app.curves.curvesReset, 0);
    // One line down from the default of 35 is half a degree. 34.5 is exact in binary, so plain
    // equality holds.
    EXPECT_EQ(rig.app.curves.tempEnd, 34.5f);
}

TEST(CurveDialog, StorageHumidityChannelOffersItsUnitsByPosition)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x45", "model": 5786, "channels": [
          {"units": [{"family": "0x28", "temperature": 6.0}]},
          {"units": [{"temperature": 22.5, "humidity": 55}, {"temperature": 21.0, "humidity": 60}]}]}]})"));
    auto& d = openAndEnter(rig).desktop;
    // Humidity is offered per channel: channel 0 has a temperature sensor alone and keeps the
    // choice disabled, channel 1 has two units with both values. Choosing humidity swaps which
    // pair of range bars can be used.
    d.click(res::kCmdRealTimeParams)
        .inspect([](ScriptedDialog& s) { EXPECT_FALSE(s.isEnabled(res::kCurveShowHum)); })
        .chooseItem(res::kCurveChannel, 1)
        .click(res::kCurveShowHum)
        .inspect([](ScriptedDialog& s) {
            EXPECT_TRUE(s.isEnabled(res::kCurveHumStartBar));
            EXPECT_FALSE(s.isEnabled(res::kCurveTempStartBar));
            EXPECT_EQ(s.lines(res::kCurveSlot1), positionsText(2));
            EXPECT_EQ(s.comboSelection(res::kCurveSlot1 + 1), 1);
        })
        .click(res::kCurveConfirm)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.curves.curveSensor, (std::array<int, 4>{0, 1, -1, -1}));
    EXPECT_EQ(rig.app.curves.showTemperature, 0);
}

TEST(CurveDialog, OtherStorageModulesStayOnChannelZeroAndLeavingKeepsTheRange)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x34", "model": 5784, "type": "0x82", "channels": [
          {"units": [{"family": "0x28", "temperature": 4.5}]}, {"units": [{"family": "0x28", "temperature": 5.5}]}]}]})"));
    auto& d = openAndEnter(rig).desktop;
    // Choosing channel 1 has no effect on this model: the selection springs back to 0. The period
    // also stays at 1.5 s, where a 5586 goes down to 0.5 s.
    d.click(res::kCmdRealTimeParams)
        .chooseItem(res::kCurveChannel, 1)
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.comboSelection(res::kCurveChannel), 0); })
        .scroll(res::kCurveTempStartBar, ui::ScrollCode::LineUp)
        .scroll(res::kCurvePeriodBar, ui::ScrollCode::LineDown)  // no 0.5 s here
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.text(res::kCurvePeriodEdit), "1.5"); })
        .closeBox()
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.modules.slots[0].typeCode, 0x82);
    EXPECT_EQ(rig.app.curves.curveChannel, 0);
    // The scroll bar writes the range at once, so 15.5 stays although the dialog was closed
    // without confirming.
    EXPECT_EQ(rig.app.curves.tempStart, 15.5f);
    EXPECT_EQ(rig.app.curves.curvesReset, 1);  // left, not confirmed: the next paint clears the slots
    EXPECT_EQ(rig.app.curves.curveSensor, (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST(HumidityDialog, OpensAtOneAndAHalfSecondsWithBothChannels)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x56", "model": 6183, "channels": [
          {"units": [{"family": "0x28", "humidity": 45.3}]}, {"units": [{"family": "0x28", "humidity": 50.1}]}]}]})"));
    // A stored period other than the dialog's own start value. It opens at 1.5 s all the same, and
    // confirming stores index 1 in place of the 4.
    rig.app.curves.periodIndex = 4;
    auto& d = openAndEnter(rig).desktop;
    d.click(res::kCmdRealTimeParams)
        .onScreen(res::kHumidityDialog)
        .inspect([](ScriptedDialog& s) {
            EXPECT_TRUE(s.isChecked(res::kHumChannel0));
            EXPECT_TRUE(s.isChecked(res::kHumChannel1));
            EXPECT_EQ(s.text(res::kHumPeriodEdit), "1.5");
            EXPECT_EQ(s.text(res::kHumStartEdit), "+5.0");
            EXPECT_EQ(s.text(res::kHumEndEdit), "+95.0");
        })
        .scroll(res::kHumPeriodBar, ui::ScrollCode::LineDown)
        .scroll(res::kHumStartBar, ui::ScrollCode::LineUp)
        .inspect([](ScriptedDialog& s) {
            // 1.5 s is the shortest period here, so a line down changes nothing. The humidity bar
            // moves by a whole percent.
            EXPECT_EQ(s.text(res::kHumPeriodEdit), "1.5");
            EXPECT_EQ(s.text(res::kHumStartEdit), "+6.0");
        })
        .click(res::kHumChannel0)
        .click(res::kHumConfirm)
        .onScreen(0)
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_TRUE(w.raster().textsAt(725, 90).empty());
            EXPECT_EQ(w.raster().textsAt(725, 110).back().text, "通道:1");
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.curves.curveSensor, (std::array<int, 4>{-1, 1, -1, -1}));
    EXPECT_EQ(rig.app.curves.periodIndex, 1);
}

}  // namespace
}  // namespace rxq
