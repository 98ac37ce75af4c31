#pragma once
// An in-memory UDP network on the virtual clock with scriptable gateways. Each gateway answers
// the discovery protocol from its own address and port 30718: the identify and configuration
// queries broadcast on its subnet, a baud change addressed to it (accepted, refused or ignored)
// and an address set picked by its MAC. Answers arrive at the program's socket after the
// gateway's delay; a receive advances the clock to the next arrival, or by its whole timeout.
// The layouts are written out here on their own, apart from the program's builders and parsers.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/udp.h"

namespace platform {

inline constexpr uint16_t kFakeGatewayPort = 30718;

struct SentDatagram {
    int64_t atMs = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    std::vector<uint8_t> bytes;
};

// A datagram on its way to the program's socket.
struct IncomingDatagram {
    int64_t atMs = 0;
    uint32_t source = 0;
    uint16_t sourcePort = kFakeGatewayPort;
    std::vector<uint8_t> bytes;
};

enum class BaudAnswer { Accept, Refuse, Silent };

struct FakeGateway {
    uint32_t address = 0;          // where it answers from and what it listens on
    uint32_t mask = 0xFFFFFF00;    // it hears the directed broadcast of this subnet
    uint32_t linkBroadcast = 0;    // and this one: a gateway set up for another subnet on the same link
    std::array<uint8_t, 6> mac{};
    std::array<uint8_t, 120> configBlock{};  // what its configuration reply carries
    bool answersIdentify = true;
    bool answersConfig = true;
    BaudAnswer baudAnswer = BaudAnswer::Accept;
    int64_t replyDelayMs = 2;
    // What it was told: the last baud change block it accepted, and an address set for it.
    std::optional<std::array<uint8_t, 120>> acceptedBlock;
    std::optional<uint32_t> addressSetTo;

    // A gateway whose block reports configuredAddress (0 for one that takes it from the
    // network), tcpPort and baudCode.
    static FakeGateway make(uint32_t address, uint32_t configuredAddress, uint16_t tcpPort, uint8_t baudCode,
                            std::array<uint8_t, 6> mac);
};

class FakeUdpNet final : public UdpNet {
public:
    explicit FakeUdpNet(VirtualClock& clock) : clock_(clock) {}

    std::unique_ptr<UdpSocket> openBroadcastSocket(uint32_t localAddress) override;
    std::optional<std::vector<Ipv4Interface>> localInterfaces() override { return interfaces; }
    void provokeArp(uint32_t address) override;
    std::optional<bool> arpEntryComplete(uint32_t address) override;

    // Scripting. Gateways are kept by index (gateway(i)), in the order they answer.
    std::optional<std::vector<Ipv4Interface>> interfaces = std::vector<Ipv4Interface>{};
    int addGateway(const FakeGateway& gateway);
    FakeGateway& gateway(int index) { return gateways_.at(static_cast<size_t>(index)); }
    // A datagram that reaches any socket open at atMs, whatever was sent.
    void addStray(const IncomingDatagram& datagram) { strays_.push_back(datagram); }
    // A device that answers ARP for address delayMs after a resolution was provoked.
    void addArpDevice(uint32_t address, int64_t delayMs) { arpDevices_[address] = delayMs; }
    bool failOpen = false;
    bool failSends = false;
    bool failWaits = false;
    bool failReceives = false;
    bool arpUnreadable = false;

    // Observations.
    const std::vector<SentDatagram>& sent() const { return sent_; }
    const std::vector<int>& waitsMicros() const { return waits_; }
    int openSockets() const { return openSockets_; }
    const std::vector<uint32_t>& arpProvoked() const { return arpProvoked_; }

private:
    friend class FakeUdpSocket;
    bool deliver(const SentDatagram& datagram, std::vector<IncomingDatagram>& inbox);

    VirtualClock& clock_;
    std::vector<FakeGateway> gateways_;
    std::vector<IncomingDatagram> strays_;
    std::vector<SentDatagram> sent_;
    std::vector<int> waits_;
    std::map<uint32_t, int64_t> arpDevices_;
    std::map<uint32_t, int64_t> arpProvokedAt_;
    std::vector<uint32_t> arpProvoked_;
    int openSockets_ = 0;
};

}  // namespace platform
