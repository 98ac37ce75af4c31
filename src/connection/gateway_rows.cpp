/*
 * Turns a GatewayTable into the list text of the gateway dialogs and judges addresses typed for a
 * gateway. Replies and rows share one row number: the reply names the interface, the row holds the
 * gateway's own address, and the subnet tests join the two. A typed address goes through
 * parseGatewayAddress first, then validateGatewayAddress, whose rule the caller turns into a code
 * or a message. Nothing here changes the table or keeps state between calls; the network is
 * reached only through the probe passed in.
 */
#include "connection/gateway_rows.h"

#include <algorithm>
#include <cstdio>

#include "connection/gateway_messages.h"
#include "link/ipv4_text.h"

namespace rxq {

namespace {

// The one address the loopback check refuses by itself; the rest of 127/8 meets the later rules
// (the subnet rule refuses it unless an interface really is on that network, as in a test bed
// on the loopback device).
constexpr uint32_t kLoopbackNetwork = 0x7F000000;
constexpr uint32_t kClassDStart = 224;

// Clamped so that a count outside the array's range can never lead an index past its end.
int listedRows(const GatewayTable& table) { return std::clamp(table.gatewayCount, 0, kMaxGateways); }
int interfaceCount(const GatewayTable& table) { return std::clamp(table.localCount, 0, kMaxLocalInterfaces); }

std::string dotted(uint32_t address) { return dottedText(toIpv4(address)); }

}  // namespace

// The pointer points into the table itself, so it is valid only as long as the table is, and shows
// later changes to that entry.
const LocalInterface* gatewayRowInterface(const GatewayTable& table, int row)
{
    if (row < 0 || row >= listedRows(table)) return nullptr;
    const int index = table.replies[static_cast<size_t>(row)].interfaceIndex;
    if (index < 0 || index >= interfaceCount(table)) return nullptr;
    return &table.localInterfaces[static_cast<size_t>(index)];
}

bool outsideRowSubnet(const GatewayTable& table, int row, uint32_t address)
{
    const LocalInterface* local = gatewayRowInterface(table, row);
    return local == nullptr || !inSubnet(*local, address);
}

bool gatewayOutsideSubnet(const GatewayTable& table, int row)
{
    if (row < 0 || row >= listedRows(table)) return true;
    return outsideRowSubnet(table, row, table.rows[static_cast<size_t>(row)].ipAddress);
}

std::string gatewayRowText(const GatewayTable& table, int row)
{
    if (row < 0 || row >= kMaxGateways) return {};
    const GatewayRecord& gateway = table.rows[static_cast<size_t>(row)];
    const LocalInterface* local = gatewayRowInterface(table, row);
    const MacAddress& m = gateway.macAddress;

    char number[16];
    std::snprintf(number, sizeof number, "%2d-", row);
    char portAndBaud[32];
    // Code 1 gives index 3; a code outside 0..4 gives the limit itself, which must not index
    // kBaudRates and prints OUT instead.
    const int baudIndex = gatewayBaudIndex(gateway.baudCode);
    if (baudIndex < kGatewayBaudCodeLimit)
        std::snprintf(portAndBaud, sizeof portAndBaud, "-%5d-%5d <", gateway.tcpPort,
                      kBaudRates[static_cast<size_t>(baudIndex)]);
    else
        std::snprintf(portAndBaud, sizeof portAndBaud, "-%5d- OUT <", gateway.tcpPort);
    char mac[16];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X-%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);

    return std::string(number) + dotted(gateway.ipAddress) + "<" + dotted(local ? local->address : 0) + ">" +
           (gateway.dynamicAddress ? " D" : "   ") + portAndBaud + mac + ">";
}

std::optional<uint32_t> parseGatewayAddress(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);

    uint32_t address = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
        int digits = 0;
        uint32_t value = 0;
        // Stopping at three digits keeps value at 999 or less. In 1234.1.1.1 the 4 is left over
        // and fails the dot check of the next octet; a leading zero is plain decimal, so 010 is
        // 10.
        while (!text.empty() && text.front() >= '0' && text.front() <= '9' && digits < 3) {
            value = value * 10 + static_cast<uint32_t>(text.front() - '0');
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        address = (address << 8) | value;
    }
    // Trailing text, and the all-ones address that stands for a failed conversion, do not convert.
    if (!text.empty() || address == 0xFFFFFFFFu) return std::nullopt;
    return address;
}

// The codes do not follow the order of checking: OutsideSubnet is -8 although it is tried before
// the probe rules -6 and -7.
int addressRuleCode(AddressRule rule)
{
    switch (rule) {
    case AddressRule::LoopbackZero: return -1;
    case AddressRule::ClassDOrAbove: return -2;
    case AddressRule::LocalAddress: return -3;
    case AddressRule::NetworkAddress: return -4;
    case AddressRule::BroadcastAddress: return -5;
    case AddressRule::ProbeFailed: return -6;
    case AddressRule::InUse: return -7;
    case AddressRule::OutsideSubnet: return -8;
    case AddressRule::Unchanged:
    case AddressRule::Free: return 0;
    }
    return 0;
}

std::string_view addressRuleMessage(AddressRule rule)
{
    switch (rule) {
    case AddressRule::LoopbackZero: return "IP地址已被本机使用,请重新输入!";
    case AddressRule::ClassDOrAbove: return "IP地址类别范围错误(>=D类),请重新输入!";
    case AddressRule::LocalAddress: return "IP地址为本机地址,请重新输入!";
    case AddressRule::NetworkAddress: return "IP地址为本局域网网名地址,请重新输入!";
    case AddressRule::BroadcastAddress: return "IP地址为本局域网广播地址,请重新输入!";
    case AddressRule::OutsideSubnet: return "此IP地址不在本子网内! 请请重新输入!";
    case AddressRule::ProbeFailed: return gateway_text::kProbeFailed;
    case AddressRule::InUse: return gateway_text::kAddressInUse;
    case AddressRule::Unchanged:
    case AddressRule::Free: return {};
    }
    return {};
}

// The first matching rule wins, so the order decides which message the operator sees. The rules
// that need only the table come first, and the probe, which may wait on the network, comes last.
AddressRule validateGatewayAddress(const GatewayTable& table, uint32_t a, const AddressProbe& probe)
{
    if (a == kLoopbackNetwork) return AddressRule::LoopbackZero;
    if ((a >> 24) >= kClassDStart) return AddressRule::ClassDOrAbove;
    const int locals = interfaceCount(table);
    for (int i = 0; i < locals; ++i)
        if (table.localInterfaces[static_cast<size_t>(i)].address == a) return AddressRule::LocalAddress;
    for (int i = 0; i < locals; ++i) {
        const LocalInterface& local = table.localInterfaces[static_cast<size_t>(i)];
        if (!inSubnet(local, a)) continue;
        const uint32_t host = a & ~local.mask;
        if (host == 0) return AddressRule::NetworkAddress;
        if (host == ~local.mask) return AddressRule::BroadcastAddress;
    }
    const int row = table.selectedGateway;
    // This also catches a selectedGateway that is not a listed row, so the index into rows on the
    // next line stays in range.
    if (outsideRowSubnet(table, row, a)) return AddressRule::OutsideSubnet;
    // Must come before the probe: the gateway would answer for its own address and be reported as
    // in use.
    if (a == table.rows[static_cast<size_t>(row)].ipAddress) return AddressRule::Unchanged;
    // Calling an empty std::function would throw, so a missing probe counts as one that failed.
    const int inUse = probe ? probe(a) : -1;
    if (inUse < 0) return AddressRule::ProbeFailed;
    if (inUse > 0) return AddressRule::InUse;
    return AddressRule::Free;
}

}  // namespace rxq
