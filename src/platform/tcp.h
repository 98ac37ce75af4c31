#pragma once
// The TCP client of the gateway link: one stream connection to a gateway. Real: POSIX sockets
// (posix_tcp.h). Test: an in-memory gateway on the virtual clock (fake_tcp.h).
//
// Readable data is reported two ways: `readable()` polls without waiting, which the gateway
// receive does at every step of its wait so a reply ends the wait as soon as it is there; and
// `readHandle()` gives a descriptor that an event loop may watch (a Qt socket notifier) to set
// the link's data-ready flag between exchanges.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

using Ipv4Address = std::array<uint8_t, 4>;  // network byte order: [0] is the first dotted octet

// Result of a receive that delivered nothing.
inline constexpr int kTcpWouldBlock = -2;
inline constexpr int kTcpError = -1;

// Result of a writability test.
enum class Writable { Yes, TimedOut, Error };

// A connect gives up when the peer has not answered within the bound (a host that drops the
// attempts would otherwise hold the caller for the system's SYN retries, about two minutes).
inline constexpr int kConnectBoundMs = 5000;
inline constexpr int kConnectTickMs = 100;

struct ConnectWait {
    int boundMs = kConnectBoundMs;
    // Called about every kConnectTickMs while the peer has not answered, with the time waited so far.
    std::function<void(int elapsedMs)> waiting{};
};

class TcpSocket {
public:
    virtual ~TcpSocket() = default;
    // Connect, waiting at most the net's bound (calling its `waiting` meanwhile). false when refused,
    // failed or not answered within the bound.
    virtual bool connect(const Ipv4Address& address, uint16_t port) = 0;
    // Waits at most timeoutMicros for the socket to accept data.
    virtual Writable waitWritable(int timeoutMicros) = 0;
    // Sends n bytes; the count sent, or kTcpError.
    virtual int send(const uint8_t* data, int n) = 0;
    // Switches to non-blocking receives and arms the readable report. false on failure.
    virtual bool armReadNotification() = 0;
    // Receives up to n bytes: the count (> 0), 0 when the peer has closed (or reset) the connection,
    // kTcpWouldBlock when nothing is waiting on a non-blocking socket, or kTcpError.
    virtual int receive(uint8_t* buffer, int n) = 0;
    // Whether a receive would return at once (data waiting, or the peer closed). Never waits.
    virtual bool readable() = 0;
    // Waits at most timeoutUs for the socket to become readable; readable() then. A real socket
    // returns the moment data is there; the fake one looks after one millisecond of its virtual
    // clock, so callers wait in a loop to their deadline.
    virtual bool waitReadable(int64_t timeoutUs) = 0;
    // A descriptor an event loop can watch for readability; -1 when there is none.
    virtual int readHandle() const = 0;
};

class TcpNet {
public:
    virtual ~TcpNet() = default;
    // Starts and stops the sockets layer around a connection. start() false: not available.
    virtual bool start() = 0;
    virtual void cleanup() = 0;
    // A new, unconnected IPv4 stream socket; null on failure.
    virtual std::unique_ptr<TcpSocket> createStream() = 0;
    // The first IPv4 address of a host name or dotted address; nullopt when it cannot be resolved.
    virtual std::optional<Ipv4Address> resolve(const std::string& host) = 0;

    // The bound and the wait of every later connect of a socket made here.
    void setConnectWait(ConnectWait wait) { connectWait_ = std::move(wait); }
    const ConnectWait& connectWait() const { return connectWait_; }
    // Whether the last connect of a socket made here gave up at the bound: nobody answered.
    bool lastConnectTimedOut() const { return connectTimedOut_; }
    void noteConnectTimedOut(bool timedOut) { connectTimedOut_ = timedOut; }

private:
    ConnectWait connectWait_{};
    bool connectTimedOut_ = false;
};

// Sets a net's connect wait for a scope and puts back what was there.
class ConnectWaitScope {
public:
    ConnectWaitScope(TcpNet& net, ConnectWait wait) : net_(net), saved_(net.connectWait()) { net.setConnectWait(std::move(wait)); }
    ~ConnectWaitScope() { net_.setConnectWait(saved_); }
    ConnectWaitScope(const ConnectWaitScope&) = delete;
    ConnectWaitScope& operator=(const ConnectWaitScope&) = delete;

private:
    TcpNet& net_;
    ConnectWait saved_;
};

}  // namespace platform
