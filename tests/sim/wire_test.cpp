// Framing, faults, gateway forwarding, the UDP responder and control lines.
#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "core/control.h"
#include "core/discovery.h"
#include "core/framer.h"
#include "core/wire_schedule.h"

#include <cmath>
#include <random>

using namespace std::string_literals;

namespace {

// Indices 0 and 1 on channel 0 are the only units here, which is why control lines that name index
// 9 are refused.
const char* kOne = R"({"modules": [{"address": 1, "model": 5586, "type": "0x80",
    "channels": [{"units": [{"family": "0x28"}, {"family": "0x28"}]}]}]})";

TEST(Framer, CutsFramesSkipsNoiseAndKeepsRawCarriageReturns)
{
    sim::Framer framer;
    using Frames = std::vector<std::vector<uint8_t>>;
    // Each call returns just the frames completed by that piece, while the framer keeps an
    // unfinished start for the next call; atMs is what lets it notice a pause.
    auto feed = [&](std::string_view text, int64_t atMs) {
        Frames frames;
        framer.feed(simtest::bytes(text), atMs, [&](std::span<const uint8_t> f) { frames.emplace_back(f.begin(), f.end()); });
        return frames;
    };
    EXPECT_EQ(feed("ABC\xFF$01", 0), Frames{});
    EXPECT_EQ(feed("M\r#010\r", 5), (Frames{simtest::bytes("$01M\r"), simtest::bytes("#010\r")}));
    // The CR straight after "/56" is taken as a byte of the frame, and the second one ends it.
    // Cutting at the first CR would give a short frame and a stray byte.
    EXPECT_EQ(feed("/56\r\r", 10), Frames{simtest::bytes("/56\r\r")});
    // The rest comes 80 ms later, against 5 ms for the split frame above that was still joined.
    EXPECT_EQ(feed("$01", 20), Frames{});
    EXPECT_EQ(feed("M\r", 100), Frames{});  // the pause dropped the start
}

TEST(Faults, SeededFaultsRepeatAndSilentAfterCounts)
{
    // Builds a new bus for each run, so the seed is the only thing that can differ between two
    // runs. The questions are 100 ms apart, which leaves each reply time to end before the next
    // frame.
    auto run = [](uint64_t seed) {
        simtest::BusFixture bus(R"({"faults": {"drop": 0.3, "corrupt": 0.3, "garbage": 0.1}, "modules": [
            {"address": 1, "channels": [{"units": [{}]}]}]})");
        bus.simulation.bus().reseed(seed);
        std::vector<std::string> replies;
        for (int i = 0; i < 40; ++i)
            replies.push_back(bus.ask("$01M\r", i * 100));
        return replies;
    };
    const auto first = run(11);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
    // With a drop probability of 0.3, about 12 of the 40 replies are expected to be lost. The
    // bounds are loose on purpose, as they only show that faults occur and that many replies still
    // come through whole.
    EXPECT_GT(std::count(first.begin(), first.end(), ""), 3);
    EXPECT_GT(std::count(first.begin(), first.end(), "!01RXQ5583\r"), 10);

    simtest::BusFixture silent(R"({"modules": [{"address": 1, "faults": {"silentAfter": 2, "delayMs": 40}}]})");
    auto reply = silent.simulation.bus().hear(simtest::bytes("$01M\r"), 9600, 0, "test");
    ASSERT_TRUE(reply);
    // The configured 40 ms are added to the module's own 3 ms.
    EXPECT_EQ(reply->delayMs, 43);
    EXPECT_NE(silent.ask("$01F\r"), "");
    // The $01M above counts as the first reply and the $01F before this as the second, so silence
    // starts with the third question.
    EXPECT_EQ(silent.ask("$01F\r"), "");
}

TEST(Faults, AimedFaultsTouchOnlyTheRepliesToTheirCommand)
{
    simtest::BusFixture bus(R"({"faults": {"only": "$AAF", "drop": 1.0}, "modules": [
        {"address": 1, "channels": [{"units": [{}]}, {"units": [{}]}],
         "faults": [{"only": "#AA0", "corrupt": 1.0}, {"only": "$AAM", "delayMs": 30}, {"delayMs": 2}]},
        {"address": 2, "channels": [{"units": [{}]}]}]})");
    sim::Bus& b = bus.simulation.bus();
    // The same modules without faults: the twin's replies are the reference for what the faulty
    // bus should or should not have changed.
    simtest::BusFixture clean(R"({"modules": [{"address": 1, "channels": [{"units": [{}]}, {"units": [{}]}]},
        {"address": 2, "channels": [{"units": [{}]}]}]})");
    for (int i = 0; i < 5; ++i) {
        const std::string corrupt = bus.ask("#010\r");
        ASSERT_EQ(corrupt.size(), clean.ask("#010\r").size());
        EXPECT_NE(corrupt, clean.ask("#010\r"));  // one bit flipped every time
    }
    // Same module and same command letter, but channel 1: the aim "#AA0" includes the channel
    // digit, so this reply is left alone.
    EXPECT_EQ(bus.ask("#011\r"), clean.ask("#011\r"));
    EXPECT_EQ(bus.ask("#020\r"), clean.ask("#020\r"));  // "AA" is the module's own address
    EXPECT_EQ(bus.ask("$01F\r"), "");                     // the bus's aimed fault, on every module
    EXPECT_EQ(bus.ask("$02F\r"), "");
    // Delays add up: 3 ms of the module itself, 2 from its entry without an aim and 30 from the
    // one aimed at $AAM. The next two lines take the parts away again, first the aimed delay, then
    // the general one.
    EXPECT_EQ(b.hear(simtest::bytes("$01M\r"), 9600, 0, "test")->delayMs, 3 + 2 + 30);
    EXPECT_EQ(b.hear(simtest::bytes("$012\r"), 9600, 0, "test")->delayMs, 3 + 2);
    EXPECT_EQ(b.hear(simtest::bytes("$02M\r"), 9600, 0, "test")->delayMs, 3);

    // Set at run time, aimed at a literal frame or with AA; cleared again.
    const struct {
        const char* line;
        const char* answer;
    } lines[] = {
        {"fault 2 delay 30 #AA0", "ok"},
        {"fault 2 corrupt 1 $02M", "ok"},
        {"fault 2 drop 1.5", "error: a probability is 0..1"},
        {"fault 2 delay -1", "error: a delay is 0..60000 ms"},
        {"fault 2 jitter 1", "error: usage: fault ADDR drop|corrupt|garbage|delay VALUE [FRAME] or fault ADDR clear"},
        {"fault 3 drop 1", "error: no module at address 3"},
        {"fault 2 drop 2 #AA6", "error: a probability is 0..1"},
        {"fault 2 jitter 1 $AAF", "error: usage: fault ADDR drop|corrupt|garbage|delay VALUE [FRAME] or fault ADDR clear"},
    };
    for (const auto& c : lines)
        EXPECT_EQ(sim::applyControlLine(b, c.line).answer, c.answer) << c.line;
    // Two lines with a frame were accepted and two were refused, one for its value and one for its
    // fault name. An entry created before those checks would make the count 3 or 4.
    EXPECT_EQ(b.module(2)->faults.aimed.size(), 2u) << "a refused line leaves no aimed fault behind";
    // AA in the line given at run time stood for 02, so the delay applies here: 3 + 30.
    EXPECT_EQ(b.hear(simtest::bytes("#020\r"), 9600, 0, "test")->delayMs, 33);
    EXPECT_NE(bus.ask("$02M\r"), clean.ask("$02M\r"));
    // Clearing also removes what the scenario set, not just what a line added: the corruption
    // aimed at #AA0 and both delays of module 1 are gone in the two checks that follow.
    EXPECT_EQ(sim::applyControlLine(b, "fault 1 clear").answer, "ok");
    EXPECT_EQ(bus.ask("#010\r"), clean.ask("#010\r"));
    EXPECT_EQ(b.hear(simtest::bytes("$01M\r"), 9600, 0, "test")->delayMs, 3);
}

TEST(Faults, AimedFaultFollowsTheAddressTheFrameWasSentTo)
{
    // The configuration frame moves the module to 05; its reply is still the one aimed at.
    simtest::BusFixture bus(R"({"modules": [{"address": 1, "faults": {"only": "%AA", "drop": 1.0}}]})");
    // The aim is matched with the address in the frame, 01. Matched with the address after the
    // move it would read "%05", and the reply would get through.
    EXPECT_EQ(bus.ask("%0105800600\r"), "");
    // Shows that only the reply was dropped: the module did carry out the command and now answers
    // at 05, where nothing is aimed at this question.
    EXPECT_EQ(bus.ask("$05M\r"), "!05RXQ5583\r");
}

TEST(Faults, CollidingRepliesMeetOnTheWire)
{
    simtest::BusFixture bus(R"({"modules": [{"address": 1, "name": "RXQ5586"}, {"address": 1, "name": "RXQ5583"}]})");
    // Replies sent together combine bit by bit with AND: 0x36 & 0x33 = 0x32. The bytes before and
    // after are equal in both replies and come out unchanged.
    EXPECT_EQ(bus.ask("$01M\r"), "!01RXQ5582\r");  // '6' & '3' = '2'
}

// The bus is half duplex: a frame on the wire while a reply is garbled and heard by nobody.
TEST(Faults, FrameDuringAReplyIsHeardByNobody)
{
    // The 14 ms are added to the module's own 3, so the reply to a frame complete at 1000 starts
    // at 1017.
    simtest::BusFixture bus(R"({"modules": [{"address": 1, "faults": {"delayMs": 14}}, {"address": 2}]})");
    // $01M complete at 1000: its 11-byte reply is on the wire from 1017 to 1029 at 9600 baud.
    EXPECT_EQ(bus.ask("$01M\r", 1000), "!01RXQ5583\r");
    EXPECT_EQ(bus.ask("$02M\r", 1020), "");                // on the wire 1014..1020: met the reply
    // Five bytes take about 5.2 ms at 9600 baud, so a frame complete at 1036 began at about 1030,
    // just after the reply ended at 1029.
    EXPECT_EQ(bus.ask("$02M\r", 1036), "!02RXQ5583\r");  // after it: answered
    EXPECT_EQ(bus.simulation.bus().log().entries()[3].direction, "collision");
}

TEST(Gateway, ForwardsAtItsRateAndSplitsReplies)
{
    simtest::BusFixture bus(R"({"gateway": {"baud": 19200, "replySegments": 3}, "modules": [
        {"address": 1, "baud": 19200, "model": 5586, "type": "0x80"}]})");
    auto segments = bus.simulation.gateway().receive(simtest::bytes("$01M\r"), 1000);
    ASSERT_EQ(segments.size(), 3u);
    std::string joined;
    for (const auto& s : segments)
        joined += std::string(s.bytes.begin(), s.bytes.end());
    EXPECT_EQ(joined, "!01RXQ5586\r");
    // 5 frame bytes (3 ms) + 3 ms module + 11 reply bytes (6 ms) at 19200.
    EXPECT_EQ(segments[0].startMs, 1012);
    // The first piece leaves once the whole reply has crossed the bus, 1000 + 3 + 3 + 6 = 1012,
    // and the second 5 ms later. A client therefore cannot count on getting a reply in one read.
    EXPECT_EQ(segments[1].startMs, 1017);
    EXPECT_EQ(bus.simulation.bus().log().entries().front().transport, "tcp");
}

// A bare request is four bytes with the code in the last one; requests that carry data append it
// to this.
std::vector<uint8_t> query(uint8_t code) { return {0, 0, 0, code}; }

TEST(Discovery, IdentifyConfigBaudChangeAndAddressSet)
{
    sim::GatewayConfig gw = sim::makeGatewayConfig({0x00, 0x20, 0x4A, 0x11, 0x22, 0x33}, {0, 0, 0, 0}, 10001, 9600);
    auto identify = sim::answerDatagram(gw, query(0xF6));
    ASSERT_TRUE(identify);
    ASSERT_EQ(identify->size(), 30u);
    // The hardware address fills the last six of the 30 bytes, 24 to 29.
    EXPECT_EQ(std::vector<uint8_t>(identify->begin() + 24, identify->end()), (std::vector<uint8_t>{0x00, 0x20, 0x4A, 0x11, 0x22, 0x33}));

    auto config = sim::answerDatagram(gw, query(0xF8));
    ASSERT_TRUE(config);
    ASSERT_EQ(config->size(), 124u);
    EXPECT_EQ(std::vector<uint8_t>(config->begin() + 4, config->begin() + 8), (std::vector<uint8_t>{0, 0, 0, 0}));  // dynamic
    EXPECT_EQ((*config)[21], 2);  // 9600
    // The port is stored low byte first: 10001 is 0x2711, so byte 24 holds 0x11 and byte 25 holds
    // 0x27.
    EXPECT_EQ((*config)[24] | (*config)[25] << 8, 10001);

    std::vector<uint8_t> change = query(0xFA);
    // The 120 bytes after the reply's four-byte head are sent back behind a new head, so the
    // setting changed next is the only difference from the current configuration.
    change.insert(change.end(), config->begin() + 4, config->end());
    // Byte 17 of the record, after the four-byte head, is the rate code read above at index 21.
    change[4 + 17] = 0;  // 38400
    auto ack = sim::answerDatagram(gw, change);
    ASSERT_TRUE(ack);
    EXPECT_EQ((*ack)[3], 0xFB);
    EXPECT_EQ(gw.baud(), 38400);
    change[4 + 17] = 7;
    // Rate code 7 is refused with 0xFE in place of 0xFB, and the check below shows that the rate
    // set before stays in force.
    EXPECT_EQ((*sim::answerDatagram(gw, change))[3], 0xFE);
    EXPECT_EQ(gw.baud(), 38400);

    for (uint8_t macTail : {0x23, 0x22}) {
        std::vector<uint8_t> set = query(0xFC);
        const std::string tag = "IP-SETUP";
        set.insert(set.end(), tag.begin(), tag.end());
        set.insert(set.end(), {0, 0, macTail, 0x33, 192, 168, 1, 100});
        // No answer is sent in either case, so the address itself is the only sign of whether the
        // request was taken.
        EXPECT_FALSE(sim::answerDatagram(gw, set));
        const auto expected = macTail == 0x22 ? std::array<uint8_t, 4>{192, 168, 1, 100} : std::array<uint8_t, 4>{0, 0, 0, 0};
        EXPECT_EQ(gw.address(), expected);
    }
    EXPECT_FALSE(sim::answerDatagram(gw, std::vector<uint8_t>{0, 0, 0, 0xF6, 0}));  // wrong length
    EXPECT_FALSE(sim::answerDatagram(gw, std::vector<uint8_t>{}));
}

TEST(Control, LinesChangeTheBus)
{
    simtest::BusFixture bus(kOne);
    sim::Bus& b = bus.simulation.bus();
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"temp 0x01 0 1 30.5", "ok"},
        {"unplug 1 0 0", "ok"},
        {"silence 1", "ok"},
        {"temp 1 0 9 20", "error: no such unit"},
        {"temp 2 0 0 20", "error: no module at address 2"},
        {"temp 1 0 0 warm", "error: usage: temp ADDR CH INDEX VALUE"},
        {"jump 1", "error: unknown command jump"},
        {"outputs 1", "ok 0xFF"},
        {"outputs 1 2", "error: usage: outputs ADDR"},
    };
    // The lines run in order on one bus and their effects stay: unit 0 remains unplugged and the
    // module silent for the questions after the loop.
    for (const Case& c : cases)
        EXPECT_EQ(sim::applyControlLine(b, c.line).answer, c.answer) << c.line;
    EXPECT_EQ(bus.ask("#010\r"), "");
    EXPECT_EQ(sim::applyControlLine(b, "wake 1").answer, "ok");
    // The unplugged unit 0 reads as four 0xFF bytes. Unit 1 was set to 30.5, and 30.5 * 16 = 488 =
    // 0x01E8, sent low byte first as E8 01. The setting was made before the silence and is still
    // there after waking.
    EXPECT_EQ(bus.ask("#010\r"), ">010:\xFF\xFF\xFF\xFF\xE8\x01\x4B\x46\r"s);
    EXPECT_TRUE(sim::applyControlLine(b, "quit").quit);
}

// Numbers are read as the C library reads them, the whole word or not at all; words are split at
// any blank.
TEST(Control, NumbersInCNotationAndWordsAtAnyBlank)
{
    simtest::BusFixture bus(kOne);
    sim::Bus& b = bus.simulation.bus();
    const char* usage = "error: usage: inputs ADDR BYTE";
    const struct {
        const char* line;
        const char* answer;
        int inputs;  // the byte taken, or -1 for none
    } inputs[] = {
        {"inputs 1 0x1F", "ok", 0x1F},
        {"inputs 1 017", "ok", 15},
        {"inputs 1 +9", "ok", 9},
        {"inputs\t1 \v\f 0X0a\r", "ok", 10},
        {"inputs 1 256", usage, -1},
        {"inputs 1 0x", usage, -1},
        {"inputs 1 99999999999999999999", usage, -1},
        {"inputs 1 1e2", usage, -1},
        {"inputs 1 5 6", usage, -1},
        {"inputs 1 5 6 7 8 9 10", usage, -1},
        {"inputs 0x1G 5", "error: expected a module address 0..255 after inputs", -1},
    };
    for (const auto& c : inputs) {
        // Set again before each line to a value that none of them writes, so a refused line that
        // still stored something is noticed.
        b.module(1)->dioInputs = 0xEE;
        EXPECT_EQ(sim::applyControlLine(b, c.line).answer, c.answer) << c.line;
        EXPECT_EQ(b.module(1)->dioInputs, c.inputs < 0 ? 0xEE : c.inputs) << c.line;
    }
    // The s suffix keeps the length of both literals; as plain C strings they would end at the NUL
    // and the test would compare something else.
    EXPECT_EQ(sim::applyControlLine(b, "inputs\0 1 7"s).answer, "error: unknown command inputs\0"s);  // a NUL is no blank
    const struct {
        const char* word;
        // Overflow and underflow are refused alike, 1e400 and 1e-400, while the word inf is taken
        // as a value. Digits followed by a letter, as in 20C, fail because the whole word has to
        // be a number.
        double celsius;  // NAN: refused
    } temps[] = {{"0x1p4", 16.0}, {"-2.5e1", -25.0}, {"inf", INFINITY}, {"1e400", NAN}, {"1e-400", NAN}, {"20C", NAN}};
    for (const auto& c : temps) {
        const std::string line = "temp 1 0 0 "s + c.word;
        // A known value before each line, so that after a refusal 99 must still be there.
        b.unit({1, 0, 0, false})->temperature = sim::ValueSource::constant(99.0);
        EXPECT_EQ(sim::applyControlLine(b, line).answer, std::isnan(c.celsius) ? "error: usage: temp ADDR CH INDEX VALUE" : "ok")
            << line;
        EXPECT_EQ(b.unit({1, 0, 0, false})->temperature.at(0), std::isnan(c.celsius) ? 99.0 : c.celsius) << line;
    }
}

// A line names the module it is about and changes no other: what lets a caller look only there.
TEST(Control, ALineChangesOnlyTheModuleItNames)
{
    simtest::BusFixture bus(R"({"modules": [
        {"address": 1, "model": 6184, "channels": [{"units": [{}], "ioUnits": [{}]}]},
        {"address": 2, "model": 6184, "channels": [{"units": [{}], "ioUnits": [{}]}]}]})");
    sim::Bus& b = bus.simulation.bus();
    // A copy by value, taken before the first line; a reference would compare the module with
    // itself.
    const sim::Module other = *b.module(2);
    for (const char* line : {"temp 1 0 0 30", "hum 1 0 0 40", "unplug 1 0 0", "plug 1 0 0", "unplug 1 0 0 io",
                             "silence 1", "wake 1", "inputs 1 5", "outputs 1", "refuse 1 3", "fault 1 drop 0.5",
                             "fault 1 delay 9 #AA0", "fault 1 clear", "swap 1 0 0 0x1234", "temp 1 9 9 1"}) {
        // The address is reported even when the line is refused for its unit, as with "temp 1 9 9
        // 1". Below, a line for an address without a module reports none.
        EXPECT_EQ(sim::applyControlLine(b, line).address, std::optional<uint8_t>(1)) << line;
        EXPECT_TRUE(*b.module(2) == other) << line;
    }
    for (const char* line : {"temp 3 0 0 1", "temp x", "quit", ""})
        EXPECT_EQ(sim::applyControlLine(b, line).address, std::nullopt) << line;
}

TEST(Control, SwapPutsAnotherSensorOfTheFamilyInThePlace)
{
    simtest::BusFixture bus(kOne);
    sim::Bus& b = bus.simulation.bus();
    // A reference into the bus, used again after the lines have run: the swap has to change this
    // unit in place for the checks at the end to see it.
    sim::Unit& u = *b.unit({1, 0, 1, false});
    // Any number but 0 would do; it lets the last check show that the swapped-in sensor starts
    // without the old one's number.
    u.number = 7;
    const uint8_t family = u.id[0];
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"swap 1 0 1", "error: usage: swap ADDR CH INDEX SERIAL (a 48-bit serial number)"},
        {"swap 1 0 1 -4", "error: usage: swap ADDR CH INDEX SERIAL (a 48-bit serial number)"},
        {"swap 1 0 1 0x1000000000000", "error: usage: swap ADDR CH INDEX SERIAL (a 48-bit serial number)"},
        {"swap 1 0 9 5", "error: no such sensor"},
        {"swap 1 0 1 0xABCDEF", "ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::applyControlLine(b, c.line).answer, c.answer) << c.line;
    // The family byte is kept and the serial number replaced, with the check byte worked out anew.
    // The largest serial is 48 bits, so 0x1000000000000, which is 2^48, is the first one refused.
    EXPECT_EQ(u.id, sim::makeRomId(family, 0xABCDEF));
    EXPECT_TRUE(sim::romIdValid(u.id));
    EXPECT_EQ(u.number, 0);
}

}  // namespace

namespace {

TEST(Robustness, MalformedFramesNeverBreakTheBus)
{
    auto demo = sim::loadScenarioFile(std::string(std::getenv("RXQ_SOURCE_DIR") ? std::getenv("RXQ_SOURCE_DIR") : ".") +
                                      "/sim/scenarios/demo.json");
    sim::Simulation simulation(std::move(demo));
    // The seed is fixed, so a failure comes back with the same frames on the next run.
    std::mt19937 rng(5300);
    const std::string leads = "$%#&*/^~@";
    const std::string commands = "2MFE6TRWN9012345678";
    int64_t now = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> frame;
        frame.push_back(static_cast<uint8_t>(leads[rng() % leads.size()]));
        // The address is looked up anew for each frame because earlier frames may have moved
        // modules; a list taken at the start would soon name addresses where nobody listens.
        for (char c : sim::hex2(static_cast<uint8_t>(simulation.bus().modules[rng() % simulation.bus().modules.size()].address)))
            frame.push_back(static_cast<uint8_t>(c));
        frame.push_back(static_cast<uint8_t>(commands[rng() % commands.size()]));
        const size_t extra = rng() % 8;
        // About two in three of these bytes are digits, so that some frames get past the first
        // checks. The others can be any value, even a CR, which may end a frame early.
        for (size_t k = 0; k < extra; ++k)
            frame.push_back(static_cast<uint8_t>(rng() % 3 ? '0' + rng() % 10 : rng() % 256));
        frame.push_back('\r');
        // Steps of 1 to 30 ms are often shorter than a frame and its reply, so overlaps on the
        // wire are exercised too.
        now += 1 + rng() % 30;
        for (const auto& e : simulation.serial().receive(frame, 9600, now))
            ASSERT_LE(e.bytes.size(), 5u + 8 * 512 + 1);
    }
    // Still a working bus afterwards (modules may have moved; the log kept every frame).
    EXPECT_GE(simulation.bus().log().heardFrames().size(), 20000u);
}

}  // namespace

namespace {

std::vector<int64_t> dueTimes(const std::vector<sim::TimedBytes>& out)
{
    std::vector<int64_t> times;
    for (const auto& t : out)
        times.push_back(t.dueUs);
    return times;
}

}  // namespace

TEST(WireSchedule, FramesTakeTheirWireTimeBackToBack)
{
    // Remembers when the line becomes free, so the order of the calls matters: each arrival
    // depends on the ones before.
    sim::LineClock line;
    EXPECT_EQ(line.arrival(1000, 9600, 5), 1000 + 5209);   // 5 bytes at 9600: 5.208 ms, rounded up
    EXPECT_EQ(line.arrival(2000, 9600, 5), 6209 + 5209);   // the line was still busy with the first
    // Long after the line went idle, so the time counts from the call again: 10 bits at 38400 baud
    // are 260.4 us, rounded up.
    EXPECT_EQ(line.arrival(50000, 38400, 1), 50000 + 261);
    // A rate of 0 takes no time at all instead of dividing by zero.
    EXPECT_EQ(sim::wireUs(0, 5), 0);
}

TEST(WireSchedule, RepliesCrossTheWireAndWaitForTheUsbLatencyTimer)
{
    // A 40-byte reply planned 3 ms after the frame arrived at 10.4 ms: its first byte is due one
    // byte time after 13.4 ms; without a latency timer in chunks of 16 bytes, with one of 16 ms at
    // the timer's ticks (16, 32 ms), every byte in the tick after it crossed.
    const std::vector<sim::Emission> reply{{13, std::vector<uint8_t>(40, 'x')}};
    const auto plain = sim::serialDeliveries(reply, 10, 10400, 10400, {9600, 0, 16});
    // The chunks end after 16, 32 and 40 bytes. Each time is rounded up from the start of the
    // reply, 32 bytes giving 33333.3 and so 33334, which keeps rounding errors from adding up.
    EXPECT_EQ(dueTimes(plain), (std::vector<int64_t>{13400 + 16667, 13400 + 33334, 13400 + 41667}));
    EXPECT_EQ(plain[0].bytes.size() + plain[1].bytes.size() + plain[2].bytes.size(), 40u);
    const auto usb = sim::serialDeliveries(reply, 10, 10400, 10400, {9600, 16, 16});
    // The last byte crosses at 13400 + 41667 = 55067 and waits for the tick at 64000. By the same
    // rule the four ticks carry 2, 15, 16 and 7 bytes.
    EXPECT_EQ(dueTimes(usb), (std::vector<int64_t>{16000, 32000, 48000, 64000}));
    size_t bytes = 0;
    for (const auto& t : usb)
        bytes += t.bytes.size();
    // Holding bytes back for a tick must neither lose nor repeat one.
    EXPECT_EQ(bytes, 40u);
    // An echo planned before the write was made is never due before it.
    const auto echo = sim::serialDeliveries({{5, {'$', '0', '1', 'M', '\r'}}}, 10, 10400, 9000, {9600, 0, 16});
    ASSERT_EQ(echo.size(), 1u);
    // The echo starts 5 ms before the frame's arrival, at 5400, and its five bytes end at 10609.
    // That is already later than the 9000 passed in, so the lower bound does not move it.
    EXPECT_EQ(echo[0].dueUs, 10400 - 5000 + 5209);
}
