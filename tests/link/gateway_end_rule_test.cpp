#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/gateway_link.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"

namespace rxq {
namespace {

using platform::TcpSegment;

// Answers every send with `reply`'s segments, timed from the send.
struct SegmentedGateway final : platform::TcpFarEnd {
    std::vector<TcpSegment> reply;
    std::vector<TcpSegment> receive(std::span<const uint8_t>, int64_t nowMs) override
    {
        std::vector<TcpSegment> timed = reply;
        for (auto& s : timed)
            s.atMs += nowMs;
        return timed;
    }
};

struct GatherCase {
    const char* what;
    bool endRule;
    std::string frame;
    int r;
    std::vector<TcpSegment> segments;  // times after the send
    int result;
    int64_t elapsedMs;
};

void PrintTo(const GatherCase& c, std::ostream* os) { *os << c.what; }

class GatewayGather : public ::testing::TestWithParam<GatherCase> {};

// At 9600 baud the exchange sleeps ceil(1.5 r + 120) ms before it looks for data (135 ms for
// r = 10, 138 ms for r = 12), then looks every 10 ms, up to 600 ms; under the end rule it looks
// every millisecond from the send on, within the same limit.
TEST_P(GatewayGather, GathersTheWholeReplyAndStopsThere)
{
    const GatherCase& c = GetParam();
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net{clock};
    SegmentedGateway gateway;
    gateway.reply = c.segments;
    net.listen({10, 0, 0, 5}, 10001, &gateway);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    settings.converterKind = ConverterKind::NetTo485;
    state.hostEntry = "10.0.0.5";
    ASSERT_EQ(openGatewayLink(link), 0);
    state.replyEndRule = c.endRule;

    const int64_t start = clock.nowMs();
    const auto* frame = reinterpret_cast<const uint8_t*>(c.frame.data());
    EXPECT_EQ(networkExchange(link, static_cast<int>(c.frame.size()), frame, c.r), c.result);
    EXPECT_EQ(clock.nowMs() - start, c.elapsedMs);
    if (c.result > 0) {
        std::string expected;
        for (const auto& s : c.segments)
            expected.append(s.bytes.begin(), s.bytes.end());
        EXPECT_EQ(std::string(state.rxBuffer.begin(), state.rxBuffer.begin() + c.result), expected);
    }
}

std::vector<uint8_t> bytes(std::string text) { return {text.begin(), text.end()}; }

const std::string kValueHead(">011:\x12\x0D", 7);  // a segment that ends inside the data, on a 0x0D
const std::string kValueTail("\x0D\x7F\r", 3);

INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayGather,
    ::testing::Values(
        GatherCase{"binary reply cut at a 0x0D", false, "#011\r", 10,
                   {{140, bytes(kValueHead)}, {300, bytes(kValueTail)}}, 10, 305},
        GatherCase{"binary reply cut at a 0x0D, end rule", true, "#011\r", 10,
                   {{140, bytes(kValueHead)}, {300, bytes(kValueTail)}}, 10, 300},
        GatherCase{"text reply in three segments, end rule", true, "$01M\r", 12,
                   {{12, bytes("!01")}, {17, bytes("RXQ")}, {22, bytes("5586\r")}}, 11, 22},
        GatherCase{"prompt reply, end rule", true, "$01M\r", 12, {{16, bytes("!01RXQ5586\r")}}, 11, 16},
        GatherCase{"refusal, end rule", true, "$01T\r", 12, {{12, bytes("?01\r")}}, 4, 12},
        // "?01" CR could be the head of a reply with raw bytes: the wait is not cut short.
        GatherCase{"refusal of a binary read, end rule", true, "#011\r", 10, {{12, bytes("?01\r")}}, 4, 735},
        // Longer than asked for (a sensor more than the count said): gathered until a 10 ms step
        // brings nothing, so its tail is not taken for the next reply.
        GatherCase{"binary reply longer than expected, end rule", true, "#011\r", 10,
                   {{12, bytes(kValueHead + kValueTail.substr(0, 2))}, {17, bytes(std::string("\x12\x0D\x01\x02\r", 5))}},
                   14, 27},
        GatherCase{"binary reply longer than expected", false, "#011\r", 10,
                   {{140, bytes(kValueHead + kValueTail.substr(0, 2))}, {145, bytes(std::string("\x12\x0D\x01\x02\r", 5))}},
                   14, 155},
        // Silence and a reply that never completes cost what the prescribed waits allow:
        // 138 + 600 ms and the two retry pauses; 138 + 600 ms of gathering.
        GatherCase{"silent", false, "$01M\r", 12, {}, kGatewayReceiveFailed, 838},
        GatherCase{"silent, end rule", true, "$01M\r", 12, {}, kGatewayReceiveFailed, 838},
        GatherCase{"reply cut short", false, "$01M\r", 12, {{5, bytes("!01")}}, 3, 738},
        GatherCase{"reply cut short, end rule", true, "$01M\r", 12, {{5, bytes("!01")}}, 3, 738}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == ',')
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace rxq
