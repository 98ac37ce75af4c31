// Dialog 147 on the demo's 6184 behind the fake line: the unit lines, switching an output, the
// channel buttons, the row kept between openings, and the echoing converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/io_test_dialog.h"
#include "io_rig.h"
#include "resources/io_dialogs.h"

namespace rxq {
namespace {

namespace res = resources;
using iotest::IoRig;
using ui::testing::ScriptedDialog;

constexpr uint8_t kIo = 0x67;

// The line of an IO unit as the simulator numbers it, up to its states.
std::string idPart(IoRig& r, int channel, int index)
{
    const sim::Unit& u = r.module(kIo).channels[static_cast<size_t>(channel)].ioUnits[static_cast<size_t>(index)];
    char text[64];
    std::string line;
    // The number comes from what the search stored in the app, the ID bytes from the simulated
    // unit itself. The space after the last ID byte belongs to the line, as the states follow it
    // directly.
    std::snprintf(text, sizeof text, "%02d(%02d)->", index, r.app.modules.current().sensorNumbers[channel][index]);
    line = text;
    for (uint8_t b : u.id) {
        std::snprintf(text, sizeof text, "%02X ", b);
        line += text;
    }
    return line;
}

TEST(IoTestDialog, ListsSwitchesAndReadsBack)
{
    IoRig r;
    ASSERT_TRUE(r.opened && r.select(kIo));
    // idPart prints a number for each unit it is given, so its text can match the dialog's only
    // once the numbers have been loaded.
    ASSERT_TRUE(r.app.modules.current().numbersLoaded);
    // The steps are queued here and played when runIoTestDialog runs below, so the lambdas see the
    // state of that moment. The list shows input/output behind each ID. Switching the second unit
    // on turns its 1/1 into 1/0, because an output that is on reads 0. The chosen row survives
    // this refresh, while a change of channel goes back to row 0.
    r.desk.inspect([&](ScriptedDialog& d) {
              EXPECT_TRUE(d.isChecked(res::kIoTestFirstChannel));
              EXPECT_TRUE(d.isChecked(res::kIoTestOff));
              EXPECT_FALSE(d.isChecked(res::kIoTestOn));
              EXPECT_EQ(d.lines(res::kIoTestList),
                        (std::vector<std::string>{idPart(r, 0, 0) + "--0/1", idPart(r, 0, 1) + "--1/1"}));
          })
        .chooseLine(res::kIoTestList, 1)
        .click(res::kIoTestOn)
        .click(res::kIoTestSet)
        .inspect([&](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList).at(1), idPart(r, 0, 1) + "--1/0");
            EXPECT_EQ(d.control(res::kIoTestList).selection, 1);
        })
        .click(res::kIoTestFirstChannel + 1)
        .inspect([&](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{idPart(r, 1, 0) + "--1/0"}));
            EXPECT_EQ(d.control(res::kIoTestList).selection, 0);
        })
        .click(res::kIoTestFirstChannel + 2)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{"无传感器!"}));
        })
        .click(res::kIoTestExit);
    EXPECT_EQ(runIoTestDialog(r.cx), 145);
    r.desk.requireScriptDone();
    // Opening or changing the channel asks for the IDs (^) and then the states (~). A set rereads
    // just the states and keeps the IDs. "@670010" is channel 0, unit 01, state 0 for on. Channel
    // 2 has no units, so no frame is sent for it.
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"^670\r", "~670\r", "@670010\r", "~670\r", "^671\r", "~671\r"}));
    EXPECT_EQ(r.module(kIo).channels[0].ioUnits[1].outputs, 0);
    EXPECT_EQ(r.desk.beeps(), (std::vector<ui::BeepKind>{ui::BeepKind::Warning}));
    // The chosen channel and the unit kinds outlive the dialog in App::units. The kind is the
    // first byte of the ID, and channel 0's entry is still there after the other channels were
    // shown.
    EXPECT_EQ(r.app.units.selectedChannel, 2);
    EXPECT_EQ(r.app.units.sensorKind[0][0], r.module(kIo).channels[0].ioUnits[0].id[0]);
}

TEST(IoTestDialog, ReopeningKeepsTheRowAndARefusedSetIsReported)
{
    IoRig r;
    ASSERT_TRUE(r.select(kIo));
    // Closing by the box gives the same result code as the exit button and keeps the row too.
    r.desk.chooseLine(res::kIoTestList, 1).closeBox();
    EXPECT_EQ(runIoTestDialog(r.cx), 145);
    // This script belongs to the second opening on the same App, whose io.ioTestRow still holds
    // row 1 from the first.
    r.desk.inspect([](ScriptedDialog& d) { EXPECT_EQ(d.control(res::kIoTestList).selection, 1); })
        .click(res::kIoTestFirstChannel + 1)  // one unit there: row 0 again, so row 1 is refused below
        .inspect([&](ScriptedDialog&) { r.app.io.ioTestRow = 1; })
        .click(res::kIoTestSet)
        .expectMessage("模块应答错误，请重试一次!", "系统提示", ui::Icon::Warning)
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
}

TEST(IoTestDialog, SilentModuleGivesTheMessageAndSaysTheListingFailed)
{
    IoRig r;
    ASSERT_TRUE(r.select(kIo));
    // The rig has already searched the bus, so the module stays selectable and the silence first
    // shows when the dialog asks for the IDs.
    r.bus().setSilenced(kIo, true);
    r.desk.expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{"ID读取失败,请重试一次!"}));
        })
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
    const auto heard = r.heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "~670\r"), 0);  // no states behind no lines
}

// A listing reply out of form (noise in place of the IDs) is no listing: no lines of made-up IDs.
TEST(IoTestDialog, AListingReplyOutOfFormIsNoListing)
{
    IoRig r;
    ASSERT_TRUE(r.select(kIo));
    // Probability 1.0 spoils the reply on each try, so retries can't save the listing. The fault
    // sits on module 0x67, and AA is the address field in the command's form, not a module 0xAA.
    sim::AimedFault noise;
    noise.garbageProbability = 1.0;
    noise.only = "^AA";
    r.module(kIo).faults.aimed.push_back(noise);
    // Noise is reported just like silence: the same message and the same single line in the list.
    r.desk.expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{"ID读取失败,请重试一次!"}));
        })
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
}

TEST(IoTestDialog, FailedListingNeverShowsAnotherChannelsLines)
{
    IoRig r;
    ASSERT_TRUE(r.select(kIo));
    // The flag stays false while the dialog opens, so channel 0 is listed properly first. Without
    // lines from an earlier channel there would be nothing that could wrongly remain.
    bool dropIds = false;
    iotest::MangledReplies ids(r.rig.sim->farEnd, '^', [&](std::vector<uint8_t>& b) {
        // An emptied reply is removed by MangledReplies, so to the program the module looks silent
        // for this command while other commands still get through.
        if (dropIds)
            b.clear();
    });
    // The line is given a pointer, so ids has to live until the dialog has run.
    r.rig.line.setFarEnd(&ids);
    r.desk.inspect([&](ScriptedDialog& d) {
              EXPECT_EQ(d.lines(res::kIoTestList).size(), 2u);  // channel 0 listed
              dropIds = true;
          })
        .click(res::kIoTestFirstChannel + 1)
        .expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{"ID读取失败,请重试一次!"}));
            EXPECT_TRUE(d.isChecked(res::kIoTestFirstChannel + 1));
        })
        // A set on the channel still reads no states behind lines it has not listed.
        .click(res::kIoTestSet)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.lines(res::kIoTestList), (std::vector<std::string>{"ID读取失败,请重试一次!"}));
        })
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
    const auto heard = r.heard();
    // Neither the failed listing nor the later set may ask for channel 1's states, since there are
    // no ID lines to put them behind.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "~671\r"), 0);
    // The kept ID text is cleared as well, so a later refresh can't bring back what channel 0 had
    // listed.
    EXPECT_TRUE(r.app.io.idListText[0].empty());
}

TEST(IoTestDialog, EchoingConverterReadsTheRefreshAtTheNormalOffset)
{
    IoRig r(testrig::inlineBus(R"({"baud": 9600, "converter": {"kind": "rs232", "echo": true},
        "modules": [{"address": "0x2B", "model": 6184, "workMode": "search",
                     "channels": [{"units": [], "ioUnits": [{"inputs": 1, "outputs": 1}, {"inputs": 0, "outputs": 1}]}]}]})"));
    ASSERT_TRUE(r.select(0x2B));
    ASSERT_TRUE(r.app.state.echoPresent);
    // The set frame "@2B0010\r" is 8 bytes long, the refresh "~2B0\r" only 5. Behind an echoing
    // converter the reply starts after the echo, so the offset has to be back at 5 before the
    // refresh is read. An offset left at 8 would take the states from the wrong bytes. The second
    // unit's change from 0/1 to 0/0 shows that they were read at the right place.
    r.desk.chooseLine(res::kIoTestList, 1)
        .click(res::kIoTestOn)
        .click(res::kIoTestSet)
        .inspect([&](ScriptedDialog& d) {
            const auto lines = d.lines(res::kIoTestList);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_TRUE(lines[0].ends_with("--1/1")) << lines[0];
            EXPECT_TRUE(lines[1].ends_with("--0/0")) << lines[1];
            EXPECT_EQ(r.app.state.replyOffset, 5);
        })
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
    // The first two frames are the ID and state requests of the opening, so the set is the third.
    EXPECT_EQ(r.heard().at(2), "@2B0010\r");
}

TEST(IoTestDialog, OtherModelsOpenEmpty)
{
    IoRig r;
    // The search found this module, but it is another model: neither the channel button nor the
    // set may put a frame on the bus.
    ASSERT_TRUE(r.select(0x56));
    r.desk.inspect([](ScriptedDialog& d) { EXPECT_TRUE(d.lines(res::kIoTestList).empty()); })
        .click(res::kIoTestFirstChannel + 1)
        .click(res::kIoTestSet)
        .click(res::kIoTestExit);
    runIoTestDialog(r.cx);
    r.desk.requireScriptDone();
    EXPECT_TRUE(r.heard().empty());
}

}  // namespace
}  // namespace rxq
