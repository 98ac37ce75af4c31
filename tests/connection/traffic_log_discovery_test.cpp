// A gateway discovery with the traffic log on: every query broadcast and every answer heard.
#include <gtest/gtest.h>

#include "connection/gateway_discovery.h"
#include "link/traffic_log_udp.h"
#include "platform/fake_udp.h"
#include "support/memory_traffic_log.h"

namespace rxq {
namespace {

TEST(TrafficLogDiscovery, LogsTheDatagramsBothWays)
{
    platform::VirtualClock clock;
    platform::FakeUdpNet net{clock};
    net.interfaces = std::vector<platform::Ipv4Interface>{{0xC0A80105, 0xFFFFFF00, "eth0"}};
    const uint32_t gatewayAddress = 0xC0A80165;  // 192.168.1.101
    net.addGateway(platform::FakeGateway::make(gatewayAddress, gatewayAddress, 10001, 2, {0, 0x12, 0xAB, 0x34, 0xCD, 0x65}));
    support::MemoryLog log;
    // The logging net stands between the discovery and the simulated one, so the discovery code
    // runs unchanged. It is built on the net and the log, which are declared before it and
    // therefore outlive it.
    TrafficLogUdpNet logged(net, log.log);
    DiscoverySocket udp{logged, clock, nullptr};
    GatewayTable table;
    // The steps build on each other: the socket must be open, the interfaces give the broadcast
    // address, and the configurations are read once the gateways are identified. A failed step
    // therefore ends the test.
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(queryLocalInterfaces(udp, table), 0);
    ASSERT_EQ(identifyGateways(udp, table), 0);
    ASSERT_EQ(readGatewayConfigs(udp, table), 0);
    closeDiscoverySocket(udp);

    const auto lines = log.lines();
    std::vector<std::string> seen;
    for (const auto& fields : lines) {
        ASSERT_EQ(fields.size(), 7u);
        // Field 5 holds the payload as hex pairs with single blanks between them, so n bytes take
        // 3n - 1 characters: "00 00 00 F6" has 11, and (11 + 1) / 3 = 4.
        seen.push_back(fields[1] + " " + fields[2] + " " + std::to_string((fields[5].size() + 1) / 3) + " bytes");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "tx 192.168.1.255:30718 4 bytes",
                        "rx 192.168.1.101:30718 30 bytes",
                        "tx 192.168.1.255:30718 4 bytes",
                        "rx 192.168.1.101:30718 124 bytes",
                    }));
    EXPECT_EQ(lines[0][5], "00 00 00 F6");
    // Six bytes take 17 characters, so the tail of the 30-byte answer is its bytes 24 to 29.
    EXPECT_EQ(lines[1][5].substr(lines[1][5].size() - 17), "00 12 AB 34 CD 65");  // the MAC at 24..29
    EXPECT_EQ(lines[2][5], "00 00 00 F8");
    // Byte 4 starts at character 4 * 3 = 12, and four bytes take 11 characters.
    EXPECT_EQ(lines[3][5].substr(12, 11), "C0 A8 01 65");  // the address at 4..7
}

}  // namespace
}  // namespace rxq
