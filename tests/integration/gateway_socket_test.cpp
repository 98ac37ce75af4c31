// The gateway link over real sockets on 127.0.0.1, against a small peer run on a thread of the
// test. Limits are generous: only the result codes are checked, never the time taken.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/real_gateway_link.h"
#include "link/commands.h"
#include "link/gateway_link.h"
#include "platform/clock.h"
#include "platform/posix_tcp.h"
#include "platform/serial_device.h"

namespace rxq {
namespace {

// A listening socket on 127.0.0.1 and a port chosen by the system; the peer script runs on its
// own thread with the accepted connection.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::function<void(int fd)> script)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            script(fd);
            ::close(fd);
        });
    }
    ~LoopbackPeer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Reads one frame up to its carriage return (or until the link goes away).
std::string readFrame(int fd)
{
    std::string frame;
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        frame += c;
        if (c == '\r')
            break;
    }
    return frame;
}

void sendText(int fd, const std::string& text)
{
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// A port where nothing listens: bound once, then closed.
uint16_t closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(GatewaySockets, ConnectionRefused)
{
    support::RealGatewayLink l("127.0.0.1", closedPort());
    EXPECT_EQ(openGatewayLink(l.link), kGatewayConnectFailed);
    EXPECT_FALSE(l.state.linkOpen);
}

TEST(GatewaySockets, LinkNotOpen)
{
    support::RealGatewayLink l("127.0.0.1", closedPort());
    EXPECT_EQ(l.probe(0x01), kGatewaySendNotOpen);
    EXPECT_EQ(gatewayReceive(l.link, l.state.rxBuffer.data(), {}, 12), kGatewayReceiveNotOpen);
}

TEST(GatewaySockets, ReplyIsReceived)
{
    LoopbackPeer peer([](int fd) {
        if (readFrame(fd) == "$01M\r")
            sendText(fd, "!01RXQ5583\r");
        readFrame(fd);  // hold the connection until the test closes it
    });
    support::RealGatewayLink l("127.0.0.1", peer.port());
    ASSERT_EQ(openGatewayLink(l.link), 0);
    EXPECT_EQ(l.settings.gatewayPort, peer.port());
    EXPECT_EQ(l.state.gatewayHostText, "127.0.0.1");
    EXPECT_EQ(l.probe(0x01), 11);
    EXPECT_EQ(std::string(l.state.rxBuffer.begin(), l.state.rxBuffer.begin() + 11), "!01RXQ5583\r");
    closeGatewayLink(l.link);
}

TEST(GatewaySockets, SplitReplyArrivesWhole)
{
    LoopbackPeer peer([](int fd) {
        readFrame(fd);
        sendText(fd, "!01R");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sendText(fd, "XQ55");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sendText(fd, "83\r");
        readFrame(fd);
    });
    support::RealGatewayLink l("127.0.0.1", peer.port());
    ASSERT_EQ(openGatewayLink(l.link), 0);
    EXPECT_EQ(l.probe(0x01), 11);
    EXPECT_EQ(std::string(l.state.rxBuffer.begin(), l.state.rxBuffer.begin() + 11), "!01RXQ5583\r");
    closeGatewayLink(l.link);
}

TEST(GatewaySockets, NothingToReceive)
{
    LoopbackPeer peer([](int fd) {
        readFrame(fd);
        readFrame(fd);
    });
    support::RealGatewayLink l("127.0.0.1", peer.port());
    ASSERT_EQ(openGatewayLink(l.link), 0);
    l.state.searchActive = true;  // the shorter wait
    EXPECT_EQ(l.probe(0x01), kGatewayReceiveFailed);
    EXPECT_TRUE(l.state.linkOpen);
    closeGatewayLink(l.link);
}

TEST(GatewaySockets, ClosedByPeer)
{
    LoopbackPeer peer([](int fd) { readFrame(fd); });
    support::RealGatewayLink l("127.0.0.1", peer.port());
    ASSERT_EQ(openGatewayLink(l.link), 0);
    EXPECT_EQ(l.probe(0x01), kGatewayClosed);
    EXPECT_TRUE(l.state.linkOpen);  // until the operator closes it
    // A send after the close must fail without killing the process by SIGPIPE.
    int again = l.probe(0x01);
    EXPECT_TRUE(again == kGatewaySendFailed || again == kGatewayClosed) << again;
    closeGatewayLink(l.link);
}

}  // namespace
}  // namespace rxq
