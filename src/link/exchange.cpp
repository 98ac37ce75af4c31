#include "link/exchange.h"

#include <algorithm>
#include <cstring>

#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "link/traffic_log.h"
#include "link/wait_formulas.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

namespace rxq {
namespace {

// At most r + 1 bytes are read, and never more than the receive buffer holds.
int boundedReadLength(int replyLength)
{
    return std::clamp(replyLength + 1, 0, kRxBufferSize);
}

int readReply(LinkContext& link, int replyLength)
{
    const int got =
        readSerial(link.state.serialHandle.get(), link.state.rxBuffer.data(), boundedReadLength(replyLength));
    return got == platform::kSerialDeviceGone ? kLinkLost : got;
}

int linkLost(LinkContext& link)
{
    resetReceive(link);
    return kLinkLost;
}

}  // namespace

int exchangeCommand(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    const int64_t start = exchangeLogStart(link);
    const int result = link.settings.converterKind == ConverterKind::NetTo485
                           ? networkExchange(link, requestLength, frame, replyLength)
                           : serialExchange(link, requestLength, frame, replyLength);
    logExchangeEnd(link, result, start);
    return result;
}

int serialExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    int s = sendAndWait(link, requestLength, frame, replyLength);
    if (s == kSendAndWaitLinkLost)
        return linkLost(link);
    if (link.state.searchActive) {
        if (s != kSendAndWaitReply) {
            resetReceive(link);
            return kNoReplySearching;
        }
        postReplyWait(link, requestLength, replyLength);
        return readReply(link, replyLength);
    }
    for (size_t i = 0; i < kRetryDelaysMs.size() && s != kSendAndWaitReply; ++i) {
        resetReceive(link);
        link.clock.sleepMs(kRetryDelaysMs[i]);
        s = sendAndWait(link, requestLength, frame, replyLength);
        if (s == kSendAndWaitLinkLost)
            return linkLost(link);
    }
    if (s != kSendAndWaitReply) {
        resetReceive(link);
        return kNoReply;
    }
    postReplyWait(link, requestLength, replyLength + 1);
    return readReply(link, replyLength);
}

int sendAndWait(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    LinkState& state = link.state;
    const int waitMs = replyWaitMs(link.settings.baudIndex, link.settings.converterKind, requestLength, replyLength,
                                   state.searchActive);
    const int n = std::max(requestLength, 0);
    int attempt = 1;
    for (;;) {
        resetReceive(link);
        if (writeFrame(state, state.serialHandle.get(), frame, n) == platform::kSerialDeviceGone)
            return kSendAndWaitLinkLost;
        logFrameSent(link, std::span(frame, static_cast<size_t>(n)));
        link.clock.sleepMs(waitMs);
        // The echo of the frame, if any, comes first: a reply shows as one byte beyond it.
        const int queued = state.serialHandle ? state.serialHandle->queuedInput() : 0;
        if (queued >= state.replyOffset + 1)
            return kSendAndWaitReply;
        ++attempt;
        link.clock.sleepMs(kPollPauseMs);
        if (attempt >= 3)
            return kSendAndWaitSilent;
    }
}

void postReplyWait(LinkContext& link, int requestLength, int replyLength)
{
    link.clock.sleepMs(postReplyWaitMs(link.settings.baudIndex, link.settings.converterKind, requestLength, replyLength));
}

int resetReceive(LinkContext& link)
{
    purgeSerialPort(link.state.serialHandle.get());
    link.state.rxBuffer.fill(link.state.rxFillByte);
    return 0;
}

int echoTest(LinkContext& link)
{
    static constexpr uint8_t kProbe[] = {'A', 'B', 'C'};
    LinkState& state = link.state;
    link.clock.sleepMs(200);
    resetReceive(link);
    const int64_t start = exchangeLogStart(link);
    writeFrame(state, state.serialHandle.get(), kProbe, 3);
    logFrameSent(link, kProbe);
    link.clock.sleepMs(50);
    const int got = readSerial(state.serialHandle.get(), state.rxBuffer.data(), 18);
    logExchangeEnd(link, got, start);
    const bool echoed = got > 2 && std::memcmp(state.rxBuffer.data(), kProbe, 3) == 0;
    state.echoPresent = echoed;
    state.replyOffset = echoed ? 5 : 0;
    resetReceive(link);
    return 0;
}

}  // namespace rxq
