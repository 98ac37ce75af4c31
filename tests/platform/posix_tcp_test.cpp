// The POSIX TCP connect on 127.0.0.1: a listener answers, a closed port refuses at once, and a
// listener whose queue is full (its host drops the attempts) is given up at the bound while the
// caller's wait runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/posix_tcp.h"

namespace platform {
namespace {

// A listening socket on 127.0.0.1 with the given backlog; its port.
struct Listener {
    explicit Listener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            port = 0;
        else
            port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    uint16_t port = 0;
};

constexpr Ipv4Address kLoopback{127, 0, 0, 1};

TEST(PosixTcpConnect, AnswersAndRefusals)
{
    PosixTcpNet net;
    Listener listener(4);
    ASSERT_NE(listener.port, 0);
    auto good = net.createStream();
    ASSERT_TRUE(good->connect(kLoopback, listener.port));
    EXPECT_FALSE(net.lastConnectTimedOut());
    const uint8_t byte = 'x';
    EXPECT_EQ(good->send(&byte, 1), 1);

    uint16_t closedPort = 0;
    {
        Listener gone(1);
        closedPort = gone.port;
    }
    auto refused = net.createStream();
    EXPECT_FALSE(refused->connect(kLoopback, closedPort));
    EXPECT_FALSE(net.lastConnectTimedOut());
    EXPECT_EQ(net.lastConnectError(), ECONNREFUSED);
}

TEST(PosixTcpConnect, AListenerThatDropsAttemptsIsGivenUpAtTheBound)
{
    PosixTcpNet net;
    std::vector<int> waited;
    net.setConnectWait({300, [&](int elapsedMs) { waited.push_back(elapsedMs); }});
    Listener listener(0);  // never accepts: its queue fills, then the system drops the attempts
    ASSERT_NE(listener.port, 0);
    std::vector<std::unique_ptr<TcpSocket>> queued;
    bool gaveUp = false;
    for (int i = 0; i < 8 && !gaveUp; ++i) {
        waited.clear();
        auto s = net.createStream();
        if (s->connect(kLoopback, listener.port))
            queued.push_back(std::move(s));
        else
            gaveUp = true;
    }
    ASSERT_TRUE(gaveUp) << "the listener's queue never filled";
    EXPECT_TRUE(net.lastConnectTimedOut());
    EXPECT_EQ(net.lastConnectError(), ETIMEDOUT);
    ASSERT_FALSE(waited.empty()) << "the caller's wait ran meanwhile";
    for (size_t i = 1; i < waited.size(); ++i)
        EXPECT_LE(waited[i - 1], waited[i]);
    EXPECT_LT(waited.back(), 300);
}

}  // namespace
}  // namespace platform
