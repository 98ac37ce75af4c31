#pragma once
// The gateway's UDP side on port 30718: identify, configuration read, baud change, address set.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

struct GatewayConfig {
    std::array<uint8_t, 6> mac{0x00, 0x20, 0x4A, 0x10, 0x20, 0x30};
    std::array<uint8_t, 120> block{};  // the configuration image; address, baud code and port inside

    std::array<uint8_t, 4> address() const { return {block[0], block[1], block[2], block[3]}; }
    void setAddress(const std::array<uint8_t, 4>& a) { std::copy(a.begin(), a.end(), block.begin()); }
    uint8_t baudCode() const { return block[17]; }
    void setBaudCode(uint8_t code) { block[17] = code; }
    uint16_t tcpPort() const { return static_cast<uint16_t>(block[20] | (block[21] << 8)); }
    void setTcpPort(uint16_t port);
    int baud() const;  // rate of the baud code, 0 when out of range
};

GatewayConfig makeGatewayConfig(std::array<uint8_t, 6> mac, std::array<uint8_t, 4> address, uint16_t port, int baud);

// The answer to one datagram, if any; baud changes and address sets change `config`.
std::optional<std::vector<uint8_t>> answerDatagram(GatewayConfig& config, std::span<const uint8_t> datagram);

}  // namespace sim
