#pragma once
// One exchange of a command's reply as the peer sends it, with the end rule or the prescribed
// waits, and what the exchange delivered: over the fake serial line (whole, or byte by byte at a
// spacing) and through a fake gateway in chosen TCP segments. Shared by the end rule's differential
// test and its fuzz target.
#include <cstdint>
#include <span>
#include <vector>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/scripted_far_end.h"
#include "support/command_reply_forms.h"

namespace rxq::testing {

struct Delivered {
    int result = 0;
    std::vector<uint8_t> bytes;  // rxBuffer up to the result
    friend bool operator==(const Delivered&, const Delivered&) = default;
};

// At 9600 baud through a converter of kind 0. `spacingMs` 0: the reply in one emission at wire
// speed; otherwise each byte on its own, that many milliseconds apart.
inline Delivered overSerial(const CommandReply& c, const std::vector<uint8_t>& reply, bool echo, int spacingMs,
                            bool endRule)
{
    platform::VirtualClock clock;
    platform::ScriptedFarEnd farEnd([&](std::span<const uint8_t>, int, int64_t now) {
        std::vector<platform::Emission> out;
        if (spacingMs == 0)
            return std::vector<platform::Emission>{{now, reply}};
        for (size_t i = 0; i < reply.size(); ++i)
            out.push_back({now + spacingMs * static_cast<int64_t>(i), {reply[i]}});
        return out;
    });
    platform::FakeSerialLine line(clock, &farEnd, echo);
    platform::FakeSerialPorts ports;
    ports.add("/fake/com1", line);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    link.env = [](std::string_view name) -> std::optional<std::string> {
        return name == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1") : std::nullopt;
    };
    settings.comPort = 1;
    settings.baudIndex = 2;
    Delivered d;
    if (openSerialLink(link) != 1)
        return d;
    state.echoPresent = echo;
    state.replyOffset = c.offset;
    state.replyLayout = c.layout;
    state.replyEndRule = endRule;
    d.result = exchangeCommand(link, static_cast<int>(c.frame.size()), c.frame.data(), c.r);
    if (d.result > 0)
        d.bytes.assign(state.rxBuffer.begin(), state.rxBuffer.begin() + d.result);
    closeSerialLink(link);
    return d;
}

// Answers every send with the given segments, timed from the send.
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

inline Delivered overGateway(const CommandReply& c, const std::vector<platform::TcpSegment>& segments, bool endRule)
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
    Delivered d;
    if (openGatewayLink(link) != 0)
        return d;
    state.replyOffset = 0;
    state.replyLayout = c.layout;
    state.replyEndRule = endRule;
    d.result = exchangeCommand(link, static_cast<int>(c.frame.size()), c.frame.data(), c.r);
    if (d.result > 0)
        d.bytes.assign(state.rxBuffer.begin(), state.rxBuffer.begin() + d.result);
    return d;
}

// What a prescribed serial read keeps of the reply: the echo and the reply, at most r + 1 bytes.
inline std::vector<uint8_t> prescribedKeeps(const CommandReply& c, const std::vector<uint8_t>& reply, bool echo)
{
    std::vector<uint8_t> wire = echo ? c.frame : std::vector<uint8_t>{};
    wire.insert(wire.end(), reply.begin(), reply.end());
    wire.resize(std::min(wire.size(), static_cast<size_t>(c.r + 1)));
    return wire;
}

}  // namespace rxq::testing
