// Dialog 117 on the demo's 6183 behind the fake line: the stored bytes at opening, writing the
// outputs, the patrol on timer 60 and every way it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "io/dio_dialog.h"
#include "io_rig.h"
#include "resources/io_dialogs.h"

namespace rxq {
namespace {

namespace res = resources;
using iotest::IoRig;
using iotest::MangledReplies;
using ui::testing::ScriptedDesktop;
using ui::testing::ScriptedDialog;

// Plays scripted clicks, waits and expected messages against the dialog and checks the outcome on
// its controls, in the stored module state, in the simulated module and in the frames it heard. A
// test first queues the script on r.desk, then runDioDialog works through it, and
// requireScriptDone shows that no step was left over. Inputs are asked for with "#560\r"; outputs
// are written as "/56", one raw byte and a CR. To spoil replies, some tests put a wrapper between
// the line and the simulator's far end.
constexpr uint8_t kDio = 0x56;

// Counts whole frames that match exactly, so a write of another byte is not counted.
long countOf(const std::vector<std::string>& frames, const std::string& frame)
{
    return std::count(frames.begin(), frames.end(), frame);
}

// Both bytes are active low: a 0 bit means a visible lamp or a checked box. With inputs 0xFE, bit
// 0 is 0, so lamp 0 shows and the other seven are hidden. The hex texts are passed separately, so
// they are checked against literals and not derived from the bytes.
void expectShown(const ScriptedDialog& d, const char* inputs, const char* outputs, uint8_t inputByte, uint8_t outputByte)
{
    EXPECT_EQ(d.text(res::kDioInputHex), inputs);
    EXPECT_EQ(d.text(res::kDioOutputHex), outputs);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.isVisible(res::kDioFirstLamp + i), !((inputByte >> i) & 1)) << "lamp " << i;
        EXPECT_EQ(d.isChecked(res::kDioFirstOutputBox + i), !((outputByte >> i) & 1)) << "box " << i;
    }
}

TEST(DioDialog, OpensOnTheSearchedBytesAndWritesTheCheckedOutputs)
{
    // Five-byte replies, and the six-byte form (one more character before the CR).
    for (const int length : {5, 6}) {
        SCOPED_TRACE(length);
        IoRig r;
        ASSERT_TRUE(r.opened && r.select(kDio));
        r.module(kDio).ioReplyLength = length;
        r.desk.inspect([](ScriptedDialog& d) {
                  expectShown(d, "FE", "FF", 0xFE, 0xFF);  // what the search left, no bus traffic
                  EXPECT_TRUE(d.isChecked(res::kDioNormalMode));
                  EXPECT_FALSE(d.isChecked(res::kDioPatrolMode));
                  EXPECT_EQ(d.focus(), res::kDioRefresh);
              })
            .inspect([&](ScriptedDialog&) {
                // Nothing has been sent yet, so the FE on show came from the stored state. The
                // module's inputs change only now, which means that 3C can reach the dialog
                // through a refresh alone.
                EXPECT_TRUE(r.heard().empty());
                r.module(kDio).dioInputs = 0x3C;
            })
            .click(res::kDioFirstOutputBox + 0)
            .click(res::kDioFirstOutputBox + 7)
            .click(res::kDioRefresh)
            .inspect([](ScriptedDialog& d) { expectShown(d, "3C", "7E", 0x3C, 0x7E); })
            .click(res::kDioExit);
        EXPECT_EQ(runDioDialog(r.cx), 1091);
        r.desk.requireScriptDone();
        // Checking boxes 0 and 7 clears those bits of FF and gives 7E. The outputs are written
        // before the inputs are read, and the order of the two frames is part of the check.
        EXPECT_EQ(r.heard(), (std::vector<std::string>{"/56\x7E\r", "#560\r"}));
        EXPECT_EQ(r.module(kDio).dioOutputs, 0x7E);
        EXPECT_EQ(dioOutputState(r.app.modules.current()), 0x7E);
        EXPECT_EQ(dioInputState(r.app.modules.current()), 0x3C);
    }
}

TEST(DioDialog, SilentModuleIsReportedAndTheBytesStay)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    r.bus().setSilenced(kDio, true);
    // Box 2 would turn the outputs into FB. With no answer, the stored bytes stay FF and FE, as
    // the last two checks show.
    r.desk.click(res::kDioFirstOutputBox + 2)
        .click(res::kDioRefresh)
        .expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
        .click(res::kDioExit);
    runDioDialog(r.cx);
    r.desk.requireScriptDone();
    EXPECT_EQ(dioOutputState(r.app.modules.current()), 0xFF);
    EXPECT_EQ(dioInputState(r.app.modules.current()), 0xFE);
}

// A converter that answers the output frame with another byte than the one written.
class WrongOutputByte final : public platform::LineFarEnd {
public:
    // Keeps a reference, so the inner far end must outlive this object.
    explicit WrongOutputByte(platform::LineFarEnd& inner) : inner_(inner) {}
    std::vector<platform::Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) override
    {
        auto out = inner_.receive(bytes, baud, nowMs);
        // Replies to the output frame alone are altered; input requests pass through untouched.
        // The test for empty comes first because bytes[0] needs a byte.
        if (!bytes.empty() && bytes[0] == '/')
            for (auto& e : out)
                if (e.bytes.size() > 3)
                    e.bytes[3] ^= 0xFF;
        return out;
    }

private:
    platform::LineFarEnd& inner_;
};

TEST(DioDialog, OutputsTheModuleDidNotTakeAreReported)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    WrongOutputByte wrong(r.rig.sim->farEnd);
    r.rig.line.setFarEnd(&wrong);
    r.desk.click(res::kDioFirstOutputBox + 1)
        .click(res::kDioRefresh)
        .expectMessage("输出失败,请重试一次!", "系统提示")
        // The boxes show the outputs as the module has them again.
        .inspect([](ScriptedDialog& d) { expectShown(d, "FE", "FF", 0xFE, 0xFF); })
        .click(res::kDioExit);
    runDioDialog(r.cx);
    r.desk.requireScriptDone();
    // Box 1 made the byte FD and the reply said 02, so the write is not entered in the stored
    // state.
    EXPECT_EQ(dioOutputState(r.app.modules.current()), 0xFF);
}

// mangle alters one reply in place; name labels the failure output.
struct Noise {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> mangle;
};

// Each entry breaks the form of a five-byte reply. In ">56", a data byte and CR, the flips turn
// '>' into '?', the '6' into '2' and the CR into 'M'; the other two change the length to 4 or 7.
const Noise kNoises[] = {
    {"lead", [](std::vector<uint8_t>& b) { b[0] ^= 0x01; }},
    {"address", [](std::vector<uint8_t>& b) { b[2] ^= 0x04; }},
    {"carriage return", [](std::vector<uint8_t>& b) { b.back() ^= 0x40; }},
    {"byte lost", [](std::vector<uint8_t>& b) { b.erase(b.begin() + 3); }},
    // One byte more is the six-byte form, which modules may send; two are not.
    {"two bytes added", [](std::vector<uint8_t>& b) { b.insert(b.begin() + 3, 2, 0x00); }},
};

TEST(DioDialog, InputsReplyOutOfFormIsNoAnswerAndWritesNothing)
{
    for (const Noise& noise : kNoises) {
        SCOPED_TRACE(noise.name);
        IoRig r;
        ASSERT_TRUE(r.select(kDio));
        // Differs from the stored FE, so a noisy reply taken by mistake would show in the dialog
        // and in the patrol's writes.
        r.module(kDio).dioInputs = 0x3C;
        // Replies to '#' requests are mangled and those to '/' writes are not, so the refresh gets
        // its outputs through and fails on the inputs.
        MangledReplies mangled(r.rig.sim->farEnd, '#', noise.mangle);
        r.rig.line.setFarEnd(&mangled);
        // Normal mode: the operator is told, the stored input byte stays.
        r.desk.click(res::kDioRefresh)
            .expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
            .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kDioInputHex), "FE"); })
            // The patrol: each cycle reads the inputs and, their reply being noise, writes nothing.
            .click(res::kDioPatrolMode)
            .waitMs(3500)
            .click(res::kDioExit);
        runDioDialog(r.cx);
        r.desk.requireScriptDone();
        // One request from the refresh and three from the patrol, whose cycles fall at about 1, 2
        // and 3 seconds of the 3.5.
        EXPECT_EQ(countOf(r.heard(), "#560\r"), 4);
        EXPECT_EQ(countOf(r.heard(), "/56\x3C\r"), 0);
        EXPECT_EQ(r.module(kDio).dioOutputs, 0xFF);  // 刷新 wrote the unchecked boxes; the patrol nothing
        EXPECT_EQ(dioInputState(r.app.modules.current()), 0xFE);
    }
}

TEST(DioDialog, OutputsReplyOutOfFormIsNoAnswer)
{
    for (const Noise& noise : kNoises) {
        SCOPED_TRACE(noise.name);
        IoRig r;
        ASSERT_TRUE(r.select(kDio));
        // This time the replies to the write are spoiled. Unlike WrongOutputByte, which keeps the
        // form and changes the data, this counts as no answer and brings the warning.
        MangledReplies mangled(r.rig.sim->farEnd, '/', noise.mangle);
        r.rig.line.setFarEnd(&mangled);
        r.desk.click(res::kDioFirstOutputBox + 1)
            .click(res::kDioRefresh)
            .expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning)
            .click(res::kDioExit);
        runDioDialog(r.cx);
        r.desk.requireScriptDone();
        EXPECT_EQ(dioOutputState(r.app.modules.current()), 0xFF);
    }
}

// rxqsim's own noise: one bit of every reply of the 6183 flipped. A cycle whose input reply was hit
// outside its data byte writes nothing; the frames carry no checksum, so a flip inside the data
// byte cannot be told from a change of the inputs.
TEST(DioDialog, NoisyPatrolWritesOnlyFromRepliesInForm)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    r.module(kDio).dioInputs = 0xA5;
    r.module(kDio).faults.corruptProbability = 1.0;
    // A fixed seed makes the same bits flip on every run.
    r.bus().reseed(7);
    // Time for about forty cycles; the extra half second keeps the exit clear of a timer tick.
    r.desk.click(res::kDioPatrolMode).waitMs(40500).click(res::kDioExit);
    runDioDialog(r.cx);
    r.desk.requireScriptDone();
    const auto& log = r.bus().log().entries();
    int hitOutsideTheByte = 0;
    // Looks at each input request together with the entry after it, so the loop stops one short of
    // the end.
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].direction != "rx" || std::string(log[i].bytes.begin(), log[i].bytes.end()) != "#560\r")
            continue;
        ASSERT_EQ(log[i + 1].direction, "tx");
        const std::vector<uint8_t> clean{'>', '5', '6', 0xA5, '\r'};
        std::vector<uint8_t> got = log[i + 1].bytes;
        // Overwriting the data byte leaves just the damage outside it to compare. If the rest is
        // intact, the flip was inside the data byte, where a write may rightly follow, and the
        // pair is skipped.
        got[3] = 0xA5;
        if (got == clean)
            continue;
        ++hitOutsideTheByte;
        // In the log, entry i is the request, i + 1 its reply and i + 2 whatever the dialog sent
        // next. A log that ends at the reply counts as no write.
        const bool nextIsWrite = i + 2 < log.size() && !log[i + 2].bytes.empty() && log[i + 2].bytes[0] == '/';
        EXPECT_FALSE(nextIsWrite) << "a write followed the noisy input reply at " << log[i].atMs << " ms";
    }
    // Without enough replies damaged outside the data byte, the loop could pass having checked
    // next to nothing.
    EXPECT_GT(hitOutsideTheByte, 10);
}

TEST(DioDialog, PatrolCopiesTheInputsEverySecondAndRestartsFromRefresh)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    r.module(kDio).dioInputs = 0x5A;
    r.desk.click(res::kDioPatrolMode)
        .waitMs(1500)
        .inspect([&](ScriptedDialog& d) {
            // Inputs and outputs are both active low, so the patrol can copy the byte unchanged
            // and lamps and boxes show the same pattern. Waiting 1.5 seconds puts the look halfway
            // between two cycles.
            expectShown(d, "5A", "5A", 0x5A, 0x5A);
            EXPECT_EQ(r.module(kDio).dioOutputs, 0x5A);
            r.module(kDio).dioInputs = 0x0F;
        })
        .waitMs(1000)
        .inspect([&](ScriptedDialog& d) {
            expectShown(d, "0F", "0F", 0x0F, 0x0F);
            EXPECT_EQ(countOf(r.heard(), "#560\r"), 2);
        })
        // A box ends the patrol although "巡检模式" stays selected ...
        .click(res::kDioFirstOutputBox + 4)
        .waitMs(5000)
        .inspect([&](ScriptedDialog& d) {
            EXPECT_TRUE(d.isChecked(res::kDioPatrolMode));
            EXPECT_EQ(countOf(r.heard(), "#560\r"), 2);
        })
        // ... and "刷    新" starts it again instead of writing the boxes.
        .click(res::kDioRefresh)
        .waitMs(1500)
        .click(res::kDioExit);
    runDioDialog(r.cx);
    r.desk.requireScriptDone();
    const auto frames = r.heard();
    EXPECT_EQ(countOf(frames, "#560\r"), 3);
    // Once from the second cycle and once after the restart. The click on box 4 unchecked it, so
    // writing the boxes would have sent 1F.
    EXPECT_EQ(countOf(frames, "/56\x0F\r"), 2);
    EXPECT_FALSE(r.app.io.patrolActive);
}

TEST(DioDialog, PatrolStopsAndSaysSoWhenTheLinkIsLost)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    r.desk.click(res::kDioPatrolMode)
        .waitMs(1500)
        .inspect([&](ScriptedDialog&) { r.rig.line.vanish(); })
        .waitMs(1000)
        .expectMessage("已断开", "系统提示", ui::Icon::Warning)
        .waitMs(5000)
        .click(res::kDioExit);
    runDioDialog(r.cx);
    r.desk.requireScriptDone();
    EXPECT_EQ(countOf(r.heard(), "#560\r"), 1);
    // Five more seconds passed after the message, so a patrol still running would have reported
    // the loss again.
    EXPECT_EQ(r.desk.messages().size(), 1u);
    EXPECT_FALSE(r.app.io.patrolActive);
}

// ends is true when the stop itself closes the dialog; the test must then not queue another click
// on Exit.
struct StopCase {
    const char* name;
    std::function<void(ScriptedDesktop&)> stop;
    bool ends;
};

// googletest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class DioPatrolStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(DioPatrolStop, NoCycleAfterwards)
{
    IoRig r;
    ASSERT_TRUE(r.select(kDio));
    r.desk.click(res::kDioPatrolMode).waitMs(1500);
    // Adds the stop to the script after one full cycle; nothing happens until runDioDialog plays
    // it. Where the dialog stays open, the five seconds below leave room for a patrol that failed
    // to stop to send again.
    GetParam().stop(r.desk);
    if (!GetParam().ends)
        r.desk.waitMs(5000).click(res::kDioExit);
    // The result is the same whether the dialog is left by Exit or by the close box.
    EXPECT_EQ(runDioDialog(r.cx), 1091);
    r.desk.requireScriptDone();
    EXPECT_EQ(countOf(r.heard(), "#560\r"), 1);
    EXPECT_FALSE(r.app.io.patrolActive);
}

// The last argument makes each case's name part of the test name, so these names must have no
// spaces and be unique.
INSTANTIATE_TEST_SUITE_P(
    Ways, DioPatrolStop,
    ::testing::Values(StopCase{"NormalMode", [](ScriptedDesktop& d) { d.click(res::kDioNormalMode); }, false},
                      StopCase{"OutputBox", [](ScriptedDesktop& d) { d.click(res::kDioFirstOutputBox + 3); }, false},
                      StopCase{"Exit", [](ScriptedDesktop& d) { d.click(res::kDioExit); }, true},
                      StopCase{"CloseBox", [](ScriptedDesktop& d) { d.closeBox(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rxq
