// What modules do over time: baud rates, configuration, reset pauses, numbering, work mode.
#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "core/control.h"

using namespace std::string_literals;

namespace {

// The modules differ on purpose: only the first has a work mode, and they listen at different
// rates. The three sensors of the first set its restart time and the valid positions in number
// downloads.
const char* kTwoModules = R"({
  "modules": [
    {"address": 1, "model": 5586, "type": "0x80", "workMode": "search", "baud": 9600,
     "channels": [{"units": [{"family": "0x28"}, {"family": "0x28"}, {"family": "0x28"}]}]},
    {"address": 2, "model": 5586, "type": "0x80", "baud": 19200, "channels": [{"units": [{"family": "0x28"}]}]}
  ]})";

// A frame at the wrong rate gets silence, not a refusal, so each module is asked at both rates.
TEST(Behaviour, AModuleHearsOnlyFramesAtItsOwnRate)
{
    simtest::BusFixture bus(kTwoModules);
    EXPECT_EQ(bus.ask("$01M\r", 0, 9600), "!01RXQ5586\r");
    EXPECT_EQ(bus.ask("$01M\r", 0, 19200), "");
    EXPECT_EQ(bus.ask("$02M\r", 0, 9600), "");
    EXPECT_EQ(bus.ask("$02M\r", 0, 19200), "!02RXQ5586\r");
}

TEST(Behaviour, ConfigurationAnswersThenMovesAddressAndRate)
{
    simtest::BusFixture bus(kTwoModules);
    // Old address 01, new address 05, type 80, baud code 07 for 19200, then 00. The answer still
    // comes from the old address at the old rate; the lines below find the module only at the new
    // ones.
    EXPECT_EQ(bus.ask("%0105800700\r"), "!01\r");
    EXPECT_EQ(bus.ask("$01M\r"), "");
    EXPECT_EQ(bus.ask("$05M\r", 1000, 9600), "");
    EXPECT_EQ(bus.ask("$052\r", 1000, 19200), "!05800700\r");
    // A wrong type code, a baud code out of range or lower-case digits are refused.
    for (const char* frame : {"%0506810700\r", "%0506800900\r", "%050a800700\r"}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(bus.ask(frame, 2000, 19200), "?05\r");
    }
}

TEST(Behaviour, DownloadedNumbersTakeEffectAfterTheResetPause)
{
    simtest::BusFixture bus(kTwoModules);
    // Position and number are both sent with 0x10 added: 0x10 is the first sensor and 0x15 the
    // number 5, so 0x51 below is 65.
    EXPECT_EQ(bus.ask("/010\x10\x15\r"), "!01\r");
    EXPECT_EQ(bus.ask("/010\x12\x15\r"), "!01\r");
    EXPECT_EQ(bus.ask("/010\x13\x15\r"), "?01\r");  // no fourth sensor
    EXPECT_EQ(bus.ask("/010\x10\x51\r"), "?01\r");  // number 65
    // Before the restart the list still shows the old numbers 0, 1, 2. The s suffix keeps the zero
    // bytes, which would otherwise end the literal.
    EXPECT_EQ(bus.ask("*010\r"), ">01\0\3\0\1\2\r"s);
    EXPECT_EQ(bus.ask("&019\r", 2000), ">01\r");
    // Three sensors: restart takes 3000 + 3 x 40 ms; the module is deaf meanwhile.
    EXPECT_EQ(bus.ask("*010\r", 2000 + 3119), "");
    EXPECT_EQ(bus.ask("*010\r", 2000 + 3120), ">01\0\3\x05\1\x05\r"s);
    // Two sensors now share number 5: warning bit of channel 0, fault code with the warning flag.
    EXPECT_EQ(bus.ask("$01E\r", 6000), "!01020001\r");
}

TEST(Behaviour, InjectedRefusalsRefuseTheNextNumberDownloadsOnly)
{
    simtest::BusFixture bus(kTwoModules);
    // The count is used up by number downloads: two are refused and the third goes through.
    EXPECT_EQ(sim::applyControlLine(bus.simulation.bus(), "refuse 1 2").answer, "ok");
    EXPECT_EQ(bus.ask("/010\x10\x15\r"), "?01\r");
    EXPECT_EQ(bus.ask("/010\x10\x15\r"), "?01\r");
    EXPECT_EQ(bus.ask("/010\x10\x15\r"), "!01\r");
    EXPECT_EQ(bus.ask("$01M\r"), "!01RXQ5586\r");  // other commands are never refused
    EXPECT_EQ(sim::applyControlLine(bus.simulation.bus(), "refuse 1").answer, "error: usage: refuse ADDR COUNT");
}

TEST(Behaviour, WorkModeIsStoredWithAPause)
{
    simtest::BusFixture bus(kTwoModules);
    EXPECT_EQ(bus.ask("$01W\r", 0), "!01\r");
    // The pause runs from the command at 0 and ends at 3030 ms exactly; the later one runs from
    // 4000 to 7030.
    EXPECT_EQ(bus.ask("$01R\r", 3029), "");
    EXPECT_EQ(bus.ask("$01R\r", 3030), "!011\r");
    EXPECT_EQ(bus.ask("$01N\r", 4000), "!01\r");
    EXPECT_EQ(bus.ask("$01R\r", 7030), "!010\r");
    EXPECT_EQ(bus.ask("$02W\r", 0, 19200), "?02\r");  // a module without a work mode
}

TEST(Behaviour, ItuAddressAndOffsetChangesApplyAtReset)
{
    simtest::BusFixture bus(R"({"modules": [{"address": 7, "model": 6243, "channels": [
        {"units": [{"itu": 1, "number": 1, "temperature": 20.0}, {"itu": 2, "number": 2}]}]}]})");
    EXPECT_EQ(bus.ask("@070011 05\r").size(), 0u);  // 11 bytes: not a frame
    // Channel 0, unit 01, then 1 for a new number, here 05. In the next frame the 2 in that place
    // sets an offset, and the unit already answers to 05 although the list shows 1 until the
    // reset.
    EXPECT_EQ(bus.ask("@07001105\r"), "!07\r");
    EXPECT_EQ(bus.ask("@070052F3\r"), "!07\r");  // offset -0.3 to the new address, before reset
    EXPECT_EQ(bus.ask("@070022A3\r"), "?07\r");  // kind 2 has no offset
    EXPECT_EQ(bus.ask("*070\r"), ">07\0\2\1\2\r"s);
    EXPECT_EQ(bus.ask("&079\r", 2000), ">07\r");
    EXPECT_EQ(bus.ask("*070\r", 9000), ">07\0\2\5\2\r"s);
    EXPECT_EQ(bus.ask("&070\r", 9000).substr(5, 3), "\x01\x51\x13"s);
    // 20.0 - 0.3 = 19.7 degrees in sign-magnitude sixteenths: 315 = 0x13B.
    EXPECT_EQ(bus.ask("#070\r", 9000).substr(5, 4), "\x00\x64\x3B\x01"s);
}

TEST(Behaviour, UnpluggedSensorFailsAtOnceAndLeavesTheListAtRestart)
{
    simtest::BusFixture bus(kTwoModules);
    sim::Bus& b = bus.simulation.bus();
    ASSERT_TRUE(b.setPresent({1, 0, 1}, false));
    // Values follow the five header bytes, four bytes each, so the second sensor starts at 9.
    EXPECT_EQ(bus.ask("#010\r").substr(9, 4), "\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ(bus.ask("&019\r", 2000), ">01\r");
    EXPECT_EQ(bus.ask("$016\r", 9000), "!01010200000000000000\r");
    // The scenario position is still 2, but with the second sensor gone from the list its value
    // has moved up to offset 9: 0x01E0 = 480 sixteenths = 30.0.
    ASSERT_TRUE(b.setTemperature({1, 0, 2}, 30.0));
    EXPECT_EQ(bus.ask("#010\r", 9000).substr(9, 2), "\xE0\x01"s);
}

TEST(Behaviour, ValueFunctionsFollowBusTime)
{
    simtest::BusFixture bus(R"({"modules": [{"address": 1, "model": 5586, "type": "0x80", "channels": [{"units": [
        {"temperature": {"step": {"before": 25, "after": 36, "at": 10}}},
        {"temperature": {"ramp": {"from": 0, "to": 10, "start": 0, "duration": 10}}},
        {"temperature": {"sine": {"mean": 20, "amplitude": 4, "period": 40}}}]}]}]})");
    // The step already has its new value at 10 s, the ramp holds its end value afterwards, and the
    // sine is at 20 + 4 a quarter period in and at 20 - 4 after three quarters. Times also run
    // backwards between rows, so a value may depend only on the time asked for.
    struct Case {
        int64_t atMs;
        int unit;
        int raw;  // sixteenths of a degree
    } cases[] = {
        {9999, 0, 25 * 16}, {10000, 0, 36 * 16}, {0, 1, 0}, {5000, 1, 5 * 16}, {60000, 1, 10 * 16},
        {10000, 2, 24 * 16}, {30000, 2, 16 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atMs);
        const std::string reply = bus.ask("#010\r", c.atMs);
        ASSERT_EQ(reply.size(), 5u + 3 * 4 + 1);
        // The casts stop a byte such as 0x90 from being sign-extended where char is signed, which
        // would spoil the high bits.
        EXPECT_EQ(static_cast<uint8_t>(reply[5 + 4 * c.unit]) | static_cast<uint8_t>(reply[6 + 4 * c.unit]) << 8, c.raw);
    }
}

}  // namespace
