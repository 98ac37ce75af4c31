#pragma once
// The TCP client of the gateway link. Real: POSIX sockets (posix_tcp). Test: an in-memory fake.
// Owned by the gateway link; extend as it needs.
#include <cstdint>

namespace platform {

class TcpSocket {
public:
    virtual ~TcpSocket() = default;
};

class TcpNet {
public:
    virtual ~TcpNet() = default;
};

}  // namespace platform
