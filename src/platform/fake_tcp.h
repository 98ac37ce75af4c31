#pragma once
// An in-memory TCP network on the virtual clock. Hosts resolve from a table (dotted addresses
// always resolve); a connect reaches a far end listening at that address and port, or is refused.
// What the far end sends back is queued as segments that become receivable at their time, so a
// test can split a reply, delay it, or close the connection at a chosen moment.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/tcp.h"

namespace platform {

// Bytes the far end sends, receivable from atMs on; `closes` ends the connection after them.
struct TcpSegment {
    int64_t atMs = 0;
    std::vector<uint8_t> bytes;
    bool closes = false;
};

class TcpFarEnd {
public:
    virtual ~TcpFarEnd() = default;
    // One send of the program has arrived at nowMs.
    virtual std::vector<TcpSegment> receive(std::span<const uint8_t> bytes, int64_t nowMs) = 0;
};

// A gateway in front of a bus: frames go to a line far end (a simulated bus) at the bus rate, and
// each emission of the bus comes back as segments of at most segmentSize bytes, each receivable
// when its last byte has crossed the bus.
class BusGatewayFarEnd final : public TcpFarEnd {
public:
    BusGatewayFarEnd(LineFarEnd& bus, int baud, int segmentSize = 4200)
        : bus_(bus), baud_(baud), segmentSize_(segmentSize < 1 ? 1 : segmentSize) {}
    std::vector<TcpSegment> receive(std::span<const uint8_t> bytes, int64_t nowMs) override;
    void setBaud(int baud) { baud_ = baud; }

private:
    LineFarEnd& bus_;
    int baud_;
    int segmentSize_;
};

// One connection as the fake network sees it; tests read and steer it.
struct FakeTcpConnection {
    Ipv4Address address{};
    uint16_t port = 0;
    TcpFarEnd* farEnd = nullptr;
    bool open = true;            // false once the program's socket is destroyed
    bool armed = false;          // armReadNotification was called
    bool failSend = false;
    bool failArm = false;
    bool failReceive = false;
    Writable writable = Writable::Yes;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> sent;  // (time, bytes) of every send
    std::deque<TcpSegment> incoming;
    void inject(TcpSegment segment) { incoming.push_back(std::move(segment)); }
};

class FakeTcpNet final : public TcpNet {
public:
    explicit FakeTcpNet(VirtualClock& clock) : clock_(clock) {}

    bool start() override;
    void cleanup() override { ++cleanups_; }
    std::unique_ptr<TcpSocket> createStream() override;
    std::optional<Ipv4Address> resolve(const std::string& host) override;

    void addHost(const std::string& name, const Ipv4Address& address) { hosts_[name] = address; }
    void listen(const Ipv4Address& address, uint16_t port, TcpFarEnd* farEnd) { listeners_[{address, port}] = farEnd; }
    void failStart(bool fail) { failStart_ = fail; }
    void failCreate(bool fail) { failCreate_ = fail; }
    // A host that drops connection attempts there: a connect waits out its bound on the clock.
    void dropAttempts(const Ipv4Address& address, uint16_t port) { dropping_.insert({address, port}); }
    bool drops(const Ipv4Address& address, uint16_t port) const { return dropping_.count({address, port}) != 0; }

    // Whether connections keep every send in `sent` (on unless a long run has no use for it).
    void recordSends(bool on) { recordSends_ = on; }
    bool recordsSends() const { return recordSends_; }
    // The most recent connection made, or null.
    FakeTcpConnection* lastConnection() { return connections_.empty() ? nullptr : connections_.back().get(); }
    int starts() const { return starts_; }
    int cleanups() const { return cleanups_; }

    // For the sockets: the far end listening there, or null.
    TcpFarEnd* listener(const Ipv4Address& address, uint16_t port) const;
    FakeTcpConnection& newConnection();
    VirtualClock& clock() { return clock_; }

private:
    VirtualClock& clock_;
    std::map<std::string, Ipv4Address> hosts_;
    std::map<std::pair<Ipv4Address, uint16_t>, TcpFarEnd*> listeners_;
    std::set<std::pair<Ipv4Address, uint16_t>> dropping_;
    std::vector<std::unique_ptr<FakeTcpConnection>> connections_;
    bool failStart_ = false;
    bool failCreate_ = false;
    bool recordSends_ = true;
    int starts_ = 0;
    int cleanups_ = 0;
};

}  // namespace platform
