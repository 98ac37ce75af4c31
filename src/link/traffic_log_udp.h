#pragma once
// The gateway datagrams in the traffic log: a network whose sockets write every datagram they
// send or receive to the log, around the sockets of another network.
#include "link/traffic_log.h"
#include "platform/udp.h"

namespace rxq {

class TrafficLogUdpNet final : public platform::UdpNet {
public:
    TrafficLogUdpNet(platform::UdpNet& inner, TrafficLog& log) : inner_(inner), log_(log) {}
    std::unique_ptr<platform::UdpSocket> openBroadcastSocket(uint32_t localAddress) override;
    std::optional<std::vector<platform::Ipv4Interface>> localInterfaces() override { return inner_.localInterfaces(); }
    void provokeArp(uint32_t address) override { inner_.provokeArp(address); }
    std::optional<bool> arpEntryComplete(uint32_t address) override { return inner_.arpEntryComplete(address); }

private:
    platform::UdpNet& inner_;
    TrafficLog& log_;
};

// "10.1.2.3:30718" for an address with the first octet in the high byte.
std::string datagramPeerName(uint32_t address, uint16_t port);

}  // namespace rxq
