/*
 * Sends and receives IPv4 datagrams, lists the local interfaces and looks up the kernel's ARP
 * table. Addresses are host-order numbers for the callers; socketAddress turns them into network
 * order and ntohl turns them back. openDatagramSocket supplies a bound descriptor both to the
 * broadcast socket, which owns it from then on, and to provokeArp, which closes it after one send.
 * provokeArp does not wait for the resolution, so arpEntryComplete may report false for a while
 * after it.
 */
#include "platform/posix_udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// An empty datagram to the discard port is enough to make the kernel resolve the address.
constexpr uint16_t kDiscardPort = 9;

sockaddr_in socketAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

class PosixUdpSocket final : public UdpSocket {
public:
    explicit PosixUdpSocket(int fd) : fd_(fd) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) override {
        const sockaddr_in sa = socketAddress(address, port);
        ssize_t sent;
        do {
            sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa),
                            sizeof sa);
        } while (sent < 0 && errno == EINTR);
        // For an empty datagram 0 equals 0, so it counts as sent, while a failure gives -1 and
        // matches no size.
        return sent == static_cast<ssize_t>(bytes.size());
    }

    UdpReceive receive(std::span<uint8_t> buffer, int timeoutMicros) override {
        UdpReceive result;
        using Clock = std::chrono::steady_clock;
        // A fixed deadline on the steady clock: after an interrupted poll the loop waits just for
        // the time left, and changes of the wall clock have no effect.
        const auto deadline = Clock::now() + std::chrono::microseconds(timeoutMicros);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            // poll counts in milliseconds: round up so the wait is never shorter than asked.
            const int waitMs = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
            pollfd pfd{fd_, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, waitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) {
                result.status = UdpStatus::WaitFailed;
                return result;
            }
            if (ready == 0) {
                result.status = UdpStatus::TimedOut;
                return result;
            }
            break;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC makes recvfrom return the datagram's full length even when the buffer is
        // shorter. MSG_DONTWAIT keeps the call from blocking past the deadline if the datagram
        // poll reported is no longer there.
        const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            result.status = UdpStatus::ReceiveFailed;
            return result;
        }
        result.status = UdpStatus::Received;
        result.length = static_cast<int>(n);
        result.sourceAddress = ntohl(from.sin_addr.s_addr);
        result.sourcePort = ntohs(from.sin_port);
        return result;
    }

private:
    int fd_;
};

// Returns a descriptor the caller must close, or -1 with nothing left open. Port 0 lets the system
// pick the port, and local address 0 binds to any interface.
int openDatagramSocket(uint32_t localAddress, bool broadcast) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    const sockaddr_in local = socketAddress(localAddress, 0);
    // Sending to a broadcast address fails unless SO_BROADCAST is set, so a socket that cannot get
    // it is not handed out.
    if ((broadcast && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<UdpSocket> PosixUdpNet::openBroadcastSocket(uint32_t localAddress) {
    const int fd = openDatagramSocket(localAddress, true);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixUdpSocket>(fd);
}

std::optional<std::vector<Ipv4Interface>> PosixUdpNet::localInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<Ipv4Interface> result;
    // getifaddrs gives one entry per address, so an interface with two IPv4 addresses appears
    // twice in the result. Entries may lack an address, hence the null test before the family is
    // read.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (entry->ifa_netmask == nullptr || (entry->ifa_flags & IFF_UP) == 0) continue;
        Ipv4Interface item;
        item.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        item.mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        // Copies the name into the string, since the list that holds it is freed below.
        item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        result.push_back(std::move(item));
    }
    ::freeifaddrs(list);
    return result;
}

void PosixUdpNet::provokeArp(uint32_t address) {
    const int fd = openDatagramSocket(0, false);
    if (fd < 0) return;
    const sockaddr_in sa = socketAddress(address, kDiscardPort);
    // The answer does not matter: the kernel resolves the address to send at all.
    (void)::sendto(fd, nullptr, 0, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    ::close(fd);
}

std::optional<bool> PosixUdpNet::arpEntryComplete(uint32_t address) {
    std::ifstream file("/proc/net/arp");
    // An unreadable table gives nullopt, which callers can tell from false, a table without a
    // complete entry.
    if (!file) return std::nullopt;
    // Reads the whole text first, so that the parsing works on a plain string and can be run
    // without the real table.
    std::ostringstream text;
    text << file.rdbuf();
    return arpTableHasComplete(text.str(), address);
}

bool arpTableHasComplete(std::string_view table, uint32_t address) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // column header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string ip, hwType, flags;
        // The first three columns are the address, the hardware type and the flags; the rest of
        // the line is not needed.
        if (!(fields >> ip >> hwType >> flags)) continue;
        in_addr parsed{};
        if (::inet_pton(AF_INET, ip.c_str(), &parsed) != 1 || ntohl(parsed.s_addr) != address) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(flags.c_str(), &end, 16);
        // Base 16 accepts the 0x prefix, so "0x2" parses as 2. A field with no digits or with
        // trailing characters is skipped.
        if (end == flags.c_str() || *end != '\0') continue;
        // An incomplete entry does not end the search, because the same address can be listed
        // again for another device.
        if ((value & ATF_COM) != 0) return true;
    }
    return false;
}

}  // namespace platform
