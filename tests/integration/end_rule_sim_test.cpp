// The end rule against the simulator on the virtual clock: the demo bus behind a plain and an
// echoing converter and behind a gateway that splits every reply into small segments, with one
// module answering 30 ms late and every other address silent. The search table, the IDs and the
// values read with the end rule are those the prescribed waits read, in a fraction of the time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"
#include "child_process.h"

namespace rxq {
namespace {

// Searches a simulated bus and reads its channels twice, with replyEndRule off and then on, and
// requires equal results. Bus wires the simulator to a link for the chosen Transport,
// searchAndRead drives that link and flattens what it saw into an Outcome of strings, and the
// parameterized test compares two Outcomes. Reads are pinned to fixed times on the virtual clock,
// so a faster search cannot shift them. The last test makes the same comparison from outside, on
// the printed output of child processes.
enum class Transport { Serial, EchoingSerial, SegmentingGateway };

constexpr uint8_t kSlowModule = 0x23;
constexpr int kSlowMs = 30;
// A reply of 11 bytes goes out as segments of 3, 3, 3 and 2.
constexpr int kSegmentBytes = 3;
// Both timings read each channel at the same bus time, after the longest search.
constexpr int64_t kFirstReadMs = 200000;
// Reads start at 200000, 210000, 220000 and so on. A read has to finish within its 10000 ms, or
// the step to the next start would be negative.
constexpr int64_t kReadSpacingMs = 10000;

// Declaration order matters: the clock comes before the members built on it, and bus outlives the
// line and gateway that were given its far end, since members are destroyed in reverse.
struct Bus {
    explicit Bus(Transport transport)
    {
        sim::Scenario scenario = support::loadScenario("demo");
        scenario.converter.echo = transport == Transport::EchoingSerial;
        for (sim::Module& m : scenario.modules)
            if (m.address == kSlowModule)
                m.faults.extraDelayMs = kSlowMs;
        // The scenario is moved away here, so the echo and the delay have to be set before this
        // line.
        bus = std::make_unique<support::SimulatedBus>(std::move(scenario));
        line = std::make_unique<platform::FakeSerialLine>(clock, &bus->farEnd, false);
        gateway = std::make_unique<platform::BusGatewayFarEnd>(bus->farEnd, 9600, kSegmentBytes);
        if (transport == Transport::SegmentingGateway) {
            // The listener has to be in place before the link opens. No port is put into the
            // settings, so 10001 must be the one the link uses by default.
            net.listen({127, 0, 0, 1}, 10001, gateway.get());
            settings.converterKind = ConverterKind::NetTo485;
            state.hostEntry = "127.0.0.1";
            // Success is 0 here but 1 for openSerialLink below; opened hides the difference from
            // the caller.
            opened = openGatewayLink(link) == 0;
            return;
        }
        ports.add("/fake/com1", *line);
        // The port lookup sees a fixed environment: only RXQ5300_COM1 is defined, giving the name
        // under which the fake line was added. Variables of the machine running the test have no
        // influence.
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1") : std::nullopt;
        };
        settings.comPort = 1;
        opened = openSerialLink(link) == 1;
        echoTest(link);
    }

    platform::VirtualClock clock;
    std::unique_ptr<support::SimulatedBus> bus;
    std::unique_ptr<platform::FakeSerialLine> line;
    std::unique_ptr<platform::BusGatewayFarEnd> gateway;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net{clock};
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    bool opened = false;
};

// Two uppercase digits a byte, high half first: 0x3A splits into 3 and 10 and gives "3A". With n
// at 0 the result is empty.
std::string hex(const uint8_t* bytes, size_t n)
{
    std::ostringstream out;
    for (size_t i = 0; i < n; ++i)
        out << "0123456789ABCDEF"[bytes[i] >> 4] << "0123456789ABCDEF"[bytes[i] & 15];
    return out.str();
}

// Flattens a record into one line, so that tables compare as strings and a mismatch prints
// readably. Address and module name come first, one space apart, because the test looks for "23
// RXQ5585". The int casts keep byte-sized fields from being streamed as characters.
std::string describe(const ModuleRecord& m)
{
    std::ostringstream out;
    out << hex(&m.address, 1) << " " << m.moduleName.data() << " " << m.modelCode << " " << m.firmwareVersion.data()
        << " type " << m.typeCode << " format " << m.formatCode << " faults " << int(m.faultCode) << "/"
        << int(m.errorChannels) << "/" << int(m.warningChannels) << " mask " << int(m.channelMask) << " counts "
        << hex(m.channelSensorCount.data(), 8) << " itu " << hex(m.channelItuCount.data(), 8) << " masks "
        << int(m.ituChannelMask) << "/" << int(m.sensorChannelMask) << " mode " << int(m.workMode) << " alarms "
        << int(m.alarms.highTempLimit) << "," << int(m.alarms.lowTempLimit) << "," << int(m.alarms.tempHysteresis)
        << "," << int(m.alarms.highHumLimit) << "," << int(m.alarms.lowHumLimit) << ","
        << int(m.alarms.humHysteresis) << "," << hex(m.alarms.tempAlarmEnable.data(), 4)
        << hex(m.alarms.humAlarmEnable.data(), 2) << " numbers " << m.numbersLoaded;
    // Only the first numbersRead[ch] bytes are shown; whatever lies beyond them does not take part
    // in the comparison.
    for (size_t ch = 0; ch < 8; ++ch)
        out << " " << hex(m.sensorNumbers[ch].data(), m.numbersRead[ch]);
    return out.str();
}

struct Outcome {
    std::vector<std::string> table;
    std::vector<std::string> replies;  // every ID and value read, as hex
    // Virtual milliseconds, so the figure does not depend on the speed of the machine.
    int64_t searchMs = 0;
};

// Builds a new Bus for each call, so nothing learned or buffered under one timing reaches the
// other. The search fills the table first, and its sensor counts then decide which channels are
// read.
Outcome searchAndRead(Transport transport, bool endRule)
{
    Bus b(transport);
    // EXPECT rather than ASSERT: gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(b.opened);
    // Set once the Bus has opened its link, so the flag governs the search and the reads but not
    // the opening.
    b.state.replyEndRule = endRule;
    Outcome outcome;
    auto table = std::make_unique<ModuleTable>();
    SearchEngine engine(b.link, *table);
    const int64_t start = b.clock.nowMs();
    EXPECT_EQ(runSearch(engine, b.clock, [](const SearchProgress&) { return true; }), SearchEnd::Completed);
    outcome.searchMs = b.clock.nowMs() - start;
    int64_t at = kFirstReadMs;
    for (int i = 0; i < table->moduleCount; ++i) {
        const ModuleRecord& m = table->slots[static_cast<size_t>(i)];
        outcome.table.push_back(describe(m));
        for (int ch = 0; ch < 8; ++ch) {
            const int units = m.channelSensorCount[static_cast<size_t>(ch)];
            if (units == 0)
                continue;
            for (const Command command : {Command::Ids, Command::Values}) {
                // Waits until the absolute time at, not for a fixed pause. If the read begun at
                // 200000 ended at 200450, this advances 9550 to 210000, and both timings ask the
                // simulator at the same moment.
                b.clock.advance(at - b.clock.nowMs());
                at += kReadSpacingMs;
                const CommandInfo& info = commandInfo(command);
                const CommandFrame frame = channelFrame(info.frame[0], m.address, ch);
                resetReceive(b.link);
                // The expected reply length grows with the number of units on the channel.
                const int got = exchangeCommand(b.link, frame.length, frame.data(), info.reply.of(b.state.replyOffset, units));
                // A negative result is recorded as its number with no bytes after it. Without the
                // max, the cast to size_t would turn it into a huge length.
                outcome.replies.push_back(std::string(info.frame) + " " + hex(&m.address, 1) + std::to_string(ch) + " " +
                                          std::to_string(got) + " " +
                                          hex(b.state.rxBuffer.data(), static_cast<size_t>(std::max(got, 0))));
            }
        }
    }
    return outcome;
}

class EndRuleOnTheSimulatedBus : public ::testing::TestWithParam<Transport> {};

TEST_P(EndRuleOnTheSimulatedBus, ReadsWhatThePrescribedWaitsRead)
{
    const Outcome prescribed = searchAndRead(GetParam(), false);
    const Outcome endRule = searchAndRead(GetParam(), true);
    // Fatal on a mismatch, because the next check indexes row 2.
    ASSERT_EQ(prescribed.table.size(), 13u);
    EXPECT_NE(prescribed.table[2].find("23 RXQ5585"), std::string::npos) << "the slow module is found";
    EXPECT_EQ(endRule.table, prescribed.table);
    EXPECT_EQ(endRule.replies, prescribed.replies);
    // Silent addresses cost the same either way; the found modules' reads go at wire speed.
    EXPECT_LT(endRule.searchMs, prescribed.searchMs);
}

// The last argument names the instances; gtest needs those names unique, non-empty and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Transports, EndRuleOnTheSimulatedBus,
                         ::testing::Values(Transport::Serial, Transport::EchoingSerial, Transport::SegmentingGateway),
                         [](const auto& info) {
                             switch (info.param) {
                             case Transport::Serial: return std::string("Serial");
                             case Transport::EchoingSerial: return std::string("EchoingSerial");
                             case Transport::SegmentingGateway: return std::string("SegmentingGateway");
                             }
                             return std::string();
                         });

// rxqctl against a running rxqsim: behind its echoing converter on a pty, and through its gateway
// cutting every reply into 4 segments, the search table and the IDs under the end rule are what
// --prescribed-timing prints.
TEST(EndRuleAgainstRxqsim, RxqctlPrintsWhatThePrescribedTimingPrints)
{
    namespace fs = std::filesystem;
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    // The process id keeps test processes running side by side from sharing a pty path.
    const std::string pty = (fs::temp_directory_path() / ("rxq-end-rule-" + std::to_string(::getpid()))).string();
    const struct {
        const char* scenario;
        std::vector<std::string> extra;  // rxqsim options beyond the scenario
        bool gateway;
    } runs[] = {
        {"echo", {"--pty", pty}, false},
        {"demo", {"--tcp", "127.0.0.1:0", "--tcp-segments", "4"}, true},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args{"-s", support::scenarioPath(run.scenario)};
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        // Lives for one pass of the loop, so the first simulator is gone before the second starts.
        support::SimProcess sim({.args = args});
        ASSERT_TRUE(sim.ready()) << sim.error();
        // The gateway run asks for port 0, which lets the system choose; the real number is known
        // only once the simulator is ready.
        const std::vector<std::string> link =
            run.gateway ? std::vector<std::string>{"--gateway", "127.0.0.1:" + std::to_string(sim.port("tcp"))}
                        : std::vector<std::string>{"--device", pty};
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"search", "--last", "2", "--json"}, std::vector<std::string>{"ids", "01", "--channel", "all"}}) {
            std::string outputs[2];
            // Index 0 holds the output under the end rule, index 1 the one with
            // --prescribed-timing.
            for (int prescribed = 0; prescribed < 2; ++prescribed) {
                std::vector<std::string> argv{built("src/ctl/rxqctl")};
                argv.insert(argv.end(), command.begin(), command.end());
                argv.insert(argv.end(), link.begin(), link.end());
                if (prescribed)
                    argv.push_back("--prescribed-timing");
                Child ctl(argv);
                EXPECT_EQ(ctl.exitStatus(std::chrono::seconds(60)), 0) << run.scenario << " " << command[0];
                outputs[prescribed] = ctl.output();
            }
            // Two empty outputs would also be equal, so the comparison below needs this check.
            EXPECT_FALSE(outputs[0].empty());
            EXPECT_EQ(outputs[0], outputs[1]) << run.scenario << " " << command[0];
        }
    }
}

}  // namespace
}  // namespace rxq
