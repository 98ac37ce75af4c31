#pragma once
// TCP through POSIX sockets. Sends never raise SIGPIPE: a gateway that went away shows as a
// failed send or a closed receive.
#include "platform/tcp.h"

namespace platform {

class PosixTcpNet;

class PosixTcpSocket final : public TcpSocket {
public:
    // net, when given, bounds the connect (its connectWait) and receives the errno of a failed one.
    explicit PosixTcpSocket(int fd, PosixTcpNet* net = nullptr) : fd_(fd), net_(net) {}
    ~PosixTcpSocket() override;
    PosixTcpSocket(const PosixTcpSocket&) = delete;
    PosixTcpSocket& operator=(const PosixTcpSocket&) = delete;

    bool connect(const Ipv4Address& address, uint16_t port) override;
    Writable waitWritable(int timeoutMicros) override;
    int send(const uint8_t* data, int n) override;
    bool armReadNotification() override;
    int receive(uint8_t* buffer, int n) override;
    bool readable() override;
    bool waitReadable(int64_t timeoutUs) override;
    int readHandle() const override { return fd_; }

private:
    int fd_;
    PosixTcpNet* net_;
};

class PosixTcpNet final : public TcpNet {
public:
    bool start() override { return true; }
    void cleanup() override {}
    std::unique_ptr<TcpSocket> createStream() override;
    std::optional<Ipv4Address> resolve(const std::string& host) override;
    // The errno of the last failed connect of a socket made here (0: none), for the operator.
    int lastConnectError() const { return lastConnectError_; }
    void noteConnectError(int error) { lastConnectError_ = error; }

private:
    int lastConnectError_ = 0;
};

}  // namespace platform
