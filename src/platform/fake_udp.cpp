/*
 * Simulates UDP discovery traffic between the program's sockets and a list of scripted gateways. A
 * send is logged and passed at once to deliver, which lets each gateway that hears the destination
 * act on the request and puts the answers, stamped with their arrival times, into the sending
 * socket's inbox. Receive then picks the earliest datagram from that inbox and the net's shared
 * strays, and moves the virtual clock to it. The ARP part is separate: a resolution must be
 * provoked before an entry can become complete.
 */
#include "platform/fake_udp.h"

#include <algorithm>
#include <set>

namespace platform {

namespace {

constexpr int kBlockSize = 120;

std::vector<uint8_t> identifyAnswer(const FakeGateway& g) {
    // The answer is 30 bytes long, with its code in byte 3 and the MAC in the last six bytes, 24
    // to 29.
    std::vector<uint8_t> bytes(30, 0);
    bytes[3] = 0xF7;
    std::copy(g.mac.begin(), g.mac.end(), bytes.begin() + 24);
    return bytes;
}

std::vector<uint8_t> configAnswer(const FakeGateway& g) {
    std::vector<uint8_t> bytes{0, 0, 0, 0xF9};
    bytes.insert(bytes.end(), g.configBlock.begin(), g.configBlock.end());
    return bytes;
}

bool hears(const FakeGateway& g, uint32_t destination) {
    // Matches the gateway's own address or its subnet's broadcast: with the default mask, a
    // gateway whose last octet is 5 also hears the address ending in 255. A linkBroadcast of 0
    // means there is none.
    return destination == g.address || destination == ((g.address & g.mask) | ~g.mask) ||
           (g.linkBroadcast != 0 && destination == g.linkBroadcast);
}

}  // namespace

FakeGateway FakeGateway::make(uint32_t address, uint32_t configuredAddress, uint16_t tcpPort, uint8_t baudCode,
                              std::array<uint8_t, 6> mac) {
    FakeGateway g;
    g.address = address;
    g.mac = mac;
    // The filler goes in first because the lines below overwrite parts of it. Its 120 values all
    // differ, even though they wrap to 0 at i = 96, so a byte moved within the block shows.
    for (int i = 0; i < kBlockSize; ++i) g.configBlock[i] = static_cast<uint8_t>(0xA0 + i);  // bytes carried as they are
    for (int i = 0; i < 4; ++i) g.configBlock[i] = static_cast<uint8_t>(configuredAddress >> (24 - 8 * i));
    g.configBlock[17] = baudCode;
    // The port is stored low byte first, unlike the address above: 10001 (0x2711) gives 0x11 in
    // byte 20 and 0x27 in byte 21.
    g.configBlock[20] = static_cast<uint8_t>(tcpPort & 0xFF);
    g.configBlock[21] = static_cast<uint8_t>(tcpPort >> 8);
    return g;
}

class FakeUdpSocket final : public UdpSocket {
public:
    FakeUdpSocket(FakeUdpNet& net) : net_(net), openedAtMs_(net.clock_.nowMs()) { ++net_.openSockets_; }
    ~FakeUdpSocket() override { --net_.openSockets_; }
    FakeUdpSocket(const FakeUdpSocket&) = delete;
    FakeUdpSocket& operator=(const FakeUdpSocket&) = delete;

    bool sendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes) override {
        // A failed send leaves no entry in the log and reaches no gateway.
        if (net_.failSends) return false;
        SentDatagram d{net_.clock_.nowMs(), address, port, {bytes.begin(), bytes.end()}};
        net_.sent_.push_back(d);
        net_.deliver(d, inbox_);
        return true;
    }

    UdpReceive receive(std::span<uint8_t> buffer, int timeoutMicros) override {
        net_.waits_.push_back(timeoutMicros);
        UdpReceive result;
        if (net_.failWaits) {
            result.status = UdpStatus::WaitFailed;
            return result;
        }
        const int64_t now = net_.clock_.nowMs();
        const IncomingDatagram* next = nullptr;
        size_t strayIndex = SIZE_MAX;
        auto consider = [&](const IncomingDatagram& d) {
            // Compared in microseconds, so a fraction of a millisecond counts: at 100 ms with a
            // timeout of 1500, a datagram at 101 qualifies and one at 102 does not.
            if (d.atMs * 1000 > now * 1000 + timeoutMicros) return false;
            // On a tie the first one considered wins, so the inbox goes before the strays.
            if (next != nullptr && d.atMs >= next->atMs) return false;
            next = &d;
            return true;
        };
        for (const auto& d : inbox_) consider(d);
        for (size_t i = 0; i < net_.strays_.size(); ++i) {
            const auto& d = net_.strays_[i];
            // Strays stay in the net for other sockets; each socket remembers by index which ones
            // it has taken and ignores those from before it opened.
            if (d.atMs >= openedAtMs_ && !straysTaken_.count(i) && consider(d)) strayIndex = i;
        }
        if (next == nullptr) {
            // Rounded up to whole milliseconds: a timeout of 1500 microseconds advances the clock
            // by 2.
            net_.clock_.advance((timeoutMicros + 999) / 1000);
            return result;
        }
        if (strayIndex != SIZE_MAX && next == &net_.strays_[strayIndex]) {
            straysTaken_.insert(strayIndex);
        } else {
            strayIndex = SIZE_MAX;
        }
        // Copied before the erase, which would leave next pointing at a removed element.
        const IncomingDatagram d = *next;
        if (strayIndex == SIZE_MAX) inbox_.erase(inbox_.begin() + (next - inbox_.data()));
        net_.clock_.advance(d.atMs - now);
        // The datagram is already consumed and the clock moved, so a failed receive loses it.
        if (net_.failReceives) {
            result.status = UdpStatus::ReceiveFailed;
            return result;
        }
        std::copy_n(d.bytes.begin(), std::min(d.bytes.size(), buffer.size()), buffer.begin());
        result.status = UdpStatus::Received;
        // The length is that of the whole datagram, even when the buffer took only part of it.
        result.length = static_cast<int>(d.bytes.size());
        result.sourceAddress = d.source;
        result.sourcePort = d.sourcePort;
        return result;
    }

private:
    FakeUdpNet& net_;
    int64_t openedAtMs_;
    std::vector<IncomingDatagram> inbox_;
    std::set<size_t> straysTaken_;
};

std::unique_ptr<UdpSocket> FakeUdpNet::openBroadcastSocket(uint32_t) {
    if (failOpen) return nullptr;
    return std::make_unique<FakeUdpSocket>(*this);
}

int FakeUdpNet::addGateway(const FakeGateway& gateway) {
    // Growing the vector can invalidate references obtained earlier from gateway(); the returned
    // index stays good.
    gateways_.push_back(gateway);
    return static_cast<int>(gateways_.size()) - 1;
}

bool FakeUdpNet::deliver(const SentDatagram& d, std::vector<IncomingDatagram>& inbox) {
    if (d.port != kFakeGatewayPort || d.bytes.size() < 4) return false;
    bool answered = false;
    for (FakeGateway& g : gateways_) {
        if (!hears(g, d.address)) continue;
        const uint8_t code = d.bytes[3];
        const bool broadcast = d.address != g.address;
        std::optional<std::vector<uint8_t>> answer;
        if (code == 0xF6 && d.bytes.size() == 4 && g.answersIdentify) {
            answer = identifyAnswer(g);
        } else if (code == 0xF8 && d.bytes.size() == 4 && g.answersConfig) {
            // A baud change must be sent to the gateway's own address and carry a full block, 124
            // bytes in all; a broadcast one is ignored.
            answer = configAnswer(g);
        } else if (code == 0xFA && d.bytes.size() == 4 + kBlockSize && !broadcast) {
            if (g.baudAnswer == BaudAnswer::Accept) {
                std::array<uint8_t, 120> block{};
                std::copy(d.bytes.begin() + 4, d.bytes.end(), block.begin());
                g.acceptedBlock = block;
                // Only the baud code reaches the block reported by later configuration answers;
                // the rest of the request is kept in acceptedBlock alone.
                g.configBlock[17] = block[17];
                answer = std::vector<uint8_t>{0, 0, 0, 0xFB};
            } else if (g.baudAnswer == BaudAnswer::Refuse) {
                answer = std::vector<uint8_t>{0, 0, 0, 0xFA};
            }
        } else if (code == 0xFC && d.bytes.size() == 20 && d.bytes[14] == g.mac[4] && d.bytes[15] == g.mac[5] &&
                   std::equal(d.bytes.begin() + 4, d.bytes.begin() + 12, "IP-SETUP")) {
            // The new address is only recorded: no answer is sent, and the gateway goes on
            // listening at its old address.
            g.addressSetTo = (uint32_t{d.bytes[16]} << 24) | (uint32_t{d.bytes[17]} << 16) |
                             (uint32_t{d.bytes[18]} << 8) | uint32_t{d.bytes[19]};
        }
        if (answer) {
            inbox.push_back(IncomingDatagram{d.atMs + g.replyDelayMs, g.address, kFakeGatewayPort, std::move(*answer)});
            answered = true;
        }
    }
    // Equal delays keep the gateways' order.
    std::stable_sort(inbox.begin(), inbox.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    return answered;
}

void FakeUdpNet::provokeArp(uint32_t address) {
    arpProvoked_.push_back(address);
    // emplace keeps the first time, so provoking again does not restart the delay. A device with a
    // delay of 30 provoked at 100 completes at 130.
    arpProvokedAt_.emplace(address, clock_.nowMs());
}

std::optional<bool> FakeUdpNet::arpEntryComplete(uint32_t address) {
    if (arpUnreadable) return std::nullopt;
    const auto device = arpDevices_.find(address);
    const auto provoked = arpProvokedAt_.find(address);
    if (device == arpDevices_.end() || provoked == arpProvokedAt_.end()) return false;
    return clock_.nowMs() >= provoked->second + device->second;
}

}  // namespace platform
