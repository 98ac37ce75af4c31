#include "link/quick_probe.h"

#include <algorithm>
#include <array>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"
#include "link/wait_formulas.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/tcp.h"

namespace rxq {
namespace {

// Clamped to the table, so -1 gives 2400 and 9 gives 38400.
int busBaud(int baudIndex)
{
    return kBaudRates[static_cast<size_t>(std::clamp(baudIndex, 0, static_cast<int>(kBaudRates.size()) - 1))];
}

// Logs the bytes that just came at the end of `heard`, then lets the oldest give way so that it
// never holds more than the receive buffer.
void kept(LinkContext& link, std::vector<uint8_t>& heard, size_t count, size_t* took)
{
    if (count == 0)
        return;
    if (link.traffic)
        link.traffic->write(TrafficDirection::Received, trafficLinkName(link),
                            std::span(heard).last(count));
    if (heard.size() > static_cast<size_t>(kRxBufferSize))
        heard.erase(heard.begin(), heard.end() - kRxBufferSize);
    if (took)
        *took += count;
}

// What the gateway has delivered: 0, or kGatewayClosed.
int takeFromGateway(LinkContext& link, std::vector<uint8_t>& heard, size_t* took)
{
    LinkState& state = link.state;
    if (!state.gatewaySocket)
        return kGatewayClosed;
    std::array<uint8_t, kRxBufferSize> chunk;  // only what a receive filled is looked at
    while (state.gatewaySocket->readable()) {
        const int got = state.gatewaySocket->receive(chunk.data(), kRxBufferSize);
        if (got == 0)
            return kGatewayClosed;
        if (got < 0)
            break;
        heard.insert(heard.end(), chunk.begin(), chunk.begin() + got);
        kept(link, heard, static_cast<size_t>(got), took);
    }
    state.netDataReady = false;
    return 0;
}

// What is queued now, serial or gateway; a serial read goes straight behind what was heard.
// 0, or kLinkLost / kGatewayClosed.
int take(LinkContext& link, std::vector<uint8_t>& heard, size_t* took = nullptr)
{
    if (link.settings.converterKind == ConverterKind::NetTo485)
        return takeFromGateway(link, heard, took);
    LinkState& state = link.state;
    const int queued = state.serialHandle ? state.serialHandle->queuedInput() : 0;
    if (queued <= 0)
        return 0;
    const size_t before = heard.size();
    heard.resize(before + static_cast<size_t>(std::min(queued, kRxBufferSize)));
    const int got = readSerial(state.serialHandle.get(), heard.data() + before, static_cast<int>(heard.size() - before));
    heard.resize(before + static_cast<size_t>(std::max(got, 0)));
    if (got == platform::kSerialDeviceGone)
        return kLinkLost;
    kept(link, heard, static_cast<size_t>(std::max(got, 0)), took);
    return 0;
}

}  // namespace

int wireTimeMs(int bytes, int baud)
{
    if (bytes <= 0 || baud <= 0)
        return 0;
    // Adding baud - 1 rounds the division up: 9 bytes at 9600 baud are 90000 / 9600 = 9.375, so 10
    // ms.
    return (bytes * kBitsPerByte * 1000 + baud - 1) / baud;
}

int quickProbeWaitMs(ConverterKind kind, int baudIndex, int probeLength)
{
    // A 5-byte probe and the 4-byte reply at 9600 baud take 10 ms, which makes 30 ms through a
    // gateway and 20 ms on a plain Rs232To485 converter, whose extra delay below cancels to 0.
    const int wire = wireTimeMs(probeLength + kQuickShortestReply, busBaud(baudIndex));
    if (kind == ConverterKind::NetTo485)
        return wire + kQuickGatewayRoundTripMs + kQuickMarginMs;
    // The converter's own delay is what its prescribed search wait holds beyond the plain one.
    const int converter = replyWaitMs(baudIndex, kind, probeLength, kQuickShortestReply, true) -
                          replyWaitMs(baudIndex, ConverterKind::Rs232To485, probeLength, kQuickShortestReply, true);
    return wire + kQuickMarginMs + converter;
}

int64_t quickFastWaitUs(ConverterKind kind, int baudIndex, int probeLength)
{
    const int64_t baud = busBaud(baudIndex);
    const int64_t wireUs = (int64_t{std::max(probeLength, 0) + 1} * kBitsPerByte * 1000000 + baud - 1) / baud;
    const int extraMs = kind == ConverterKind::NetTo485
                            ? kQuickGatewayFastMs
                            : quickProbeWaitMs(kind, baudIndex, probeLength) -
                                  quickProbeWaitMs(ConverterKind::Rs232To485, baudIndex, probeLength);
    return wireUs + int64_t{kQuickFastMarginMs + extraMs} * 1000;
}

int quickFastWaitMs(ConverterKind kind, int baudIndex, int probeLength)
{
    return static_cast<int>((quickFastWaitUs(kind, baudIndex, probeLength) + 999) / 1000);
}

int quickCarefulWaitMs(ConverterKind kind, int baudIndex, int probeLength)
{
    return quickProbeWaitMs(kind, baudIndex, probeLength) + kQuickLateMs + kQuickUsbLatencyMs;
}

int quickSend(LinkContext& link, const uint8_t* frame, int n, std::vector<uint8_t>& heard)
{
    if (!link.state.linkOpen)
        return kLinkLost;
    if (const int taken = take(link, heard); taken != 0)
        return taken;
    const std::span<const uint8_t> bytes(frame, static_cast<size_t>(std::max(n, 0)));
    if (link.settings.converterKind == ConverterKind::NetTo485)
        return gatewaySend(link, n, frame);
    LinkState& state = link.state;
    if (writeFrame(state, state.serialHandle.get(), frame, n) == platform::kSerialDeviceGone)
        return kLinkLost;
    logFrameSent(link, bytes);
    return 0;
}

int quickListen(LinkContext& link, std::vector<uint8_t>& heard, int64_t untilUs, bool untilLineEnd)
{
    LinkState& state = link.state;
    for (;;) {
        size_t took = 0;
        if (const int taken = take(link, heard, &took); taken != 0)
            return taken;
        // What came may have pushed the oldest bytes out: look at no more than what is there.
        const size_t fresh = std::min(took, heard.size());
        if (untilLineEnd && std::find(heard.end() - static_cast<std::ptrdiff_t>(fresh), heard.end(), kCarriageReturn) != heard.end())
            return 0;
        const int64_t left = untilUs - link.clock.nowUs();
        if (left <= 0)
            return 0;
        if (link.settings.converterKind == ConverterKind::NetTo485 && state.gatewaySocket)
            state.gatewaySocket->waitReadable(left);
        else if (link.settings.converterKind != ConverterKind::NetTo485 && state.serialHandle)
            state.serialHandle->awaitInput(0, left);
        else
            link.clock.sleepMs(1);
    }
}

}  // namespace rxq
