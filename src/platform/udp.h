#pragma once
// UDP broadcast sockets, the local IPv4 interfaces and the ARP probe of gateway discovery.
// Real: POSIX sockets, getifaddrs, /proc/net/arp (posix_udp.h). Test: in-memory datagrams on the
// virtual clock with scriptable gateways (fake_udp.h).
//
// Addresses here are 32-bit numbers with the first dotted octet in the high byte (10.1.2.3 is
// 0x0A010203); the implementations convert to and from the socket's byte order.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Ipv4Interface {
    uint32_t address = 0;
    uint32_t mask = 0;
    std::string name;  // for messages only
};

enum class UdpStatus {
    Received,       // a datagram was taken
    TimedOut,       // nothing arrived within the timeout
    WaitFailed,     // the wait itself failed
    ReceiveFailed,  // something was readable but could not be received
};

struct UdpReceive {
    UdpStatus status = UdpStatus::TimedOut;
    // The datagram's full length; only min(length, buffer size) bytes were copied, so a datagram
    // longer than the buffer is never mistaken for one that fits.
    int length = 0;
    uint32_t sourceAddress = 0;
    uint16_t sourcePort = 0;
};

class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    // Sends one datagram; false unless all of it was handed to the network.
    virtual bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) = 0;
    // Waits at most timeoutMicros for a datagram and takes it into buffer.
    virtual UdpReceive receive(std::span<uint8_t> buffer, int timeoutMicros) = 0;
};

class UdpNet {
public:
    virtual ~UdpNet() = default;
    // A datagram socket with broadcasts allowed, bound to localAddress (0: any) and a port the
    // system picks. Null on failure.
    virtual std::unique_ptr<UdpSocket> openBroadcastSocket(uint32_t localAddress) = 0;
    // Every IPv4 interface that is up, loopback included, in the system's order; nullopt when the
    // list cannot be had.
    virtual std::optional<std::vector<Ipv4Interface>> localInterfaces() = 0;
    // Makes the system resolve address on the link (it sends a datagram there), without waiting.
    virtual void provokeArp(uint32_t address) = 0;
    // Whether the system's ARP table holds a complete entry for address; nullopt when the table
    // cannot be read.
    virtual std::optional<bool> arpEntryComplete(uint32_t address) = 0;
};

// Another network with its interface list replaced by a fixed one. Used to reach a simulated
// gateway on loopback, which the discovery never broadcasts on: an interface with the mask
// 255.255.255.255 is its own broadcast address, so each query goes to that one address only.
class FixedInterfacesUdpNet final : public UdpNet {
public:
    FixedInterfacesUdpNet(UdpNet& inner, std::vector<Ipv4Interface> interfaces)
        : inner_(inner), interfaces_(std::move(interfaces)) {}
    std::unique_ptr<UdpSocket> openBroadcastSocket(uint32_t localAddress) override {
        return inner_.openBroadcastSocket(localAddress);
    }
    std::optional<std::vector<Ipv4Interface>> localInterfaces() override { return interfaces_; }
    void provokeArp(uint32_t address) override { inner_.provokeArp(address); }
    std::optional<bool> arpEntryComplete(uint32_t address) override { return inner_.arpEntryComplete(address); }

private:
    UdpNet& inner_;
    std::vector<Ipv4Interface> interfaces_;
};

}  // namespace platform
