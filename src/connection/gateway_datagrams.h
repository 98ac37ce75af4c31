#pragma once
// The datagrams of the gateway UDP protocol: builders of what we send and parsers of what
// gateways answer. A reply of any other length than its own is refused (nullopt).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "connection/gateway_table.h"

namespace rxq {

inline constexpr int kIdentifyReplySize = 30;
inline constexpr int kConfigReplySize = 124;
inline constexpr int kBaudChangeRequestSize = 124;
inline constexpr int kAddressSetRequestSize = 20;
// Receive buffers: larger than the replies they take, as gateways never send more.
inline constexpr int kIdentifyReceiveSize = 50;
inline constexpr int kConfigReceiveSize = 300;
inline constexpr int kBaudAckReceiveSize = 20;

inline constexpr uint8_t kIdentifyQueryCode = 0xF6;
inline constexpr uint8_t kConfigQueryCode = 0xF8;
inline constexpr uint8_t kBaudChangeCode = 0xFA;
inline constexpr uint8_t kBaudAcceptedCode = 0xFB;
inline constexpr uint8_t kAddressSetCode = 0xFC;
// Offsets inside the configuration block.
inline constexpr int kBlockAddressOffset = 0;
inline constexpr int kBlockBaudCodeOffset = 17;
inline constexpr int kBlockPortOffset = 20;

std::array<uint8_t, 4> buildIdentifyQuery();
std::array<uint8_t, 4> buildConfigQuery();

// The MAC address of an identify reply.
std::optional<MacAddress> parseIdentifyReply(std::span<const uint8_t> datagram);

struct ConfigReply {
    uint32_t ipAddress = 0;
    uint16_t tcpPort = 0;
    int baudCode = 0;
    GatewayConfigBlock block{};
};
std::optional<ConfigReply> parseConfigReply(std::span<const uint8_t> datagram);

// The block sent back whole with its baud code replaced by 4 - baudIndex.
std::array<uint8_t, kBaudChangeRequestSize> buildBaudChangeRequest(const GatewayConfigBlock& block, int baudIndex);

// Whether a gateway's answer to a baud change accepts it.
bool baudChangeAccepted(std::span<const uint8_t> datagram);

// Bytes 4 and 5 of the MAC pick the gateway that applies the new address.
std::array<uint8_t, kAddressSetRequestSize> buildAddressSetRequest(const MacAddress& mac, uint32_t newAddress);

}  // namespace rxq
