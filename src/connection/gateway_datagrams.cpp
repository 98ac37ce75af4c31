/*
 * Builds and parses the gateway datagrams as fixed byte layouts, without any socket or table
 * access. Requests start with three zero bytes and a code in byte 3. Replies are recognised by
 * size or by that code, and their fields are copied out by offset.
 */
#include "connection/gateway_datagrams.h"

#include <algorithm>

namespace rxq {

namespace {

constexpr std::array<uint8_t, 8> kAddressSetTag{'I', 'P', '-', 'S', 'E', 'T', 'U', 'P'};

uint32_t bigEndian32(std::span<const uint8_t> b) {
    // The first byte is the highest: C0 A8 01 0A becomes 0xC0A8010A, which is 192.168.1.10.
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

}  // namespace

std::array<uint8_t, 4> buildIdentifyQuery() { return {0, 0, 0, kIdentifyQueryCode}; }

std::array<uint8_t, 4> buildConfigQuery() { return {0, 0, 0, kConfigQueryCode}; }

std::optional<MacAddress> parseIdentifyReply(std::span<const uint8_t> datagram) {
    // The exact size check comes first because the copy below reads from byte 24 on.
    if (datagram.size() != kIdentifyReplySize) return std::nullopt;
    MacAddress mac{};
    std::copy_n(datagram.begin() + 24, kMacSize, mac.begin());
    return mac;
}

std::optional<ConfigReply> parseConfigReply(std::span<const uint8_t> datagram) {
    if (datagram.size() != kConfigReplySize) return std::nullopt;
    ConfigReply reply;
    std::copy_n(datagram.begin() + 4, kGatewayConfigBlockSize, reply.block.begin());
    const auto& b = reply.block;
    reply.ipAddress = bigEndian32(std::span(b).subspan(kBlockAddressOffset, 4));
    // The port is stored low byte first, unlike the address: bytes 8A 13 give 0x138A, which is
    // 5002.
    reply.tcpPort = static_cast<uint16_t>(b[kBlockPortOffset] | (b[kBlockPortOffset + 1] << 8));
    reply.baudCode = b[kBlockBaudCodeOffset];
    return reply;
}

std::array<uint8_t, kBaudChangeRequestSize> buildBaudChangeRequest(const GatewayConfigBlock& block, int baudIndex) {
    std::array<uint8_t, kBaudChangeRequestSize> request{0, 0, 0, kBaudChangeCode};
    std::copy(block.begin(), block.end(), request.begin() + 4);
    // The code runs opposite to the index: index 0 is sent as 4 and index 4 as 0. The index must
    // be 0 to 4, which changeGatewayBaud checks beforehand.
    request[4 + kBlockBaudCodeOffset] = static_cast<uint8_t>(4 - baudIndex);
    return request;
}

bool baudChangeAccepted(std::span<const uint8_t> datagram) {
    return datagram.size() >= 4 && datagram[3] == kBaudAcceptedCode;
}

std::array<uint8_t, kAddressSetRequestSize> buildAddressSetRequest(const MacAddress& mac, uint32_t newAddress) {
    // Layout: code in byte 3, tag in 4 to 11, zeros in 12 and 13, MAC bytes in 14 and 15, address
    // in 16 to 19.
    std::array<uint8_t, kAddressSetRequestSize> request{0, 0, 0, kAddressSetCode};
    std::copy(kAddressSetTag.begin(), kAddressSetTag.end(), request.begin() + 4);
    request[14] = mac[4];
    request[15] = mac[5];
    const Ipv4 a = toIpv4(newAddress);
    std::copy(a.begin(), a.end(), request.begin() + 16);
    return request;
}

}  // namespace rxq
