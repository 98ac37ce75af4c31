/*
 * Answers UDP datagrams from a GatewayConfig and applies the changes they ask for. A request is
 * three zero bytes, a command byte and an exact length; anything else gets no answer. The
 * configuration block is one raw image that is read out and overwritten whole, and the address,
 * baud code and port are read straight from it.
 */
#include "core/discovery.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {
// The position is the baud code, so 9600 is code 2 and the order must not change.
constexpr int kRates[] = {38400, 19200, 9600, 4800, 2400};  // by baud code
}

void GatewayConfig::setTcpPort(uint16_t port)
{
    // Low byte first, as tcpPort() reads it: 10001 (0x2711) is stored as 0x11, 0x27.
    block[20] = static_cast<uint8_t>(port & 0xFF);
    block[21] = static_cast<uint8_t>(port >> 8);
}

int GatewayConfig::baud() const { return baudCode() < 5 ? kRates[baudCode()] : 0; }

GatewayConfig makeGatewayConfig(std::array<uint8_t, 6> mac, std::array<uint8_t, 4> address, uint16_t port, int baud)
{
    GatewayConfig c;
    c.mac = mac;
    // Fields we do not model keep a fixed, recognisable filler so that round trips can be checked.
    for (size_t i = 0; i < c.block.size(); ++i)
        c.block[i] = static_cast<uint8_t>(0x40 + i % 32);
    // The setters must follow the filler loop, which also writes over their bytes.
    c.setAddress(address);
    const auto it = std::find(std::begin(kRates), std::end(kRates), baud);
    // A rate that is not in the table falls back to code 2, 9600.
    c.setBaudCode(static_cast<uint8_t>(it == std::end(kRates) ? 2 : it - std::begin(kRates)));
    c.setTcpPort(port);
    return c;
}

std::optional<std::vector<uint8_t>> answerDatagram(GatewayConfig& config, std::span<const uint8_t> d)
{
    if (d.size() < 4 || d[0] != 0 || d[1] != 0 || d[2] != 0)
        return std::nullopt;
    switch (d[3]) {
    case 0xF6: {
        if (d.size() != 4)
            return std::nullopt;
        std::vector<uint8_t> reply(30, 0);
        reply[3] = 0xF7;
        const char model[] = "RXQ734X-NET";
        std::memcpy(reply.data() + 8, model, sizeof model - 1);
        std::copy(config.mac.begin(), config.mac.end(), reply.begin() + 24);
        return reply;
    }
    case 0xF8: {
        if (d.size() != 4)
            return std::nullopt;
        std::vector<uint8_t> reply{0, 0, 0, 0xF9};
        reply.insert(reply.end(), config.block.begin(), config.block.end());
        return reply;
    }
    case 0xFA: {
        if (d.size() != 124)
            return std::nullopt;
        std::vector<uint8_t> ack(20, 0);
        // Byte 17 of the block is the baud code. It is checked before the copy, so a refused write
        // leaves the configuration untouched.
        if (d[4 + 17] > 4) {
            ack[3] = 0xFE;  // refused: no such baud code
            return ack;
        }
        std::copy(d.begin() + 4, d.end(), config.block.begin());
        ack[3] = 0xFB;
        return ack;
    }
    case 0xFC: {
        if (d.size() != 20 || std::memcmp(d.data() + 4, "IP-SETUP", 8) != 0)
            return std::nullopt;
        // Only the last two MAC bytes select the gateway, and there is no reply whether they match
        // or not.
        if (d[14] == config.mac[4] && d[15] == config.mac[5])
            config.setAddress({d[16], d[17], d[18], d[19]});
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace sim
