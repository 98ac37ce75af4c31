/*
 * Wraps the POSIX calls for sockets and pseudo-terminals. Functions that open something hold the
 * descriptor in an Fd from the start, so an exception on a later step closes it, and they return
 * it by value in non-blocking mode for the poll loop. Failures to open or bind are thrown as
 * runtime errors, while the lookups for broadcast address and baud rate report failure through an
 * empty or zero result. Endpoints are passed by reference so that the port really bound gets back
 * to the caller.
 */
#include "sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace simapp {

Fd& Fd::operator=(Fd&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Gives up ownership: the caller must close the returned descriptor, and -1 keeps the destructor
// from doing so.
int Fd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Adds the flag to those already set instead of overwriting them.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

namespace {

// Reads errno, so it belongs directly after the call that failed.
[[noreturn]] void failWith(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Accepts only a dotted IPv4 address; host names aren't resolved and throw.
sockaddr_in inetAddress(const Endpoint& where)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(where.port));
    if (::inet_pton(AF_INET, where.host.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + where.host);
    return a;
}

void bindInet(int fd, Endpoint& where, const char* kind)
{
    const sockaddr_in a = inetAddress(where);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        failWith(std::string("cannot bind ") + kind + " " + where.host + ":" + std::to_string(where.port));
    // For port 0 the kernel picks the port at bind, and getsockname is the way to learn it.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    where.port = ntohs(bound.sin_port);
}

}  // namespace

Endpoint parseEndpoint(const std::string& text, int fallbackPort)
{
    Endpoint e{text, fallbackPort};
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        e.host = text.substr(0, colon);
        const std::string port = text.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(port.c_str(), &end, 10);
        // An empty port needs its own test, since strtol leaves end on the terminating zero there
        // as well. A number too big for long is clamped and still fails the upper limit.
        if (port.empty() || *end != '\0' || value < 0 || value > 65535)
            throw std::runtime_error("not a port: " + port);
        e.port = static_cast<int>(value);
    }
    inetAddress(e);  // validates the host part
    return e;
}

Fd listenTcp(Endpoint& where)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        failWith("cannot create a TCP socket");
    bindInet(fd.get(), where, "TCP");
    if (::listen(fd.get(), 4) != 0)
        failWith("cannot listen on TCP");
    setNonBlocking(fd.get());
    return fd;
}

Fd bindUdp(Endpoint& where)
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd)
        failWith("cannot create a UDP socket");
    bindInet(fd.get(), where, "UDP");
    setNonBlocking(fd.get());
    return fd;
}

Fd listenUnix(const std::string& path)
{
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        failWith("cannot create a Unix socket");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero: a 108-byte sun_path takes at most 107
    // characters.
    if (path.size() >= sizeof a.sun_path)
        throw std::runtime_error("control socket path too long: " + path);
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    // Replace a stale socket of an earlier run, never any other file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            throw std::runtime_error(path + " exists and is not a socket; not replacing it");
        ::unlink(path.c_str());
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        failWith("cannot bind the control socket " + path);
    ::chmod(path.c_str(), 0600);  // control is for the user who started the simulator
    // Clients can't connect before listen, so the restricted mode is already in force for the
    // first one.
    if (::listen(fd.get(), 4) != 0)
        failWith("cannot listen on the control socket " + path);
    setNonBlocking(fd.get());
    return fd;
}

Fd openPty(std::string& slavePath)
{
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // grantpt and unlockpt must both succeed before the terminal side can be opened.
    if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        failWith("cannot create a pty");
    const char* name = ::ptsname(master.get());
    if (!name)
        failWith("cannot name the pty");
    // Copied because ptsname returns a static buffer that a later call may overwrite.
    slavePath = name;
    // Raw from the start, so nothing is echoed or translated before the program configures it.
    Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    // Presetting the terminal is optional: if it can't be opened here, the pty is still returned.
    if (slave) {
        termios t{};
        if (::tcgetattr(slave.get(), &t) == 0) {
            ::cfmakeraw(&t);
            ::cfsetspeed(&t, B9600);
            ::tcsetattr(slave.get(), TCSANOW, &t);
        }
    }
    setNonBlocking(master.get());
    return master;
}

std::optional<std::string> broadcastAddressOf(const std::string& host)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        if (host != text)
            continue;
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr, text, sizeof text);
        // The buffer now holds the broadcast address, written over the interface's own; setting
        // found also ends the loop.
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

std::array<uint8_t, 4> ipv4Bytes(const std::string& host)
{
    in_addr a{};
    ::inet_pton(AF_INET, host.c_str(), &a);
    std::array<uint8_t, 4> out{};
    std::memcpy(out.data(), &a, 4);
    return out;
}

// Both sides of a pty share their terminal settings on Linux, so the master shows the rate the
// program set.
int ptyBaud(int masterFd)
{
    termios t{};
    if (::tcgetattr(masterFd, &t) != 0)
        return 0;
    // The speed is a B constant, which needn't equal the number of bauds, so it is translated case
    // by case.
    switch (::cfgetospeed(&t)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

}  // namespace simapp
