// Builders and parsers of the gateway UDP datagrams, the address arithmetic around them and the
// reading of the kernel's ARP table.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "connection/gateway_datagrams.h"
#include "platform/posix_udp.h"

namespace rxq {
namespace {

// Checks the gateway datagram code against literal byte layouts, with no socket or clock involved.
// Parsers are fed bytes that count up from zero, so a field read from the wrong offset shows up as
// a wrong value. Builders are compared with the bytes expected, and the address, baud and ARP
// helpers run through small tables of cases. The tests share no state and can run in any order.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(GatewayDatagrams, QueriesAreThreeZerosAndTheirCode) {
    EXPECT_EQ(buildIdentifyQuery(), (std::array<uint8_t, 4>{0, 0, 0, 0xF6}));
    EXPECT_EQ(buildConfigQuery(), (std::array<uint8_t, 4>{0, 0, 0, 0xF8}));
}

// The lengths next to the accepted 30 and 124 are tried on both sides, so the parsers must test
// for equality; a minimum length would let 31 and 125 through.
TEST(GatewayDatagrams, RepliesOfAnyOtherLengthAreRefused) {
    for (size_t n : {0, 4, 29, 31, 50}) EXPECT_FALSE(parseIdentifyReply(counting(n))) << n;
    for (size_t n : {0, 4, 123, 125, 300}) EXPECT_FALSE(parseConfigReply(counting(n))) << n;
}

TEST(GatewayDatagrams, IdentifyReplyCarriesTheMacAtItsEnd) {
    const auto mac = parseIdentifyReply(counting(30));
    ASSERT_TRUE(mac);
    EXPECT_EQ(*mac, (MacAddress{24, 25, 26, 27, 28, 29}));
}

TEST(GatewayDatagrams, ConfigReplyGivesAddressPortBaudAndTheWholeBlock) {
    std::vector<uint8_t> d = counting(124);
    const std::array<uint8_t, 4> address{192, 168, 1, 120};
    // The address fills bytes 4 to 7, high byte first, while the port below is low byte first:
    // 0x11 + 0x27 * 256 = 17 + 9984 = 10001.
    std::copy(address.begin(), address.end(), d.begin() + 4);
    d[21] = 2;     // baud code
    d[24] = 0x11;  // port 10001, low byte first
    d[25] = 0x27;
    const auto reply = parseConfigReply(d);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ipAddress, 0xC0A80178u);
    EXPECT_EQ(reply->tcpPort, 10001);
    EXPECT_EQ(reply->baudCode, 2);
    // The block starts after the four header bytes, so the baud code at datagram byte 21 is block
    // byte 17, the one a baud change rewrites.
    EXPECT_TRUE(std::equal(reply->block.begin(), reply->block.end(), d.begin() + 4));
}

TEST(GatewayDatagrams, BaudChangeSendsTheBlockBackWithTheNewCode) {
    GatewayConfigBlock block{};
    // Starting at 100 puts 117 in byte 17, which equals none of the codes below, so a request that
    // kept the old byte would fail.
    std::iota(block.begin(), block.end(), uint8_t{100});
    const struct {
        int baudIndex;
        uint8_t code;
    } cases[] = {{0, 4}, {2, 2}, {4, 0}};
    for (const auto& c : cases) {
        const auto request = buildBaudChangeRequest(block, c.baudIndex);
        EXPECT_EQ(request[3], 0xFA);
        EXPECT_EQ(request[0] | request[1] | request[2], 0);
        for (int i = 0; i < kGatewayConfigBlockSize; ++i) {
            EXPECT_EQ(request[4 + i], i == 17 ? c.code : block[i]) << "block byte " << i;
        }
    }
}

TEST(GatewayDatagrams, OnlyByteThreeOfTheAnswerDecides) {
    EXPECT_TRUE(baudChangeAccepted(std::vector<uint8_t>{0, 0, 0, 0xFB}));
    EXPECT_TRUE(baudChangeAccepted(std::vector<uint8_t>{9, 9, 9, 0xFB, 1, 2}));
    EXPECT_FALSE(baudChangeAccepted(std::vector<uint8_t>{0, 0, 0, 0xFA}));
    // 0xFB sits at index 2 here and there is no byte 3, so the length has to be tested before the
    // byte is read.
    EXPECT_FALSE(baudChangeAccepted(std::vector<uint8_t>{0, 0, 0xFB}));
}

TEST(GatewayDatagrams, AddressSetNamesTheGatewayByTheEndOfItsMac) {
    const auto request = buildAddressSetRequest(MacAddress{0x00, 0x12, 0xAB, 0x34, 0xCD, 0x56}, 0xC0A80165);
    const std::array<uint8_t, 20> expected{0, 0, 0, 0xFC, 'I', 'P', '-', 'S', 'E', 'T',
                                           'U', 'P', 0, 0, 0xCD, 0x56, 192, 168, 1, 101};
    EXPECT_EQ(request, expected);
}

TEST(GatewayAddresses, DirectedBroadcastAndSubnet) {
    const struct {
        LocalInterface local;
        uint32_t broadcast;
    } cases[] = {
        {{0xC0A80105, 0xFFFFFF00}, 0xC0A801FF},
        {{0xAC100A05, 0xFFFF0000}, 0xAC10FFFF},
        {{0x0A000001, 0xFF000000}, 0x0AFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(directedBroadcast(c.local), c.broadcast);
    EXPECT_TRUE(inSubnet({0xC0A80105, 0xFFFFFF00}, 0xC0A80178));
    EXPECT_FALSE(inSubnet({0xC0A80105, 0xFFFFFF00}, 0xC0A80278));
    EXPECT_EQ(toIpv4(0xC0A80178), (Ipv4{192, 168, 1, 120}));
    EXPECT_EQ(fromIpv4(Ipv4{192, 168, 1, 120}), 0xC0A80178u);
}

TEST(GatewayAddresses, BaudCodeToIndex) {
    // Codes 0 to 4 become 4 - code, the reverse of the builder's conversion; larger ones collapse
    // to 5, which is no valid rate index.
    const int expected[] = {4, 3, 2, 1, 0, 5, 5};
    for (int code = 0; code < 7; ++code) EXPECT_EQ(gatewayBaudIndex(code), expected[code]) << code;
    EXPECT_EQ(gatewayBaudIndex(255), 5);
}

TEST(ArpTable, OnlyACompleteEntryForTheAddressCounts) {
    const char* table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.1      0x1         0x2         00:11:22:33:44:55     *        eth0\n"
        "192.168.1.7      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "not an address   0x1         0x2         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.9      0x1         zz          00:00:00:00:00:00     *        eth0\n"
        "192.168.1.10     0x1         0x6         00:11:22:33:44:66     *        eth0\n";
    // Flag bit 0x2 marks a complete entry, so 0x6 counts as well; 0x0, the unreadable zz and an
    // address missing from the table do not.
    const struct {
        uint32_t address;
        bool complete;
    } cases[] = {{0xC0A80101, true}, {0xC0A80107, false}, {0xC0A80109, false}, {0xC0A8010A, true},
                 {0xC0A80102, false}};
    for (const auto& c : cases) EXPECT_EQ(platform::arpTableHasComplete(table, c.address), c.complete) << c.address;
    EXPECT_FALSE(platform::arpTableHasComplete("", 0xC0A80101));
}

}  // namespace
}  // namespace rxq
