#include "link/quick_probe.h"

#include <algorithm>
#include <array>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/link_lost.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"
#include "link/wait_formulas.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/tcp.h"

namespace rxq {
namespace {

int busBaud(int baudIndex)
{
    return kBaudRates[static_cast<size_t>(std::clamp(baudIndex, 0, static_cast<int>(kBaudRates.size()) - 1))];
}

int serialProbe(LinkContext& link, int n, const uint8_t* frame, int r)
{
    LinkState& state = link.state;
    resetReceive(link);
    const int64_t written = link.clock.nowMs();
    if (writeFrame(state, state.serialHandle.get(), frame, n) == platform::kSerialDeviceGone) {
        resetReceive(link);
        return kLinkLost;
    }
    logFrameSent(link, std::span(frame, static_cast<size_t>(n)));
    // The wait counts from the start of the write: a port that drains before returning has
    // already spent the probe's wire time.
    const int64_t spent = link.clock.nowMs() - written;
    awaitReply(link, static_cast<int>(quickProbeWaitMs(link.settings.converterKind, link.settings.baudIndex, n) - spent));
    const int queued = state.serialHandle ? state.serialHandle->queuedInput() : 0;
    if (queued < state.replyOffset + 1) {
        resetReceive(link);
        return kNoReplySearching;
    }
    return readDetectedReply(link, n, frame, r, r);
}

int gatewayProbe(LinkContext& link, int n, const uint8_t* frame, int r)
{
    LinkState& state = link.state;
    if (state.gatewaySocket && state.gatewaySocket->readable()) {
        // An answer that came after its probe's wait must not be taken for this address's.
        std::array<uint8_t, kRxBufferSize> stale{};
        const int got = state.gatewaySocket->receive(stale.data(), kRxBufferSize);
        if (got == 0)
            return kGatewayClosed;
        if (got > 0 && link.traffic)
            link.traffic->write(TrafficDirection::Received, trafficLinkName(link),
                                std::span(stale.data(), static_cast<size_t>(got)));
        state.netDataReady = false;
    }
    const int sent = gatewaySend(link, n, frame);
    if (sent != 0)
        return sent;
    const int waitMs = quickProbeWaitMs(ConverterKind::NetTo485, link.settings.baudIndex, n);
    const int64_t deadline = link.clock.nowMs() + waitMs;
    for (int64_t now = link.clock.nowMs(); now < deadline; now = link.clock.nowMs()) {
        if (!state.replyEndRule || !state.gatewaySocket) {
            link.clock.sleepMs(deadline - now);
            break;
        }
        if (state.gatewaySocket->waitReadable(std::min<int64_t>(kGatewayEndRuleStepMs, deadline - now) * 1000))
            break;
    }
    if (!state.gatewaySocket || !state.gatewaySocket->readable())
        return kNoReplySearching;
    return gatewayReceive(link, state.rxBuffer.data(), std::span(frame, static_cast<size_t>(n)), r);
}

}  // namespace

int wireTimeMs(int bytes, int baud)
{
    if (bytes <= 0 || baud <= 0)
        return 0;
    return (bytes * kBitsPerByte * 1000 + baud - 1) / baud;
}

int quickProbeWaitMs(ConverterKind kind, int baudIndex, int probeLength)
{
    const int wire = wireTimeMs(probeLength + kQuickShortestReply, busBaud(baudIndex));
    if (kind == ConverterKind::NetTo485)
        return wire + kQuickGatewayRoundTripMs + kQuickMarginMs;
    // The converter's own delay is what its prescribed search wait holds beyond the plain one.
    const int converter = replyWaitMs(baudIndex, kind, probeLength, kQuickShortestReply, true) -
                          replyWaitMs(baudIndex, ConverterKind::Rs232To485, probeLength, kQuickShortestReply, true);
    return wire + kQuickMarginMs + converter;
}

int quickProbeExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    if (!link.state.linkOpen)
        return kLinkLost;
    const int64_t start = exchangeLogStart(link);
    const int n = std::max(requestLength, 0);
    const int result = link.settings.converterKind == ConverterKind::NetTo485
                           ? gatewayProbe(link, n, frame, replyLength)
                           : serialProbe(link, n, frame, replyLength);
    logExchangeEnd(link, result, start);
    if (isLinkLost(result))
        closeLostLink(link);
    return result;
}

}  // namespace rxq
