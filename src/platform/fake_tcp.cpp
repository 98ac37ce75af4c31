/*
 * Plays the network's part for a TCP client on the virtual clock: a socket hands each send
 * straight to the far end listening at its address, and the segments that come back wait in the
 * connection's queue until the clock reaches their time. The queue and the flags that steer a
 * connection live in the net, so a test can read them after the socket is destroyed. A socket has
 * to connect first; until then sending, receiving and arming fail. The gateway far end makes such
 * segments out of bus emissions, timed by the bus rate.
 */
#include "platform/fake_tcp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

class FakeTcpSocket final : public TcpSocket {
public:
    explicit FakeTcpSocket(FakeTcpNet& net) : net_(net) {}
    ~FakeTcpSocket() override
    {
        if (connection_ != nullptr)
            connection_->open = false;
    }

    bool connect(const Ipv4Address& address, uint16_t port) override
    {
        net_.noteConnectTimedOut(false);
        if (net_.drops(address, port)) {
            // The wait is cut into ticks, the last one shortened so that the sleeps add up to
            // boundMs. With a bound of 25 and a tick of 10 the steps would be 10, 10 and 5, and
            // the callback would hear 10 and 20 but not 25. A bound of 0 times out without
            // sleeping.
            const ConnectWait& wait = net_.connectWait();
            for (int elapsed = 0;;) {
                const int left = wait.boundMs - elapsed;
                if (left <= 0) {
                    net_.noteConnectTimedOut(true);
                    return false;
                }
                const int step = std::min(left, kConnectTickMs);
                net_.clock().sleepMs(step);
                elapsed += step;
                if (wait.waiting && elapsed < wait.boundMs)
                    wait.waiting(elapsed);
            }
        }
        TcpFarEnd* farEnd = net_.listener(address, port);
        if (farEnd == nullptr || connection_ != nullptr)
            return false;
        connection_ = &net_.newConnection();
        connection_->address = address;
        connection_->port = port;
        connection_->farEnd = farEnd;
        return true;
    }

    Writable waitWritable(int) override
    {
        return connection_ == nullptr ? Writable::Error : connection_->writable;
    }

    int send(const uint8_t* data, int n) override
    {
        // peerClosed_ turns true only when receive() has read up to the closing segment, so a send
        // still goes through while the close is queued.
        if (connection_ == nullptr || connection_->failSend || peerClosed_)
            return kTcpError;
        int64_t now = net_.clock().nowMs();
        if (net_.recordsSends())
            connection_->sent.emplace_back(now, std::vector<uint8_t>(data, data + n));
        auto& incoming = connection_->incoming;
        for (auto& segment : connection_->farEnd->receive({data, static_cast<size_t>(n)}, now))
            incoming.push_back(std::move(segment));
        // In order of arrival, of queueing where two arrive together; mostly they came in order.
        const auto earlier = [](const TcpSegment& a, const TcpSegment& b) { return a.atMs < b.atMs; };
        // receive() and readable() look only at the front of the queue, so a later segment there
        // would hide an earlier one behind it.
        if (!std::is_sorted(incoming.begin(), incoming.end(), earlier))
            std::stable_sort(incoming.begin(), incoming.end(), earlier);
        return n;
    }

    bool armReadNotification() override
    {
        if (connection_ == nullptr || connection_->failArm)
            return false;
        connection_->armed = true;
        return true;
    }

    int receive(uint8_t* buffer, int n) override
    {
        if (connection_ == nullptr || connection_->failReceive || n <= 0)
            return kTcpError;
        if (peerClosed_)
            return 0;
        int64_t now = net_.clock().nowMs();
        int count = 0;
        auto& incoming = connection_->incoming;
        // One read joins the segments that are due while room is left. With 3 and 5 bytes due and
        // n = 6 it returns 6 and leaves 2 in the front segment for the next call.
        while (count < n && !incoming.empty() && incoming.front().atMs <= now) {
            TcpSegment& front = incoming.front();
            int take = std::min<int>(n - count, static_cast<int>(front.bytes.size()));
            if (take > 0)
                std::memcpy(buffer + count, front.bytes.data(), static_cast<size_t>(take));
            count += take;
            front.bytes.erase(front.bytes.begin(), front.bytes.begin() + take);
            if (!front.bytes.empty())
                break;
            // Taken before pop_front(), which destroys the segment that front refers to.
            bool closes = front.closes;
            incoming.pop_front();
            if (closes) {
                peerClosed_ = true;
                break;
            }
        }
        if (count > 0)
            return count;
        return peerClosed_ ? 0 : kTcpWouldBlock;
    }

    bool readable() override
    {
        if (connection_ == nullptr)
            return false;
        // A closed peer counts as readable because receive() then returns 0 at once.
        if (peerClosed_)
            return true;
        const auto& incoming = connection_->incoming;
        return !incoming.empty() && incoming.front().atMs <= net_.clock().nowMs();
    }

    bool waitReadable(int64_t timeoutUs) override
    {
        // A caller looking once a millisecond first sees the earliest segment at its arrival: the
        // clock goes there, or to the timeout, in one step.
        if (timeoutUs > 0) {
            int64_t next = INT64_MAX;
            if (connection_ != nullptr && !connection_->incoming.empty())
                next = connection_->incoming.front().atMs;
            if (connection_ == nullptr || peerClosed_)
                next = net_.clock().nowMs();
            // Rounded up to whole milliseconds, so a wait of 1 µs becomes 1 ms rather than none,
            // and 1500 µs become 2 ms.
            net_.clock().waitFor((timeoutUs + 999) / 1000, next);
        }
        return readable();
    }

    int readHandle() const override { return -1; }

private:
    FakeTcpNet& net_;
    FakeTcpConnection* connection_ = nullptr;
    bool peerClosed_ = false;
};

}  // namespace

std::vector<TcpSegment> BusGatewayFarEnd::receive(std::span<const uint8_t> bytes, int64_t nowMs)
{
    // The bus hears the frame when its last byte has crossed: 8 bytes at 9600 baud take 8.33 ms,
    // so a send at 100 gets there at 109.
    auto arrivedMs = static_cast<int64_t>(std::ceil(static_cast<double>(nowMs) + wireTimeMs(baud_, static_cast<int>(bytes.size()))));
    std::vector<TcpSegment> segments;
    for (const Emission& emission : bus_.receive(bytes, baud_, arrivedMs)) {
        for (size_t first = 0; first < emission.bytes.size(); first += static_cast<size_t>(segmentSize_)) {
            size_t last = std::min(emission.bytes.size(), first + static_cast<size_t>(segmentSize_));
            TcpSegment segment;
            // Counted from the start of the emission, not from the piece before, so the rounding
            // does not add up. Ten bytes from 200 on at 9600 baud, in pieces of 4, arrive at 205,
            // 209 and 211.
            segment.atMs = static_cast<int64_t>(std::ceil(static_cast<double>(emission.startMs) + wireTimeMs(baud_, static_cast<int>(last))));
            segment.bytes.assign(emission.bytes.begin() + static_cast<long>(first), emission.bytes.begin() + static_cast<long>(last));
            segments.push_back(std::move(segment));
        }
    }
    return segments;
}

bool FakeTcpNet::start()
{
    ++starts_;
    return !failStart_;
}

std::unique_ptr<TcpSocket> FakeTcpNet::createStream()
{
    if (failCreate_)
        return nullptr;
    return std::make_unique<FakeTcpSocket>(*this);
}

std::optional<Ipv4Address> FakeTcpNet::resolve(const std::string& host)
{
    if (auto it = hosts_.find(host); it != hosts_.end())
        return it->second;
    Ipv4Address address{};
    if (::inet_pton(AF_INET, host.c_str(), address.data()) == 1)
        return address;
    return std::nullopt;
}

TcpFarEnd* FakeTcpNet::listener(const Ipv4Address& address, uint16_t port) const
{
    auto it = listeners_.find({address, port});
    return it == listeners_.end() ? nullptr : it->second;
}

FakeTcpConnection& FakeTcpNet::newConnection()
{
    // Each connection is allocated on its own, so the pointers that sockets hold stay valid when
    // the vector grows.
    connections_.push_back(std::make_unique<FakeTcpConnection>());
    return *connections_.back();
}

}  // namespace platform
