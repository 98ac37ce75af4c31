#pragma once
// UDP through POSIX sockets, the interface list from getifaddrs and the ARP table of
// /proc/net/arp.
#include <string_view>

#include "platform/udp.h"

namespace platform {

class PosixUdpNet final : public UdpNet {
public:
    std::unique_ptr<UdpSocket> openBroadcastSocket(uint32_t localAddress) override;
    std::optional<std::vector<Ipv4Interface>> localInterfaces() override;
    void provokeArp(uint32_t address) override;
    std::optional<bool> arpEntryComplete(uint32_t address) override;
};

// Whether the text of /proc/net/arp holds an entry for address whose flags mark it complete
// (ATF_COM). Lines that do not parse are skipped.
bool arpTableHasComplete(std::string_view table, uint32_t address);

}  // namespace platform
