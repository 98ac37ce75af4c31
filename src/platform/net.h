#pragma once
// The sockets layer: TCP client for the gateway link, UDP for gateway discovery, the local IPv4
// interfaces and the ARP probe. Real: POSIX sockets. Test: in-memory fakes.
// The TCP part belongs to the gateway link; the UDP part to gateway discovery.
#include <cstdint>

namespace platform {

class TcpSocket {
public:
    virtual ~TcpSocket() = default;
};

class Net {
public:
    virtual ~Net() = default;
};

}  // namespace platform
