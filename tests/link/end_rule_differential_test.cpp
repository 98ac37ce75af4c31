// The end rule against the prescribed waits, for every command of the command list: replies of
// the command's form, with 0x0D and each lead character at every raw position and every byte as
// the lead, with and without the converter's echo, sent whole, byte by byte, and through the
// gateway in random TCP segments. The end rule must deliver exactly what the prescribed waits do.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link_fixture.h"
#include "platform/fake_tcp.h"
#include "support/command_reply_forms.h"

namespace rxq {
namespace {

using testing::CommandReply;
using testing::FakeLink;

struct Delivered {
    int result = 0;
    std::vector<uint8_t> bytes;
    friend bool operator==(const Delivered&, const Delivered&) = default;
};

std::string shown(const std::vector<uint8_t>& bytes)
{
    std::string s;
    for (uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", b);
        s += hex;
    }
    return s;
}

// Over the fake serial line at 9600 baud. `spacingMs` 0: the reply in one emission at wire speed;
// otherwise each byte on its own, that many milliseconds apart.
Delivered overSerial(const CommandReply& c, const std::vector<uint8_t>& reply, bool echo, int spacingMs, bool endRule)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t>, int, int64_t now) {
        std::vector<platform::Emission> out;
        if (spacingMs == 0)
            return std::vector<platform::Emission>{{now, reply}};
        for (size_t i = 0; i < reply.size(); ++i)
            out.push_back({now + spacingMs * static_cast<int64_t>(i), {reply[i]}});
        return out;
    });
    f.line.setEcho(echo);
    EXPECT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.state.echoPresent = echo;
    f.state.replyOffset = c.offset;
    f.state.replyLayout = c.layout;
    f.state.replyEndRule = endRule;
    Delivered d;
    d.result = exchangeCommand(f.link, static_cast<int>(c.frame.size()), c.frame.data(), c.r);
    if (d.result > 0)
        d.bytes.assign(f.state.rxBuffer.begin(), f.state.rxBuffer.begin() + d.result);
    return d;
}

// Answers every send with the reply cut into the given segments, timed from the send.
struct SegmentedGateway final : platform::TcpFarEnd {
    std::vector<platform::TcpSegment> segments;
    std::vector<platform::TcpSegment> receive(std::span<const uint8_t>, int64_t nowMs) override
    {
        std::vector<platform::TcpSegment> timed = segments;
        for (auto& s : timed)
            s.atMs += nowMs;
        return timed;
    }
};

// The reply in random pieces, each receivable a random few milliseconds after the one before,
// all within the prescribed wait before the first receive.
std::vector<platform::TcpSegment> randomSegments(const std::vector<uint8_t>& reply, std::mt19937& random)
{
    std::vector<platform::TcpSegment> out;
    int64_t at = 2;
    for (size_t i = 0; i < reply.size();) {
        const size_t n = std::uniform_int_distribution<size_t>(1, reply.size() - i)(random);
        at += std::uniform_int_distribution<int64_t>(0, 12)(random);
        out.push_back({at, std::vector<uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(i),
                                                reply.begin() + static_cast<std::ptrdiff_t>(i + n))});
        i += n;
    }
    return out;
}

Delivered overGateway(const CommandReply& c, const std::vector<platform::TcpSegment>& segments, bool endRule)
{
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net{clock};
    SegmentedGateway gateway;
    gateway.segments = segments;
    net.listen({10, 0, 0, 5}, 10001, &gateway);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    settings.converterKind = ConverterKind::NetTo485;
    state.hostEntry = "10.0.0.5";
    EXPECT_EQ(openGatewayLink(link), 0);
    state.replyOffset = 0;
    state.replyLayout = c.layout;
    state.replyEndRule = endRule;
    Delivered d;
    d.result = exchangeCommand(link, static_cast<int>(c.frame.size()), c.frame.data(), c.r);
    if (d.result > 0)
        d.bytes.assign(state.rxBuffer.begin(), state.rxBuffer.begin() + d.result);
    return d;
}

// The reply of the command's form and its variants: 0x0D and the lead characters at each raw
// position, and every byte as the lead.
std::vector<std::vector<uint8_t>> variants(const CommandReply& c)
{
    std::vector<std::vector<uint8_t>> out{c.reply};
    for (size_t p : c.rawPositions)
        for (uint8_t b : {uint8_t{0x0D}, uint8_t{'!'}, uint8_t{'>'}, uint8_t{'?'}})
            out.push_back(testing::withByte(c.reply, p, b));
    for (int lead = 0; lead < 256; ++lead)
        if (lead != c.reply[0])
            out.push_back(testing::withByte(c.reply, 0, static_cast<uint8_t>(lead)));
    return out;
}

TEST(EndRuleDifferential, SerialDeliversWhatThePrescribedWaitsDeliver)
{
    for (const bool echo : {false, true}) {
        for (const CommandReply& c : testing::commandReplies(echo)) {
            for (const std::vector<uint8_t>& reply : variants(c)) {
                // What a prescribed read keeps: the echo and the reply, at most r + 1 bytes.
                std::vector<uint8_t> wire = echo ? c.frame : std::vector<uint8_t>{};
                wire.insert(wire.end(), reply.begin(), reply.end());
                wire.resize(std::min(wire.size(), static_cast<size_t>(c.r + 1)));
                for (const int spacingMs : {0, 2}) {
                    const Delivered prescribed = overSerial(c, reply, echo, spacingMs, false);
                    const Delivered endRule = overSerial(c, reply, echo, spacingMs, true);
                    ASSERT_EQ(prescribed.bytes, wire) << c.what << (echo ? ", echo" : "") << ": " << shown(reply);
                    ASSERT_EQ(endRule, prescribed) << c.what << (echo ? ", echo" : "") << ", spacing " << spacingMs
                                                   << ": " << shown(reply) << " delivered " << shown(endRule.bytes);
                }
            }
        }
    }
}

TEST(EndRuleDifferential, GatewayDeliversTheWholeReplyInAnySegments)
{
    std::mt19937 random(27);
    for (const CommandReply& c : testing::commandReplies(false)) {
        for (const std::vector<uint8_t>& reply : variants(c)) {
            const auto segments = randomSegments(reply, random);
            const Delivered prescribed = overGateway(c, segments, false);
            const Delivered endRule = overGateway(c, segments, true);
            ASSERT_EQ(prescribed.bytes, reply) << c.what << ": " << shown(reply);
            ASSERT_EQ(endRule, prescribed) << c.what << ": " << shown(reply) << " delivered " << shown(endRule.bytes);
        }
    }
}

}  // namespace
}  // namespace rxq
