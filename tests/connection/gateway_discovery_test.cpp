// Discovery, baud change, address set and the ARP probe against gateways on the in-memory
// UDP network, timed on the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "connection/gateway_discovery.h"
#include "platform/fake_udp.h"

namespace rxq {
namespace {

using platform::BaudAnswer;
using platform::FakeGateway;
using platform::IncomingDatagram;

// Calls the discovery, baud change, address set and ARP probe functions directly on a fake network
// and checks what is sent, how long it takes and what is left in the table. A discovery has a
// fixed order: open the socket, list the local interfaces, identify the gateways, read their
// configurations. A nonzero result ends it, and the failing step has then closed the socket
// itself. Baud and address changes work on the rows a discovery left behind. The clock moves with
// the waits, so elapsed times can be compared exactly.
constexpr uint32_t kLocal = 0xC0A80105;  // 192.168.1.5/24
constexpr uint32_t kMask24 = 0xFFFFFF00;
constexpr uint32_t kBroadcast = 0xC0A801FF;
constexpr uint32_t kOtherLocal = 0x0A000105;  // 10.0.1.5/16
constexpr uint32_t kMask16 = 0xFFFF0000;
// Rounded up, since the clock counts whole milliseconds: 1500 microseconds would give (1500 + 999)
// / 1000 = 2.
constexpr int kSilenceMs = (kDiscoveryWaitMicros + 999) / 1000;  // what the fake clock moves per silent wait

MacAddress mac(uint8_t last) { return {0x00, 0x12, 0xAB, 0x34, 0xCD, last}; }

class GatewayDiscovery : public testing::Test {
protected:
    void SetUp() override {
        net.interfaces = std::vector<platform::Ipv4Interface>{{kLoopbackAddress, 0xFF000000, "lo"},
                                                               {kLocal, kMask24, "eth0"}};
    }

    // A static gateway in the first local subnet with host number `host`.
    int addGateway(uint8_t host, uint8_t baudCode = 2) {
        const uint32_t address = (kLocal & kMask24) | host;
        return net.addGateway(FakeGateway::make(address, address, static_cast<uint16_t>(10000 + host), baudCode, mac(host)));
    }

    // The discovery steps in their order; the first failing code, or 0.
    int discover() {
        // The first nonzero code skips the close at the end, because the failing step has done it.
        // The table is not cleared here, so a second run works on the rows of the first.
        for (const auto& step : std::initializer_list<std::function<int()>>{
                 [&] { return openDiscoverySocket(udp); }, [&] { return queryLocalInterfaces(udp, table); },
                 [&] { return identifyGateways(udp, table); }, [&] { return readGatewayConfigs(udp, table); }}) {
            if (const int result = step(); result != 0) return result;
        }
        return closeDiscoverySocket(udp);
    }

    platform::VirtualClock clock;
    platform::FakeUdpNet net{clock};
    GatewayTable table;
    DiscoverySocket udp{net, clock, nullptr};
};

TEST_F(GatewayDiscovery, KeepsEightGatewaysAndIgnoresTheNinth) {
    for (uint8_t host = 101; host <= 109; ++host) addGateway(host);
    ASSERT_EQ(discover(), 0);
    ASSERT_EQ(table.gatewayCount, 8);
    for (int i = 0; i < 8; ++i) {
        const uint8_t host = static_cast<uint8_t>(101 + i);
        EXPECT_EQ(table.replies[i].identifySource, (kLocal & kMask24) | host);
        EXPECT_EQ(table.rows[i].ipAddress, (kLocal & kMask24) | host);
        EXPECT_EQ(table.rows[i].tcpPort, 10000 + host);
        EXPECT_EQ(table.rows[i].macAddress, mac(host));
        EXPECT_FALSE(table.rows[i].dynamicAddress);
    }
    // Both steps stop at the eighth answer instead of listening for more; the configuration step
    // first meets the ninth identify answer, still queued, and drops it.
    EXPECT_EQ(net.waitsMicros(), std::vector<int>(8 + 1 + 8, kDiscoveryWaitMicros));
    EXPECT_EQ(net.openSockets(), 0);
}

TEST_F(GatewayDiscovery, BroadcastsOnEachInterfaceUntilItFallsSilent) {
    net.interfaces->push_back({kOtherLocal, kMask16, "eth1"});
    addGateway(120);
    FakeGateway far = FakeGateway::make(0x0A000707, 0x0A000707, 4001, 0, mac(7));
    far.mask = kMask16;
    net.addGateway(far);
    ASSERT_EQ(discover(), 0);

    // Two rounds over two interfaces: the identify query on both, then the configuration query on
    // both.
    ASSERT_EQ(net.sent().size(), 4u);
    const uint32_t expected[] = {kBroadcast, 0x0A00FFFF, kBroadcast, 0x0A00FFFF};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(net.sent()[i].address, expected[i]);
        EXPECT_EQ(net.sent()[i].port, kGatewayUdpPort);
    }
    // One answer 2 ms after the broadcast, then a whole silent wait before the next interface.
    EXPECT_EQ(net.sent()[1].atMs, 2 + kSilenceMs);
    EXPECT_EQ(table.gatewayCount, 2);
    // The index counts the interfaces kept, without loopback, so eth0 is 0 although it is second
    // in the list.
    EXPECT_EQ(table.replies[0].interfaceIndex, 0);
    EXPECT_EQ(table.replies[1].interfaceIndex, 1);
    EXPECT_EQ(table.rows[1].ipAddress, 0x0A000707u);
    EXPECT_EQ(table.rows[1].baudCode, 0);
    EXPECT_EQ(table.rows[1].macAddress, mac(7));
}

TEST_F(GatewayDiscovery, GatewayWithoutAnAddressIsListedWhereItAnsweredFrom) {
    for (uint32_t reported : {0x0u, 0x100u}) {
        SCOPED_TRACE(reported);
        // A new network and table for each value keep the previous gateway from answering too. The
        // steps are spelled out below because discover() is bound to the fixture's own network and
        // table.
        platform::FakeUdpNet fresh{clock};
        fresh.interfaces = net.interfaces;
        fresh.addGateway(FakeGateway::make(0xC0A80142, reported, 10001, 2, mac(0x42)));
        GatewayTable t;
        DiscoverySocket s{fresh, clock, nullptr};
        ASSERT_EQ(openDiscoverySocket(s), 0);
        ASSERT_EQ(queryLocalInterfaces(s, t), 0);
        ASSERT_EQ(identifyGateways(s, t), 0);
        ASSERT_EQ(readGatewayConfigs(s, t), 0);
        EXPECT_TRUE(t.rows[0].dynamicAddress);
        EXPECT_EQ(t.rows[0].ipAddress, 0xC0A80142u);
    }
}

TEST_F(GatewayDiscovery, RowsWithoutAConfigurationReplyKeepWhatTheyHad) {
    const int gateway = addGateway(120);
    ASSERT_EQ(discover(), 0);
    // A copy, since the second discovery works on the same table and a reference would compare the
    // row with itself.
    const GatewayRecord first = table.rows[0];

    net.gateway(gateway).answersConfig = false;
    net.gateway(gateway).configBlock[17] = 4;  // whatever it would report now is not heard
    ASSERT_EQ(discover(), 0);
    EXPECT_EQ(table.gatewayCount, 1);
    EXPECT_EQ(table.rows[0].ipAddress, first.ipAddress);
    EXPECT_EQ(table.rows[0].baudCode, first.baudCode);
    EXPECT_EQ(table.rows[0].macAddress, first.macAddress);
}

TEST_F(GatewayDiscovery, ConfigurationWithoutAnIdentifyReplyLeavesMacAndMarkAlone) {
    addGateway(120);
    FakeGateway mute = FakeGateway::make(0xC0A80177, 0, 10001, 2, mac(0x77));
    mute.answersIdentify = false;
    mute.replyDelayMs = 1;  // its configuration reply comes first and fills row 0
    net.addGateway(mute);
    ASSERT_EQ(discover(), 0);
    ASSERT_EQ(table.gatewayCount, 1);
    // One identify answer makes the configuration step take one reply, and the one from .119 after
    // 1 ms beats the one from .120 after 2 ms. The identify reply in slot 0 came from .120, so
    // this row gets neither its MAC nor the dynamic mark.
    EXPECT_EQ(table.rows[0].configSource, 0xC0A80177u);
    EXPECT_EQ(table.rows[0].ipAddress, 0u);
    EXPECT_EQ(table.rows[0].macAddress, MacAddress{});
    EXPECT_FALSE(table.rows[0].dynamicAddress);

    // Such a row has no address to send a baud change to.
    const size_t sent = net.sent().size();
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    EXPECT_EQ(changeGatewayBaud(udp, table, 2, 0), kGatewayNotDiscovered);
    EXPECT_EQ(net.sent().size(), sent);
}

TEST_F(GatewayDiscovery, DropsDatagramsThatAreNotAnswers) {
    addGateway(120);
    // The real answer is slowed to 5 ms so that the strays at 1, 2 and 3 ms are met first. The
    // third has the right length and fails on its port alone.
    net.gateway(0).replyDelayMs = 5;
    net.addStray({1, 0xC0A80130, kGatewayUdpPort, std::vector<uint8_t>(29, 0)});  // one byte short
    net.addStray({2, 0xC0A80130, kGatewayUdpPort, std::vector<uint8_t>(31, 0)});  // one byte long
    net.addStray({3, 0xC0A80131, 5000, std::vector<uint8_t>(30, 0)});             // not a gateway's port
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(queryLocalInterfaces(udp, table), 0);
    ASSERT_EQ(identifyGateways(udp, table), 0);
    EXPECT_EQ(table.gatewayCount, 1);
    EXPECT_EQ(table.replies[0].identifySource, 0xC0A80178u);
}

TEST_F(GatewayDiscovery, AChatteringHostCannotHoldTheDiscovery) {
    // Ten times the drop limit, so that the limit, and not the end of the traffic, has to stop the
    // step.
    for (int i = 0; i < 10 * kMaxDroppedPerStep; ++i) {
        net.addStray({i, 0xC0A80130, kGatewayUdpPort, std::vector<uint8_t>(7, 0)});
    }
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(queryLocalInterfaces(udp, table), 0);
    EXPECT_EQ(identifyGateways(udp, table), kNoGatewayAnswered);
    // One wait for each dropped datagram, so the step ended with the last drop it is allowed.
    EXPECT_EQ(net.waitsMicros().size(), static_cast<size_t>(kMaxDroppedPerStep));
}

TEST_F(GatewayDiscovery, FailuresGiveTheirCodeAndCloseTheSocket) {
    const struct {
        const char* what;
        std::function<void(platform::FakeUdpNet&)> arrange;
        int code;
    } cases[] = {
        {"no socket", [](auto& n) { n.failOpen = true; }, kDiscoveryNoSocket},
        {"no interface list", [](auto& n) { n.interfaces.reset(); }, kNoInterfaceList},
        {"only loopback", [](auto& n) { n.interfaces->pop_back(); }, kNoInterfaceBesidesLoopback},
        {"nobody answers", [](auto&) {}, kNoGatewayAnswered},
        {"send fails", [](auto& n) { n.failSends = true; }, kDiscoverySendFailed},
        {"wait fails", [](auto& n) { n.failWaits = true; }, kDiscoveryWaitFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeUdpNet fresh{clock};
        fresh.interfaces = net.interfaces;
        c.arrange(fresh);
        GatewayTable t;
        DiscoverySocket s{fresh, clock, nullptr};
        // A step runs only after the one before it succeeded, so the code is that of the first
        // failure: opening in the first case, the interface list in the next two, the identify
        // step in the last three.
        int result = openDiscoverySocket(s);
        if (result == 0) result = queryLocalInterfaces(s, t);
        if (result == 0) result = identifyGateways(s, t);
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(s.socket, nullptr);
        EXPECT_EQ(fresh.openSockets(), 0);
    }
}

// Gives a test a discovered gateway in row 0 and an open socket, both needed for a baud change to
// go out. discover() closes its socket at the end, hence the second open.
class GatewayBaudChange : public GatewayDiscovery {
protected:
    void SetUp() override {
        GatewayDiscovery::SetUp();
        gateway = addGateway(120, 2);
        ASSERT_EQ(discover(), 0);
        ASSERT_EQ(openDiscoverySocket(udp), 0);
    }
    int gateway = 0;
};

TEST_F(GatewayBaudChange, AnswersOfTheGateway) {
    const struct {
        BaudAnswer answer;
        int code;
        int lastWaitMicros;
    } cases[] = {
        {BaudAnswer::Accept, 0, kBaudAckWaitMicros},
        {BaudAnswer::Refuse, kBaudChangeRefused, kBaudAckWaitMicros},
        {BaudAnswer::Silent, kBaudChangeUnanswered, kBaudAckWaitMicros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The previous case left code 0 in the block; putting 2 back makes the check for 0 below
        // show that this call wrote it.
        table.rows[0].configBlock[17] = 2;
        net.gateway(gateway).baudAnswer = c.answer;
        // An accepted change leaves the socket open, a refused one has closed it.
        if (!udp.socket) {
            ASSERT_EQ(openDiscoverySocket(udp), 0);
        }
        EXPECT_EQ(changeGatewayBaud(udp, table, 4, 0), c.code);

        const auto& request = net.sent().back();
        EXPECT_EQ(request.address, 0xC0A80178u);  // to the gateway itself, not broadcast
        EXPECT_EQ(request.port, kGatewayUdpPort);
        ASSERT_EQ(request.bytes.size(), 124u);
        EXPECT_EQ(request.bytes[3], 0xFA);
        // The block follows four header bytes, and index 4 is sent as code 4 - 4 = 0 in its byte
        // 17.
        EXPECT_EQ(request.bytes[4 + 17], 0);
        EXPECT_EQ(table.rows[0].configBlock[17], 0);  // kept whatever the answer
        EXPECT_EQ(net.waitsMicros().back(), c.lastWaitMicros);
        EXPECT_EQ(udp.socket != nullptr, c.code == 0);  // open for the caller only on success
    }
    EXPECT_EQ(net.gateway(gateway).configBlock[17], 0);
}

TEST_F(GatewayBaudChange, AnAnswerFromAnotherAddressIsNotTheGatewaysAnswer) {
    net.gateway(gateway).replyDelayMs = 50;
    // Both strays would read as a refusal, since their byte 3 is not 0xFB, and both come before
    // the real answer at 50 ms. A result of 0 therefore shows that sender address and port are
    // checked.
    net.addStray({clock.nowMs() + 10, 0xC0A80131, kGatewayUdpPort, {0, 0, 0, 0x00}});
    net.addStray({clock.nowMs() + 20, 0xC0A80178, 5000, {0, 0, 0, 0x00}});  // the gateway's address, another port
    EXPECT_EQ(changeGatewayBaud(udp, table, 0, 0), 0);
    ASSERT_TRUE(net.gateway(gateway).acceptedBlock);
    EXPECT_EQ((*net.gateway(gateway).acceptedBlock)[17], 4);

    // Stray datagrams do not stretch the wait either.
    net.gateway(gateway).baudAnswer = BaudAnswer::Silent;
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    const int64_t start = clock.nowMs();
    // Would pass as an acceptance if its sender were not checked; dropping it must leave the
    // original deadline in force.
    net.addStray({start + 300, 0xC0A80130, kGatewayUdpPort, {0, 0, 0, 0xFB}});
    EXPECT_EQ(changeGatewayBaud(udp, table, 0, 0), kBaudChangeUnanswered);
    EXPECT_EQ(clock.nowMs() - start, (kBaudAckWaitMicros + 999) / 1000);
}

TEST_F(GatewayDiscovery, BaudChangeWithoutADiscoverySendsNothing) {
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    EXPECT_EQ(changeGatewayBaud(udp, table, 2, 0), kGatewayNotDiscovered);
    EXPECT_TRUE(net.sent().empty());
    EXPECT_EQ(net.openSockets(), 0);
}

TEST_F(GatewayBaudChange, BaudIndexOutOfRangeIsRefused) {
    for (int baudIndex : {-1, 5}) {
        if (!udp.socket) {
            ASSERT_EQ(openDiscoverySocket(udp), 0);
        }
        EXPECT_EQ(changeGatewayBaud(udp, table, baudIndex, 0), kBadBaudIndex);
    }
    // Code 2 from the discovery is still there, so the range is checked before the new code goes
    // into the block.
    EXPECT_EQ(table.rows[0].configBlock[17], 2);
}

TEST(GatewayHostNumber, FirstFreeFromOneHundred) {
    const struct {
        const char* what;
        std::vector<uint32_t> rowAddresses;  // row 0 is the one moved
        uint32_t localAddress;
        int host;
    } cases[] = {
        {"single gateway", {0x0A090909}, 0xC0A80105, 100},
        {"others at .100 and .101", {0x0A090909, 0xC0A80164, 0xC0A80165}, 0xC0A80105, 102},
        {"its own address does not count", {0xC0A80164, 0xC0A80165}, 0xC0A80105, 100},
        {"others in any subnet count", {0x0A090909, 0x0A000164}, 0xC0A80105, 101},
        {"not the computer's own address", {0x0A090909}, 0xC0A80164, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayTable t;
        t.localInterfaces[0] = {c.localAddress, kMask24};
        t.localCount = 1;
        t.gatewayCount = static_cast<int>(c.rowAddresses.size());
        for (size_t i = 0; i < c.rowAddresses.size(); ++i) t.rows[i].ipAddress = c.rowAddresses[i];
        EXPECT_EQ(chooseHostNumber(t, 0), c.host);
    }
    GatewayTable empty;
    // With no rows there is nothing to move, and -1 cannot be mistaken for a host number.
    EXPECT_EQ(chooseHostNumber(empty, 0), -1);
}

TEST_F(GatewayDiscovery, AGatewayOutsideTheSubnetIsMovedIntoIt) {
    FakeGateway stray = FakeGateway::make(0x0A090909, 0x0A090909, 10001, 2, mac(9));
    stray.linkBroadcast = kBroadcast;
    const int moved = net.addGateway(stray);
    addGateway(100);
    ASSERT_EQ(discover(), 0);
    ASSERT_EQ(table.gatewayCount, 2);

    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(assignGatewayAddress(udp, table, 0), 0);
    EXPECT_EQ(net.sent().back().address, kBroadcast);
    EXPECT_EQ(net.gateway(moved).addressSetTo, 0xC0A80165u);  // .100 is taken by the other gateway
    EXPECT_FALSE(net.gateway(1).addressSetTo);
    EXPECT_EQ(table.rows[0].ipAddress, 0x0A090909u);  // the next discovery shows the new one
}

TEST_F(GatewayDiscovery, SetAddressReachesOnlyTheSelectedGateway) {
    addGateway(120);
    addGateway(121);
    ASSERT_EQ(discover(), 0);
    table.selectedGateway = 1;
    // Opens and closes a socket itself, unlike assignGatewayAddress, which is handed an open one.
    // The row to change comes from selectedGateway.
    ASSERT_EQ(setGatewayAddress(udp, table, 0xC0A80196), 0);
    EXPECT_EQ(net.gateway(1).addressSetTo, 0xC0A80196u);
    EXPECT_FALSE(net.gateway(0).addressSetTo);
    EXPECT_EQ(table.rows[1].ipAddress, 0xC0A80196u);
    EXPECT_EQ(net.openSockets(), 0);

    net.failSends = true;
    EXPECT_EQ(setGatewayAddress(udp, table, 0xC0A80197), kAddressSendFailed);
    // The row is rewritten after a successful send, so it keeps .150 here and does not show .151.
    EXPECT_EQ(table.rows[1].ipAddress, 0xC0A80196u);
    EXPECT_EQ(net.openSockets(), 0);
    net.failOpen = true;
    // Sends still fail as well, but the socket is opened first, so this code wins.
    EXPECT_EQ(setGatewayAddress(udp, table, 0xC0A80197), kAddressSocketFailed);
}

TEST_F(GatewayDiscovery, ProbeAsksTheArpTable) {
    const uint32_t address = 0xC0A80150;
    const struct {
        const char* what;
        std::function<void(platform::FakeUdpNet&)> arrange;
        int result;
        int64_t elapsedMs;
    } cases[] = {
        {"a device answers", [&](auto& n) { n.addArpDevice(address, 30); }, 1, kArpCheckIntervalMs},
        {"nobody answers", [](auto&) {}, 0, kArpChecks * kArpCheckIntervalMs},
        {"table unreadable", [](auto& n) { n.arpUnreadable = true; }, kArpTableUnreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeUdpNet fresh{clock};
        c.arrange(fresh);
        const int64_t start = clock.nowMs();
        // A device that answers after 30 ms is found one interval in, and silence costs the full
        // number of checks. An unreadable table ends the probe without a wait and has its own
        // code, so that it is not taken for a free address.
        EXPECT_EQ(probeAddressInUse(fresh, clock, address), c.result);
        EXPECT_EQ(clock.nowMs() - start, c.elapsedMs);
        // The address has to be provoked before the table can show it, and once is enough for the
        // whole probe.
        EXPECT_EQ(fresh.arpProvoked(), std::vector<uint32_t>{address});
    }
}

}  // namespace
}  // namespace rxq
