// The list row text, the typed-address conversion and the rules a new gateway address meets.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "connection/gateway_rows.h"

namespace rxq {
namespace {

constexpr uint32_t ip(int a, int b, int c, int d)
{
    // Each octet is widened before its shift, because 192 << 24 does not fit a signed int.
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

TEST(GatewayRowText, ReadsAsTheListShowsIt)
{
    struct Case {
        const char* what;
        int row;
        uint32_t address;
        int baudCode;
        bool dynamic;
        const char* text;
    };
    // Between them the cases pin the edge of the baud codes: 2 reads 9600, 4 still reads 2400, and
    // 5 reads OUT. They also fix the column widths, since a static address leaves a blank where a
    // dynamic one has its D.
    const Case cases[] = {
        {"static address at 9600", 0, ip(192, 168, 1, 120), 2, false,
         " 0-192.168.1.120<192.168.1.5>   -10001- 9600 <0012AB-34CD56>"},
        {"dynamic address, baud code out of range", 1, ip(192, 168, 1, 33), 5, true,
         " 1-192.168.1.33<192.168.1.5> D-10001- OUT <0012AB-34CD56>"},
        {"highest baud code in range is 2400", 7, ip(10, 0, 0, 1), 4, false,
         " 7-10.0.0.1<192.168.1.5>   -10001- 2400 <0012AB-34CD56>"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case keeps a row filled by an earlier case out of the next one.
        GatewayTable table;
        table.localInterfaces[0] = {ip(192, 168, 1, 5), ip(255, 255, 255, 0)};
        table.localCount = 1;
        // Eight rows make the highest index used below, 7, a row of the list.
        table.gatewayCount = 8;
        table.rows[c.row] = GatewayRecord{.ipAddress = c.address, .tcpPort = 10001, .baudCode = c.baudCode,
                                          .macAddress = {0x00, 0x12, 0xAB, 0x34, 0xCD, 0x56}, .dynamicAddress = c.dynamic};
        EXPECT_EQ(gatewayRowText(table, c.row), c.text) << c.what;
    }
}

TEST(ParseGatewayAddress, AcceptsOnlyFourDecimalOctets)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> address;
    };
    const Case cases[] = {
        {"192.168.1.77", ip(192, 168, 1, 77)},
        {" 10.0.0.1 ", ip(10, 0, 0, 1)},
        {"0.0.0.0", 0},
        {"255.255.255.255", std::nullopt},  // the conversion's own error value
        {"256.1.1.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"1..3.4", std::nullopt},
        {"0001.2.3.4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseGatewayAddress(c.text), c.address) << '"' << c.text << '"';
}

// Two local networks: 192.168.1.5/24 with the gateway 192.168.1.120 (row 0) and 10.20.0.9/16
// with the gateway 10.20.3.4 (row 1).
TEST(ValidateGatewayAddress, AppliesTheFirstRuleThatMatches)
{
    GatewayTable table;
    table.localInterfaces[0] = {ip(192, 168, 1, 5), ip(255, 255, 255, 0)};
    table.localInterfaces[1] = {ip(10, 20, 0, 9), ip(255, 255, 0, 0)};
    table.localCount = 2;
    table.gatewayCount = 2;
    table.rows[0].ipAddress = ip(192, 168, 1, 120);
    table.rows[1].ipAddress = ip(10, 20, 3, 4);
    // The reply's interface index ties a gateway to its local network, so row 0 is judged by the
    // /24 mask and row 1 by the /16 mask.
    table.replies[0].interfaceIndex = 0;
    table.replies[1].interfaceIndex = 1;

    // No rule belongs to this answer, and the list of probed addresses must also stay empty in
    // these cases.
    constexpr int kNoProbe = 99;  // the probe must not run
    struct Case {
        const char* what;
        uint32_t address;
        int row;
        int probeAnswer;
        AddressRule rule;
        int code;
    };
    const Case cases[] = {
        {"127.0.0.0 itself", ip(127, 0, 0, 0), 0, kNoProbe, AddressRule::LoopbackZero, -1},
        {"other loopback addresses meet the subnet rule", ip(127, 0, 0, 1), 0, kNoProbe, AddressRule::OutsideSubnet, -8},
        {"class D", ip(224, 0, 0, 1), 0, kNoProbe, AddressRule::ClassDOrAbove, -2},
        {"class E", ip(254, 1, 2, 3), 0, kNoProbe, AddressRule::ClassDOrAbove, -2},
        {"this computer", ip(192, 168, 1, 5), 0, kNoProbe, AddressRule::LocalAddress, -3},
        {"this computer on another interface", ip(10, 20, 0, 9), 0, kNoProbe, AddressRule::LocalAddress, -3},
        {"/24 network address", ip(192, 168, 1, 0), 0, kNoProbe, AddressRule::NetworkAddress, -4},
        {"/24 broadcast", ip(192, 168, 1, 255), 0, kNoProbe, AddressRule::BroadcastAddress, -5},
        {"/16 network address", ip(10, 20, 0, 0), 1, kNoProbe, AddressRule::NetworkAddress, -4},
        {"/16 broadcast", ip(10, 20, 255, 255), 1, kNoProbe, AddressRule::BroadcastAddress, -5},
        {"x.y.0.255 is a host under /16", ip(10, 20, 0, 255), 1, 0, AddressRule::Free, 0},
        {"other interface's broadcast before the row's subnet", ip(10, 20, 255, 255), 0, kNoProbe,
         AddressRule::BroadcastAddress, -5},
        {"host of the other interface's subnet", ip(10, 20, 0, 255), 0, kNoProbe, AddressRule::OutsideSubnet, -8},
        {"no local subnet", ip(172, 16, 0, 1), 0, kNoProbe, AddressRule::OutsideSubnet, -8},
        {"the gateway's own address", ip(192, 168, 1, 120), 0, kNoProbe, AddressRule::Unchanged, 0},
        {"probe fails", ip(192, 168, 1, 77), 0, -1, AddressRule::ProbeFailed, -6},
        {"another device answers", ip(192, 168, 1, 77), 0, 1, AddressRule::InUse, -7},
        {"free address", ip(192, 168, 1, 77), 0, 0, AddressRule::Free, 0},
    };
    for (const Case& c : cases) {
        table.selectedGateway = c.row;
        std::vector<uint32_t> probed;
        // The probe stands in for asking the network. It records each address it is given, so the
        // test sees both whether it ran and with what.
        const AddressRule rule = validateGatewayAddress(table, c.address, [&](uint32_t a) {
            probed.push_back(a);
            return c.probeAnswer;
        });
        EXPECT_EQ(rule, c.rule) << c.what;
        EXPECT_EQ(addressRuleCode(rule), c.code) << c.what;
        // Code 0 covers both Free and Unchanged, and exactly these two carry no message; a
        // negative code must come with a text.
        EXPECT_EQ(addressRuleMessage(rule).empty(), c.code == 0) << c.what;
        // Where a probe is due it must run exactly once, with the new address and not the
        // gateway's present one.
        EXPECT_EQ(probed, c.probeAnswer == kNoProbe ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.address})
            << c.what;
    }
}

TEST(ValidateGatewayAddress, ASelectedRowBeyondTheListIsOutsideEverySubnet)
{
    GatewayTable table;
    table.localInterfaces[0] = {ip(192, 168, 1, 5), ip(255, 255, 255, 0)};
    table.localCount = 1;
    table.gatewayCount = 1;
    // Row 5 is past the single listed gateway. The address would fit the only local subnet and the
    // probe would report it free, so the refusal can come only from the row.
    table.selectedGateway = 5;
    EXPECT_EQ(validateGatewayAddress(table, ip(192, 168, 1, 77), [](uint32_t) { return 0; }),
              AddressRule::OutsideSubnet);
}

}  // namespace
}  // namespace rxq
