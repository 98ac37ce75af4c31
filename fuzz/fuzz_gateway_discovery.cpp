// A discovery on a network where anyone may send anything to the program's socket: the local
// interfaces, the gateways that answer properly (with any configuration block) and the stray
// datagrams all come from the input. Then the rows are listed and a baud change is tried on one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "check.h"
#include "byte_reader.h"
#include "connection/gateway_discovery.h"
#include "connection/gateway_rows.h"
#include "connection/gateway_table.h"
#include "platform/clock.h"
#include "platform/fake_udp.h"

using fuzz::check;

namespace {

uint32_t address32(fuzz::ByteReader& input)
{
    return static_cast<uint32_t>(input.word()) << 16 | input.word();
}

uint32_t maskOfPrefix(int bits) { return bits == 0 ? 0 : ~uint32_t{0} << (32 - bits); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Interfaces: a count (0..3), each an address and a prefix length. Gateways: a count (0..3),
    // each a host number on the first interface's subnet and a configuration block (a piece).
    // Strays: a count, each a time in ms, a source (bit 7 of the first byte: on the first
    // interface's subnet, the host number in the low bits), a port flag and a piece.
    // Last, the row and baud index of a baud change.
    fuzz::ByteReader input({data, size});
    platform::VirtualClock clock;
    platform::FakeUdpNet net(clock);

    std::vector<platform::Ipv4Interface> interfaces{{0x7F000001, 0xFF000000, "lo"}};
    const int interfaceCount = input.byte() % 4;
    for (int i = 0; i < interfaceCount; ++i) {
        const uint32_t address = address32(input);
        interfaces.push_back({address, maskOfPrefix(input.byte() % 33), "if"});
    }
    const platform::Ipv4Interface first = interfaces.size() > 1 ? interfaces[1] : interfaces[0];
    const uint32_t subnet = first.address & first.mask;
    net.interfaces = interfaces;

    const int gatewayCount = input.byte() % 4;
    for (int i = 0; i < gatewayCount; ++i) {
        const uint32_t at = subnet | (input.byte() & ~first.mask);
        platform::FakeGateway g = platform::FakeGateway::make(at, 0, 10001, 2, {0, 0x20, 0x4A, 0, 0, uint8_t(i)});
        g.mask = first.mask;
        const std::vector<uint8_t> block = input.bytes(g.configBlock.size());
        std::copy(block.begin(), block.end(), g.configBlock.begin());
        g.baudAnswer = static_cast<platform::BaudAnswer>(input.byte() % 3);
        net.addGateway(g);
    }

    const int strayCount = input.byte() % 80;
    for (int i = 0; i < strayCount && !input.empty(); ++i) {
        platform::IncomingDatagram d;
        d.atMs = input.word() % 6000;
        const uint8_t from = input.byte();
        d.source = (from & 0x80) ? subnet | (from & 0x7F & ~first.mask) : address32(input);
        d.sourcePort = (input.byte() & 1) ? platform::kFakeGatewayPort : 30719;
        d.bytes = input.bytes(input.word() % 400);
        net.addStray(d);
    }
    const int baudRow = input.byte() % rxq::kMaxGateways;
    const int baudIndex = input.byte() % 6;

    rxq::GatewayTable table;
    rxq::DiscoverySocket udp{net, clock, nullptr};
    if (rxq::openDiscoverySocket(udp) != 0)
        return 0;
    if (rxq::queryLocalInterfaces(udp, table) == 0 && rxq::identifyGateways(udp, table) == 0 &&
        rxq::readGatewayConfigs(udp, table) == 0)
        rxq::closeDiscoverySocket(udp);
    check(table.localCount >= 0 && table.localCount <= rxq::kMaxLocalInterfaces);
    check(table.gatewayCount >= 0 && table.gatewayCount <= rxq::kMaxGateways);

    for (int row = 0; row < rxq::kMaxGateways; ++row) {
        (void)rxq::gatewayRowText(table, row);
        (void)rxq::gatewayOutsideSubnet(table, row);
        const int host = rxq::chooseHostNumber(table, row);
        check(host == -1 || (host >= 100 && host <= 253));
    }

    table.selectedGateway = baudRow;
    if (rxq::openDiscoverySocket(udp) == 0 && rxq::changeGatewayBaud(udp, table, baudIndex, baudRow) == 0)
        rxq::closeDiscoverySocket(udp);
    return 0;
}
