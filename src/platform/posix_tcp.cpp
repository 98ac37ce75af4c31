/*
 * Carries one TCP connection over a POSIX descriptor that the socket owns and closes. The net
 * object makes the socket and resolves a host to the address that connect takes. Connect runs its
 * attempt non-blocking and puts the old flags back once it has a result; armReadNotification later
 * makes the descriptor non-blocking for receive. The waits all go through one ppoll helper that
 * retries when a signal interrupts it.
 */
#include "platform/posix_tcp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// poll() with a timeout in microseconds (ppoll takes nanoseconds; poll only milliseconds).
int pollFor(int fd, short events, int timeoutMicros, short& revents)
{
    pollfd p{fd, events, 0};
    // Splits the wait into seconds and nanoseconds: 2500000 microseconds become 2 s and 500000000
    // ns.
    timespec limit{timeoutMicros / 1000000, static_cast<long>(timeoutMicros % 1000000) * 1000};
    int rc;
    do {
        rc = ppoll(&p, 1, &limit, nullptr);
    } while (rc < 0 && errno == EINTR);
    revents = p.revents;
    return rc;
}

}  // namespace

PosixTcpSocket::~PosixTcpSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Without blocking: the attempt runs while poll waits in short steps, so the caller's `waiting` can
// keep a window painted, and it ends at the bound however the peer behaves.
bool PosixTcpSocket::connect(const Ipv4Address& address, uint16_t port)
{
    const ConnectWait wait = net_ ? net_->connectWait() : ConnectWait{};
    auto fail = [this](int error, bool timedOut) {
        if (net_) {
            net_->noteConnectError(error);
            net_->noteConnectTimedOut(timedOut);
        }
        return false;
    };
    if (net_)
        net_->noteConnectTimedOut(false);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    std::memcpy(&peer.sin_addr.s_addr, address.data(), 4);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(errno, false);
    int rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    int error = rc == 0 ? 0 : errno;
    // An interrupted connect goes on in the background just as EINPROGRESS does, so both wait for
    // the socket to become writable instead of calling connect again.
    if (rc != 0 && (error == EINPROGRESS || error == EINTR)) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const int elapsed = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
            // The last step shrinks to what remains: with a bound of 3000 ms and 2990 elapsed,
            // poll waits at most 10 ms.
            const int left = wait.boundMs - elapsed;
            if (left <= 0)
                return fail(ETIMEDOUT, true);
            short revents = 0;
            const int ready = pollFor(fd_, POLLOUT, std::min(left, kConnectTickMs) * 1000, revents);
            if (ready < 0)
                return fail(errno, false);
            if (ready > 0) {
                // Writable means just that the attempt has ended. SO_ERROR tells how: 0 for
                // connected, else the errno of the failure.
                socklen_t size = sizeof error;
                if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = errno;
                break;
            }
            if (wait.waiting)
                wait.waiting(elapsed);
        }
    }
    ::fcntl(fd_, F_SETFL, flags);  // blocking again until the link arms its receive
    return error == 0 ? true : fail(error, false);
}

Writable PosixTcpSocket::waitWritable(int timeoutMicros)
{
    short revents = 0;
    int rc = pollFor(fd_, POLLOUT, timeoutMicros, revents);
    if (rc < 0 || (revents & (POLLNVAL)) != 0)
        return Writable::Error;
    // Neither a timeout nor an error sets POLLOUT, so the two are told apart by the poll's count.
    if (rc == 0)
        return Writable::TimedOut;
    return (revents & POLLOUT) != 0 ? Writable::Yes : Writable::Error;
}

int PosixTcpSocket::send(const uint8_t* data, int n)
{
    int sent = 0;
    while (sent < n) {
        ssize_t rc = ::send(fd_, data + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            // A full send buffer gets up to 50 ms to drain before the call gives up. The caller
            // then sees the count already sent, which may be less than n, or kTcpError when
            // nothing went out.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                short revents = 0;
                if (pollFor(fd_, POLLOUT, 50000, revents) > 0 && (revents & POLLOUT) != 0)
                    continue;
            }
            return sent > 0 ? sent : kTcpError;
        }
        sent += static_cast<int>(rc);
    }
    return sent;
}

bool PosixTcpSocket::armReadNotification()
{
    int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
}

int PosixTcpSocket::receive(uint8_t* buffer, int n)
{
    // A recv of zero bytes would return 0, which callers read as a closed connection.
    if (n <= 0)
        return kTcpError;
    ssize_t rc;
    do {
        rc = ::recv(fd_, buffer, static_cast<size_t>(n), 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && (errno == ECONNRESET || errno == ECONNABORTED))
        return 0;  // a peer that went away without closing properly has closed all the same
    if (rc < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTcpWouldBlock : kTcpError;
    return static_cast<int>(rc);
}

// A hang-up or socket error counts as readable too, so that the caller goes on to receive and
// learns of it there.
bool PosixTcpSocket::readable()
{
    short revents = 0;
    return pollFor(fd_, POLLIN, 0, revents) > 0 && (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool PosixTcpSocket::waitReadable(int64_t timeoutUs)
{
    short revents = 0;
    // The cap of 1000 seconds keeps the 64-bit timeout within an int; a negative one becomes an
    // immediate look.
    const int micros = static_cast<int>(std::clamp<int64_t>(timeoutUs, 0, 1000000000));
    return pollFor(fd_, POLLIN, micros, revents) > 0 && (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::unique_ptr<TcpSocket> PosixTcpNet::createStream()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // The socket keeps a plain pointer to this object, which must therefore outlive any connect
    // made on it.
    return std::make_unique<PosixTcpSocket>(fd, this);
}

std::optional<Ipv4Address> PosixTcpNet::resolve(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    Ipv4Address address{};
    // The first IPv4 answer is taken. Its bytes stay in network order, as connect copies them back
    // unchanged.
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    std::memcpy(address.data(), &in->sin_addr.s_addr, 4);
    ::freeaddrinfo(found);
    return address;
}

}  // namespace platform
