#pragma once
// UDP broadcast sockets, the local IPv4 interfaces and the ARP probe of gateway discovery.
// Real: POSIX sockets, getifaddrs, /proc/net/arp (posix_udp). Test: in-memory datagrams.
// Owned by gateway discovery; extend as it needs.
#include <cstdint>

namespace platform {

class UdpNet {
public:
    virtual ~UdpNet() = default;
};

}  // namespace platform
