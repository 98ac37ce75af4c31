#pragma once
// Small POSIX helpers of the executable: listening sockets, the pty, descriptors that close.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace simapp {

// Owns a file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct Endpoint {
    std::string host;
    int port = 0;
};

// "ADDR:PORT" or "ADDR" (port = fallback). Throws std::runtime_error with a clear message.
Endpoint parseEndpoint(const std::string& text, int fallbackPort);

// Bound sockets; port 0 picks a free one. The actual port is written back. Throws on failure.
Fd listenTcp(Endpoint& where);
Fd bindUdp(Endpoint& where);
Fd listenUnix(const std::string& path);

// A pty master in raw mode; `slavePath` receives its device name. Throws on failure.
Fd openPty(std::string& slavePath);
// The output rate set on the pty's terminal side, in bits per second (0 if not a standard rate).
int ptyBaud(int masterFd);

void setNonBlocking(int fd);

// The broadcast address of the local interface that holds `host`, if it has one.
std::optional<std::string> broadcastAddressOf(const std::string& host);
std::array<uint8_t, 4> ipv4Bytes(const std::string& host);

}  // namespace simapp
