// The quick search against the simulated bus, behind the fake line and through the fake gateway,
// on the virtual clock: the same table as the full search, the second pass, the exact waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/scenario.h"
#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/quick_probe.h"
#include "link/serial_port.h"
#include "modules/quick_search.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "support/sim_far_end.h"

namespace rxq {
namespace {

// Passes the frames on to the simulated bus, keeping a copy of every byte written.
struct RecordingFarEnd final : platform::LineFarEnd {
    explicit RecordingFarEnd(platform::LineFarEnd& bus) : bus(bus) {}
    std::vector<platform::Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) override
    {
        written.append(bytes.begin(), bytes.end());
        return bus.receive(bytes, baud, nowMs);
    }
    size_t count(const std::string& frame) const
    {
        size_t n = 0;
        for (size_t at = written.find(frame); at != std::string::npos; at = written.find(frame, at + 1))
            ++n;
        return n;
    }
    platform::LineFarEnd& bus;
    std::string written;
};

// A fresh simulation of the scenario behind a serial link or a gateway link, opened.
struct Rig {
    Rig(const sim::Scenario& scenario, bool throughGateway) : sim(scenario)
    {
        ports.add("/fake/com1", line);
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1") : std::nullopt;
        };
        settings.comPort = 1;
        settings.baudIndex = 2;
        if (throughGateway) {
            net.listen({127, 0, 0, 1}, 10001, &gateway);
            settings.converterKind = ConverterKind::NetTo485;
            state.hostEntry = "127.0.0.1";
            state.portEntry = 10001;
            opened = openGatewayLink(link) == 0;
        } else {
            opened = openSerialLink(link) == 1;
        }
    }

    support::SimulatedBus sim;
    platform::VirtualClock clock;
    RecordingFarEnd frames{sim.farEnd};
    platform::FakeSerialLine line{clock, &frames, false};
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net{clock};
    platform::BusGatewayFarEnd gateway{frames, 9600};
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    ModuleTable table;
    bool opened = false;
};

// What a search leaves of each module, in table order.
std::vector<std::string> summary(const ModuleTable& table)
{
    std::vector<std::string> rows;
    for (int i = 0; i < table.moduleCount; ++i) {
        const ModuleRecord& m = table.slots[static_cast<size_t>(i)];
        char row[160];
        std::snprintf(row, sizeof row, "%02X %.7s %d t%02X f%02X %.5s e%02X c%02X s%d i%d m%02X n%d", m.address,
                      m.moduleName.data(), m.modelCode, m.typeCode, m.formatCode, m.firmwareVersion.data(),
                      m.faultCode, m.channelMask, m.sensorTotal, m.ituTotal, m.workMode, m.numbersLoaded);
        std::string numbers;
        for (const auto& channel : m.sensorNumbers)
            for (const uint8_t n : channel)
                numbers += static_cast<char>('0' + n % 10);
        rows.push_back(row + (" " + numbers));
    }
    return rows;
}

std::vector<std::string> fullSearch(const sim::Scenario& scenario, bool throughGateway)
{
    Rig rig(scenario, throughGateway);
    EXPECT_TRUE(rig.opened);
    SearchEngine engine(rig.link, rig.table);
    runSearch(engine, rig.clock, {});
    return summary(rig.table);
}

TEST(QuickSearch, FindsAndReadsWhatTheFullSearchDoesOnTheDemoBus)
{
    const sim::Scenario demo = support::loadScenario("demo");
    for (const bool throughGateway : {false, true}) {
        Rig rig(demo, throughGateway);
        ASSERT_TRUE(rig.opened);
        runQuickSearch(rig.link, rig.table);
        EXPECT_EQ(rig.table.moduleCount, 13) << throughGateway;
        EXPECT_TRUE(rig.table.modulesReady);
        EXPECT_FALSE(rig.state.searchActive);
        EXPECT_FALSE(rig.state.replyEndRule) << "the link's own timing is back after the search";
        EXPECT_EQ(summary(rig.table), fullSearch(demo, throughGateway)) << (throughGateway ? "gateway" : "serial");
    }
}

// Behind an echoing converter and a USB one: the echo (or the converter's delay) is waited for.
TEST(QuickSearch, FindsWhatTheFullSearchFindsBehindOtherConverters)
{
    const struct {
        const char* converter;
        ConverterKind kind;
    } cases[] = {
        {R"({"kind": "rs232", "echo": true})", ConverterKind::Rs232To485},
        {R"({"kind": "usb", "echo": false})", ConverterKind::UsbTo485},
        {R"({"kind": "plm", "echo": false})", ConverterKind::Rs232ToPlm},
    };
    for (const auto& c : cases) {
        const sim::Scenario scenario = sim::parseScenario(
            std::string(R"({"baud": 9600, "converter": )") + c.converter +
                R"(, "modules": [{"address": "0x01", "model": 5586}, {"address": "0x02", "model": 5584}]})",
            "inline");
        std::vector<std::string> tables[2];
        for (int quick = 0; quick < 2; ++quick) {
            Rig rig(scenario, false);
            rig.settings.converterKind = c.kind;
            echoTest(rig.link);
            if (quick) {
                runQuickSearch(rig.link, rig.table);
            } else {
                SearchEngine engine(rig.link, rig.table);
                runSearch(engine, rig.clock, {});
            }
            tables[quick] = summary(rig.table);
        }
        EXPECT_EQ(tables[0].size(), 2u) << c.converter;
        EXPECT_EQ(tables[1], tables[0]) << c.converter;
    }
}

// A module up to 30 ms late next to a prompt one, on the half-duplex bus the simulator models (a
// frame sent while a reply is on the wire is heard by nobody): the late answer is told from the next
// address's by its digits, the probes it may have met are made again, and the table is the full
// search's.
TEST(QuickSearch, LateModuleNextToAPresentOneBothFound)
{
    for (const int delayMs : {0, 8, 12, 14, 16, 22, 30}) {
        const sim::Scenario scenario = sim::parseScenario(R"({"baud": 9600, "modules": [
            {"address": "0x11", "model": 5584, "faults": {"delayMs": )" + std::to_string(delayMs) + R"(}},
            {"address": "0x12", "model": 5585},
            {"address": "0x13", "model": 5584, "faults": {"delayMs": )" + std::to_string(delayMs) + R"(}},
            {"address": "0x40", "model": 5586}]})", "inline");
        for (const bool throughGateway : {false, true}) {
            Rig rig(scenario, throughGateway);
            ASSERT_TRUE(rig.opened);
            QuickSearchOptions options;
            options.lastAddress = 0x50;
            runQuickSearch(rig.link, rig.table, options);
            const auto quick = summary(rig.table);
            ASSERT_EQ(quick.size(), 4u) << delayMs << " " << throughGateway;
            EXPECT_EQ(quick, fullSearch(scenario, throughGateway)) << delayMs << " " << throughGateway;
        }
    }
}

// The probe is the name read: a module whose answer came whole and in form right after its own
// probe is not asked for its name again; a late answer may have shared the wire with the next
// probe, so that module is asked. Either way the table is the full search's.
TEST(QuickSearch, NameFromAPromptAnswerIsNotReadAgain)
{
    const sim::Scenario scenario = sim::parseScenario(R"({"baud": 9600, "modules": [
        {"address": "0x05", "model": 5586},
        {"address": "0x11", "model": 5584, "faults": {"delayMs": 30}},
        {"address": "0x40", "model": 5585}]})", "inline");
    Rig rig(scenario, false);
    ASSERT_TRUE(rig.opened);
    QuickSearchOptions options;
    options.lastAddress = 0x50;
    runQuickSearch(rig.link, rig.table, options);
    EXPECT_EQ(rig.frames.count("$05M\r"), 1u);
    EXPECT_EQ(rig.frames.count("$40M\r"), 1u);
    EXPECT_GE(rig.frames.count("$11M\r"), 2u) << "the late module's name is read";
    EXPECT_EQ(rig.frames.count("$052\r"), 1u) << "the other reads are made";
    EXPECT_EQ(summary(rig.table), fullSearch(scenario, false));
}

TEST(QuickSearch, ModuleSilentAfterItsProbeIsReportedAsTheFullSearchReportsIt)
{
    const sim::Scenario scenario = sim::parseScenario(R"({"baud": 9600, "modules": [
        {"address": "0x05", "model": 5586, "faults": {"silentAfter": 1}},
        {"address": "0x06", "model": 5584}]})", "inline");
    Rig rig(scenario, false);
    ASSERT_TRUE(rig.opened);
    runQuickSearch(rig.link, rig.table);
    const auto quick = summary(rig.table);
    ASSERT_EQ(quick.size(), 2u);
    EXPECT_EQ(quick[0].substr(0, 3), "05 ");
    EXPECT_EQ(quick, fullSearch(scenario, false));
}

// A module slower than the quick wait answers while the next address is probed: that answer
// carries its own address and is not taken for the next one's.
TEST(QuickSearch, LateAnswerIsNotTakenForTheNextAddress)
{
    for (const int delayMs : {12, 25}) {
        const sim::Scenario scenario = sim::parseScenario(R"({"baud": 9600, "modules": [
            {"address": "0x10", "model": 5584, "faults": {"delayMs": )" + std::to_string(delayMs) + "}}]}", "inline");
        for (const bool throughGateway : {false, true}) {
            Rig rig(scenario, throughGateway);
            ASSERT_TRUE(rig.opened);
            runQuickSearch(rig.link, rig.table);
            for (int i = 0; i < rig.table.moduleCount; ++i)
                EXPECT_EQ(rig.table.slots[static_cast<size_t>(i)].address, 0x10) << delayMs << " " << throughGateway;
        }
    }
}

// A gateway that closes the connection after its 20th frame: the search stops there and says so.
TEST(QuickSearch, StopsWhenTheGatewayClosesTheConnection)
{
    struct ClosingGateway final : platform::TcpFarEnd {
        int frames = 0;
        std::vector<platform::TcpSegment> receive(std::span<const uint8_t>, int64_t nowMs) override
        {
            return ++frames < 20 ? std::vector<platform::TcpSegment>{} : std::vector<platform::TcpSegment>{{nowMs, {}, true}};
        }
    } closing;
    Rig rig(support::loadScenario("demo"), true);
    ASSERT_TRUE(rig.opened);
    rig.net.listen({127, 0, 0, 2}, 10001, &closing);
    rig.state.hostEntry = "127.0.0.2";
    ASSERT_EQ(openGatewayLink(rig.link), 0);
    const QuickSearchOutcome outcome = runQuickSearch(rig.link, rig.table);
    EXPECT_EQ(outcome.end, SearchEnd::LinkLost);
    EXPECT_EQ(outcome.lostAddress, 0x13);  // the 20th probe, of address 13H, met the closed connection
    EXPECT_EQ(closing.frames, 20);
    EXPECT_EQ(rig.table.moduleCount, 0);
    EXPECT_FALSE(rig.state.searchActive);
}

TEST(QuickSearch, ProbeWaitIsTheWireTimeAndTheMargin)
{
    const struct {
        ConverterKind kind;
        int baudIndex;
        int waitMs;
    } cases[] = {
        {ConverterKind::Rs232To485, 2, 10 + 10},        // 9 bytes at 9600: 9.4 ms
        {ConverterKind::Rs232To485, 0, 38 + 10},        // at 2400: 37.5 ms
        {ConverterKind::Rs232To485, 4, 3 + 10},         // at 38400: 2.3 ms
        {ConverterKind::UsbTo485, 2, 10 + 10 + 20},     // the USB converter's 2 units
        {ConverterKind::Rs232ToPlm, 2, 10 + 10 + 140},  // the modem's 14 units
        {ConverterKind::NetTo485, 2, 10 + 10 + 10},     // one round trip through the gateway
    };
    for (const auto& c : cases)
        EXPECT_EQ(quickProbeWaitMs(c.kind, c.baudIndex, 5), c.waitMs) << static_cast<int>(c.kind) << " " << c.baudIndex;
}

// A bus with nobody on it: every address probed once at the fast pace, the late answers to the last
// probes waited for, then the full search's pause after the last probe.
TEST(QuickSearch, EmptyBusCostsOneFastWaitPerAddress)
{
    const sim::Scenario empty = sim::parseScenario(R"({"baud": 9600, "modules": []})", "inline");
    for (const bool throughGateway : {false, true}) {
        Rig rig(empty, throughGateway);
        ASSERT_TRUE(rig.opened);
        const int64_t start = rig.clock.nowMs();
        runQuickSearch(rig.link, rig.table);
        const ConverterKind kind = rig.settings.converterKind;
        const int fast = quickFastWaitMs(kind, 2, 5);
        EXPECT_EQ(fast, throughGateway ? 7 + 5 + 2 : 7 + 5);  // 6 bytes at 9600: 6.25 ms
        // After the last probe: the careful wait, less the fast one already spent, rounded up.
        const int64_t tail = (quickCarefulWaitMs(kind, 2, 5) * 1000LL - quickFastWaitUs(kind, 2, 5) + 999) / 1000;
        EXPECT_EQ(rig.clock.nowMs() - start, 256 * fast + tail + kAfterLastProbeMs) << throughGateway;
        EXPECT_EQ(rig.table.moduleCount, 0);
        EXPECT_FALSE(rig.table.modulesReady);
    }
}

// rxqctl skips idle pauses: the prober has listened past the last probe's late answers, so the
// full search's pause after the last probe is one nothing on the bus asks for, and is logged so.
TEST(QuickSearch, SkippingIdlePausesDropsThePauseAfterTheLastProbe)
{
    const sim::Scenario empty = sim::parseScenario(R"({"baud": 9600, "modules": []})", "inline");
    int64_t ms[2] = {};
    for (const bool skip : {false, true}) {
        Rig rig(empty, false);
        ASSERT_TRUE(rig.opened);
        rig.state.skipIdlePauses = skip;
        const int64_t start = rig.clock.nowMs();
        runQuickSearch(rig.link, rig.table);
        ms[skip] = rig.clock.nowMs() - start;
    }
    EXPECT_EQ(ms[false] - ms[true], kAfterLastProbeMs);
}

}  // namespace
}  // namespace rxq
