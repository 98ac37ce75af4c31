/*
 * Wraps a UDP network so that its datagrams also reach the traffic log. TrafficLogUdpNet opens the
 * real socket and hands back a wrapper around it, which forwards each call and logs afterwards,
 * returning the inner result unchanged.
 */
#include "link/traffic_log_udp.h"

#include <algorithm>

#include "link/ipv4_text.h"

namespace rxq {
namespace {

class TrafficLogUdpSocket final : public platform::UdpSocket {
public:
    TrafficLogUdpSocket(std::unique_ptr<platform::UdpSocket> inner, TrafficLog& log)
        : inner_(std::move(inner)), log_(log) {}

    bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) override
    {
        const bool sent = inner_->sendTo(address, port, bytes);
        // Logged only once the inner socket reports success, so a refused datagram leaves no "tx"
        // line.
        if (sent)
            log_.write(TrafficDirection::Sent, datagramPeerName(address, port), bytes);
        return sent;
    }

    platform::UdpReceive receive(std::span<uint8_t> buffer, int timeoutMicros) override
    {
        const platform::UdpReceive got = inner_->receive(buffer, timeoutMicros);
        // Other statuses pass through without a line, so an idle polling loop doesn't fill the
        // log.
        if (got.status == platform::UdpStatus::Received) {
            // Only what fitted the buffer was taken; that is what the program saw.
            const size_t taken = std::min(static_cast<size_t>(std::max(got.length, 0)), buffer.size());
            log_.write(TrafficDirection::Received, datagramPeerName(got.sourceAddress, got.sourcePort),
                       buffer.first(taken));
        }
        return got;
    }

private:
    std::unique_ptr<platform::UdpSocket> inner_;
    // Held by reference, so the log must outlive each socket opened through the wrapper.
    TrafficLog& log_;
};

}  // namespace

std::unique_ptr<platform::UdpSocket> TrafficLogUdpNet::openBroadcastSocket(uint32_t localAddress)
{
    auto socket = inner_.openBroadcastSocket(localAddress);
    if (!socket)
        return nullptr;
    return std::make_unique<TrafficLogUdpSocket>(std::move(socket), log_);
}

std::string datagramPeerName(uint32_t address, uint16_t port)
{
    // The highest byte comes first: 0x01020304 is split into 1, 2, 3, 4, and the casts keep just
    // the low eight bits of each shift.
    const Ipv4 dotted{static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                      static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    return dottedText(dotted) + ":" + std::to_string(port);
}

}  // namespace rxq
