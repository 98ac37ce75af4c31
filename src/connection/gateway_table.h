#pragma once
// What the last gateway discovery found: the local interfaces it broadcast on, the identify
// replies it heard and the gateway rows built from the configuration replies. One table lives in
// the App for the whole run; a discovery overwrites the entries it fills and keeps the rest.
//
// Addresses are 32-bit numbers with the first dotted octet in the high byte (as the seam in
// platform/udp.h has them); toIpv4/fromIpv4 convert to the link's byte arrays.
#include <array>
#include <cstdint>

#include "link/link_state.h"

namespace rxq {

inline constexpr uint16_t kGatewayUdpPort = 30718;
inline constexpr int kMaxGateways = 8;
inline constexpr int kMaxLocalInterfaces = 10;
inline constexpr int kGatewayConfigBlockSize = 120;
inline constexpr int kMacSize = 6;
// A baud code of this or more is out of range; the matching baud index is shown as "OUT".
inline constexpr int kGatewayBaudCodeLimit = 5;

using MacAddress = std::array<uint8_t, kMacSize>;
using GatewayConfigBlock = std::array<uint8_t, kGatewayConfigBlockSize>;

struct LocalInterface {
    uint32_t address = 0;
    uint32_t mask = 0;
};

struct IdentifyReply {
    uint32_t identifySource = 0;  // where the reply came from
    MacAddress mac{};
    int interfaceIndex = 0;       // the local interface whose broadcast it answered
};

struct GatewayRecord {
    uint32_t ipAddress = 0;
    uint16_t tcpPort = 0;
    int baudCode = 0;             // baud index = 4 - baudCode; kGatewayBaudCodeLimit or more: out of range
    GatewayConfigBlock configBlock{};
    uint32_t configSource = 0;    // where the configuration reply came from
    MacAddress macAddress{};
    bool dynamicAddress = false;  // the gateway reported no address; ipAddress is configSource
    bool configured = false;      // a configuration reply has filled this row (in this or an earlier discovery)
};

struct GatewayTable {
    std::array<LocalInterface, kMaxLocalInterfaces> localInterfaces{};
    int localCount = 0;
    std::array<IdentifyReply, kMaxGateways> replies{};
    int gatewayCount = 0;         // identify replies kept: the rows listed
    std::array<GatewayRecord, kMaxGateways> rows{};
    int selectedGateway = 0;      // the row baud and address changes work on
};

constexpr uint32_t fromIpv4(const Ipv4& a) {
    return (uint32_t{a[0]} << 24) | (uint32_t{a[1]} << 16) | (uint32_t{a[2]} << 8) | uint32_t{a[3]};
}

constexpr Ipv4 toIpv4(uint32_t a) {
    return Ipv4{static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                static_cast<uint8_t>(a)};
}

constexpr uint32_t directedBroadcast(const LocalInterface& i) { return (i.address & i.mask) | ~i.mask; }

constexpr bool inSubnet(const LocalInterface& i, uint32_t address) {
    return (i.address & i.mask) == (address & i.mask);
}

// Baud index of a reported baud code: 4 - code, or kGatewayBaudCodeLimit when out of range.
constexpr int gatewayBaudIndex(int baudCode) {
    return baudCode >= 0 && baudCode < kGatewayBaudCodeLimit ? 4 - baudCode : kGatewayBaudCodeLimit;
}

}  // namespace rxq
