/*
 * Drives the TCP gateway link on a fake network and a virtual clock, so each wait can be checked
 * to the millisecond. A rig registers one host and port and hands the link its settings, state,
 * clock and network; a test then opens the link, lets the far end answer with timed segments, and
 * compares the result code, the elapsed time and the receive buffer. The first tests cover
 * opening, sending and receiving with one fault at a time. The last two run a whole module search
 * through a gateway in front of a scripted bus, once to the end and once with the connection
 * closed on the way.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/gateway_link.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "scripted_bus.h"

namespace rxq {
namespace {

using platform::TcpSegment;

const platform::Ipv4Address kGateway{10, 0, 0, 5};

// Answers every send with the segments of `reply`, timed from the moment of the send.
struct ScriptedGateway final : platform::TcpFarEnd {
    // Times in here count from the send; receive() turns them into clock times.
    std::vector<TcpSegment> reply;
    std::vector<TcpSegment> receive(std::span<const uint8_t>, int64_t nowMs) override
    {
        // Works on a copy, so the same script answers each later send with fresh times.
        std::vector<TcpSegment> timed = reply;
        for (auto& s : timed)
            s.atMs += nowMs;
        return timed;
    }
};

// A gateway link on the fake network and the virtual clock, connected to nothing yet.
struct GatewayRig {
    GatewayRig()
    {
        net.addHost("gw.local", kGateway);
        net.listen(kGateway, 10001, &gateway);
        state.hostEntry = "gw.local";
        state.portEntry = 10001;
        settings.converterKind = ConverterKind::NetTo485;
        settings.baudIndex = 2;
    }

    // Members are constructed in this order: the network needs the clock, and the link refers to
    // everything declared above it, so it has to stay below them.
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net{clock};
    ScriptedGateway gateway;
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    const CommandFrame probe = shortFrame('$', 0x01, 'M');
};

// Taking the rig as a base lets tests use its members directly, while a table test can still make
// further rigs of its own.
class GatewayLink : public ::testing::Test, public GatewayRig {};

TEST_F(GatewayLink, OpenFailuresAndSuccess)
{
    // Each row breaks one step of the opening, in the order the steps are taken, and the last
    // breaks nothing.
    const struct {
        const char* what;
        std::function<void(GatewayRig&)> setup;
        int code;
    } cases[] = {
        {"no sockets layer", [](GatewayRig& t) { t.link.tcp = nullptr; }, kGatewayStartFailed},
        {"start fails", [](GatewayRig& t) { t.net.failStart(true); }, kGatewayStartFailed},
        {"socket fails", [](GatewayRig& t) { t.net.failCreate(true); }, kGatewaySocketFailed},
        {"unknown host", [](GatewayRig& t) { t.state.hostEntry = "nowhere"; }, kGatewayResolveFailed},
        {"empty host", [](GatewayRig& t) { t.state.hostEntry.clear(); }, kGatewayResolveFailed},
        {"refused", [](GatewayRig& t) { t.state.portEntry = 10002; }, kGatewayConnectFailed},
        {"connected", [](GatewayRig&) {}, 0},
    };
    for (const auto& c : cases) {
        // A new rig for each row keeps one row's fault out of the next.
        GatewayRig t;
        c.setup(t);
        EXPECT_EQ(openGatewayLink(t.link), c.code) << c.what;
        EXPECT_EQ(t.state.linkOpen, c.code == 0) << c.what;
        // A failed open must release the sockets layer once. No release is due when there is no
        // layer at all, or when the link is open and still using it.
        EXPECT_EQ(t.net.cleanups(), c.code == 0 || !t.link.tcp ? 0 : 1) << c.what;
    }
}

TEST_F(GatewayLink, OpenRecordsTheGatewayAndDropsTheSerialEcho)
{
    // Starts from the state a serial converter with echo leaves behind; kept on, it would make the
    // exchange skip 5 bytes of a reply that has no echo.
    state.echoPresent = true;
    state.replyOffset = 5;
    ASSERT_EQ(openGatewayLink(link), 0);
    EXPECT_EQ(settings.gatewayAddress, kGateway);
    EXPECT_EQ(settings.gatewayPort, 10001);
    EXPECT_EQ(state.currentGatewayAddress, kGateway);
    EXPECT_EQ(state.gatewayHostText, "10.0.0.5");
    EXPECT_FALSE(state.echoPresent);
    EXPECT_EQ(state.replyOffset, 0);

    EXPECT_EQ(closeGatewayLink(link), 0);
    EXPECT_FALSE(state.linkOpen);
    EXPECT_FALSE(net.lastConnection()->open);
    // The one release belongs to the close, as the successful open made none.
    EXPECT_EQ(net.cleanups(), 1);
}

TEST_F(GatewayLink, SendFailures)
{
    // Sending on a closed link fails before the network is touched, so no connection exists
    // afterwards.
    EXPECT_EQ(gatewaySend(link, probe.length, probe.data()), kGatewaySendNotOpen);
    EXPECT_EQ(net.lastConnection(), nullptr);

    const struct {
        const char* what;
        std::function<void(platform::FakeTcpConnection&)> fault;
        int code;
    } cases[] = {
        {"writability test fails", [](auto& c) { c.writable = platform::Writable::Error; }, kGatewaySelectFailed},
        {"not writable in time", [](auto& c) { c.writable = platform::Writable::TimedOut; }, kGatewayNotWritable},
        {"send fails", [](auto& c) { c.failSend = true; }, kGatewaySendFailed},
        {"arming fails", [](auto& c) { c.failArm = true; }, kGatewayArmFailed},
        {"sent", [](auto&) {}, 0},
    };
    for (const auto& c : cases) {
        // The rig is shared here, but each pass opens a new connection, so a fault set on the last
        // one does not carry over.
        ASSERT_EQ(openGatewayLink(link), 0);
        c.fault(*net.lastConnection());
        EXPECT_EQ(gatewaySend(link, probe.length, probe.data()), c.code) << c.what;
        closeGatewayLink(link);
    }
    // The row without a fault comes last, so the last connection holds its frame: the 5 bytes
    // "$01M" CR.
    EXPECT_EQ(net.lastConnection()->sent.back().second, std::vector<uint8_t>(probe.data(), probe.data() + 5));
}

struct ReceiveCase {
    const char* what;
    bool searching;
    // Presets the data-ready flag before the send, as if left over from an earlier exchange.
    bool staleFlag;
    std::vector<TcpSegment> reply;  // times after the send
    int result;
    int64_t elapsedMs;              // from the send to the end of the exchange
};

// Test lists show the case's name, not its bytes.
void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.what; }

class GatewayReceive : public GatewayLink, public ::testing::WithParamInterface<ReceiveCase> {};

// The exchange sleeps 138 ms (r = 12 at 9600 baud; 120 ms while searching), then waits in 10 ms
// steps until data is readable, up to 600 ms (200 ms searching), then retries twice after 50 ms
// (20 ms searching).
TEST_P(GatewayReceive, WaitsExactlyAndGathersTheReply)
{
    const ReceiveCase& c = GetParam();
    gateway.reply = c.reply;
    ASSERT_EQ(openGatewayLink(link), 0);
    // Set after opening, so that nothing the open does to the state can undo them.
    state.searchActive = c.searching;
    state.netDataReady = c.staleFlag;
    const int64_t start = clock.nowMs();

    EXPECT_EQ(networkExchange(link, probe.length, probe.data(), 12), c.result);
    // Only the exchange moves the virtual clock, so the time can be compared exactly.
    EXPECT_EQ(clock.nowMs() - start, c.elapsedMs);
    if (c.result > 0) {
        // Segments must arrive joined in order, with no gap where the reply was split.
        std::string expected;
        for (const auto& s : c.reply)
            expected.append(s.bytes.begin(), s.bytes.end());
        EXPECT_EQ(std::string(state.rxBuffer.begin(), state.rxBuffer.begin() + c.result), expected);
        EXPECT_FALSE(state.netDataReady);
    }
    // Neither a failed receive nor a close by the gateway marks the link closed here; that is left
    // to the caller.
    EXPECT_TRUE(state.linkOpen);
}

std::vector<uint8_t> bytes(const char* text)
{
    return platform::bytesOf(text);
}

// The times add up from the sleep, the wait and the retries. A reply at 300 ms is seen at 138 + 17
// * 10 = 308; one at 760 misses the wait that ends at 738 and is taken by the first retry at 788;
// silence costs 738 + 2 * 50 = 838, or 120 + 200 + 2 * 20 = 360 while searching. A stale flag ends
// the wait after one step, so both retries are over by 248, before the data comes. A partial reply
// keeps the wait going: the split one is whole at 208, the cut one returns its 3 bytes at 738.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayReceive,
    ::testing::Values(
        ReceiveCase{"reply during the sleep", false, false, {{5, bytes("!01RXQ5583\r")}}, 11, 148},
        ReceiveCase{"reply ends the wait", false, false, {{300, bytes("!01RXQ5583\r")}}, 11, 308},
        ReceiveCase{"reply after the wait", false, false, {{760, bytes("!01RXQ5583\r")}}, 11, 788},
        ReceiveCase{"nothing", false, false, {}, kGatewayReceiveFailed, 838},
        ReceiveCase{"nothing while searching", true, false, {}, kGatewayReceiveFailed, 360},
        ReceiveCase{"stale flag ends the first wait", false, true, {{300, bytes("!01RXQ5583\r")}},
                    kGatewayReceiveFailed, 248},
        ReceiveCase{"split reply", false, false, {{20, bytes("!01RX")}, {200, bytes("Q5583\r")}}, 11, 208},
        ReceiveCase{"reply cut short", false, false, {{5, bytes("!01")}}, 3, 738},
        ReceiveCase{"closed by the gateway", false, false, {{5, {}, true}}, kGatewayClosed, 148}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces are replaced.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(GatewayLink, ReceiveWithoutLink)
{
    // The two calls fail with different codes: the exchange sends first, so it stops at the send
    // and never gets to receive.
    EXPECT_EQ(gatewayReceive(link, state.rxBuffer.data(), {}, 12), kGatewayReceiveNotOpen);
    EXPECT_EQ(networkExchange(link, probe.length, probe.data(), 12), kGatewaySendNotOpen);
}

TEST_F(GatewayLink, ReceiveFailureIsReportedAtOnce)
{
    gateway.reply = {{5, bytes("!01RXQ5583\r")}};
    ASSERT_EQ(openGatewayLink(link), 0);
    net.lastConnection()->failReceive = true;
    EXPECT_EQ(networkExchange(link, probe.length, probe.data(), 12), kGatewayReceiveFailed);
    // 138 ms of sleep and one 10 ms step: a receive error is not retried, unlike silence. The
    // clock starts at 0 and opening takes no time.
    EXPECT_EQ(clock.nowMs(), 148);
}

TEST_F(GatewayLink, SearchThroughTheGatewayFindsTheBus)
{
    testing::ScriptedBus bus;
    bus.addModule("00", "80", "RXQ5583", "01" "0300000000000000");
    // The reply holds a zero byte, so its length of 9 is given: 3 for ">00", 5 data bytes and the
    // CR.
    bus.replies["*000"] = std::string(">00\x00\x03\x01\x02\x03\r", 9);
    bus.addModule("FF", "00", "RXQ5884", "00");
    platform::ScriptedFarEnd busEnd(bus.script());
    platform::BusGatewayFarEnd busGateway(busEnd, 9600, 4);
    // Puts the bus behind the address the rig already listens on; this has to happen before the
    // link is opened.
    net.listen(kGateway, 10001, &busGateway);
    ASSERT_EQ(openGatewayLink(link), 0);

    ModuleTable table;
    SearchEngine engine(link, table);
    EXPECT_EQ(runSearch(engine, clock, {}), SearchEnd::Completed);

    // The modules sit at the first and last address, so a search that skips either end finds fewer
    // than two.
    ASSERT_EQ(table.moduleCount, 2);
    EXPECT_EQ(table.slots[0].address, 0x00);
    EXPECT_EQ(table.slots[1].address, 0xFF);
    EXPECT_STREQ(table.slots[0].moduleName.data(), "RXQ5583");
    EXPECT_STREQ(table.slots[1].firmwareVersion.data(), "V1.00");
    // The data bytes of the channel reply end in 01 02 03, and the third number is the 3.
    EXPECT_EQ(table.slots[0].sensorNumbers[0][2], 3);
    EXPECT_TRUE(table.slots[0].numbersLoaded);
}

// The gateway going away mid-search (it closes the connection as it hears $10M): the search ends
// there as a lost link, with the module found before it, and sends nothing more.
TEST_F(GatewayLink, GatewayClosingMidSearchEndsItAsALostLink)
{
    testing::ScriptedBus bus;
    // One module lies before the address where the connection closes and one after it, so a count
    // of 1 shows that the search stopped between them.
    bus.addModule("04", "00", "RXQ5884", "00");
    bus.addModule("30", "00", "RXQ5884", "00");
    platform::ScriptedFarEnd busEnd(bus.script());
    platform::BusGatewayFarEnd busGateway(busEnd, 9600);
    // Passes traffic on to the gateway it wraps, apart from the one probe it answers by closing.
    // It holds only a reference, so the wrapped gateway must outlive it.
    struct Closing final : platform::TcpFarEnd {
        platform::TcpFarEnd& inner;
        explicit Closing(platform::TcpFarEnd& to) : inner(to) {}
        std::vector<TcpSegment> receive(std::span<const uint8_t> bytes, int64_t nowMs) override
        {
            // An empty segment with the closed flag, 1 ms after the probe, stands for the gateway
            // hanging up.
            if (std::string(bytes.begin(), bytes.end()) == "$10M\r")
                return {{nowMs + 1, {}, true}};
            return inner.receive(bytes, nowMs);
        }
    } closing(busGateway);
    net.listen(kGateway, 10001, &closing);
    ASSERT_EQ(openGatewayLink(link), 0);

    ModuleTable table;
    SearchEngine engine(link, table);
    EXPECT_EQ(runSearch(engine, clock, {}), SearchEnd::LinkLost);

    EXPECT_EQ(engine.lostAddress(), 0x10);
    ASSERT_EQ(table.moduleCount, 1);
    EXPECT_EQ(table.slots[0].address, 0x04);
    // The last frame sent is the probe that was never answered, so neither a retry nor the next
    // address followed it.
    const auto& sent = net.lastConnection()->sent;
    EXPECT_EQ(std::string(sent.back().second.begin(), sent.back().second.end()), "$10M\r");
}

}  // namespace
}  // namespace rxq
