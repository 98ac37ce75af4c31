#include "link/exchange.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "link/commands.h"
#include "link/gateway_link.h"
#include "link/link_lost.h"
#include "link/quick_probe.h"
#include "link/reply_end.h"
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
    // Callers see one value for a lost link, whatever the device layer calls it.
    return got == platform::kSerialDeviceGone ? kLinkLost : got;
}

int linkLost(LinkContext& link)
{
    resetReceive(link);
    return kLinkLost;
}

int queuedBytes(LinkState& state)
{
    return state.serialHandle ? state.serialHandle->queuedInput() : 0;
}

// How far ahead of the bytes read the end rule waits at most before it reads.
constexpr int kAwaitAheadBytes = 256;

// Waits for more than `queued` bytes, never past the deadline. A real line wakes the moment they
// come (the fake one after a millisecond); a device that cannot tell what is queued is looked at
// again after one end-rule step.
void awaitMore(LinkContext& link, int queued, int64_t deadlineUs)
{
    const int64_t waitUs = deadlineUs - link.clock.nowUs();
    if (waitUs <= 0)
        return;
    if (link.state.serialHandle && queued >= 0)
        link.state.serialHandle->awaitInput(queued, waitUs);
    else
        link.clock.sleepMs(std::min<int64_t>(kEndRulePollMs, (waitUs + 999) / 1000));
}

}  // namespace

int exchangeCommand(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    // A link lost earlier has been closed; what still asks for it hears that it is lost.
    if (!link.state.linkOpen)
        return kLinkLost;
    const int64_t start = exchangeLogStart(link);
    const int result = link.settings.converterKind == ConverterKind::NetTo485
                           ? networkExchange(link, requestLength, frame, replyLength)
                           : serialExchange(link, requestLength, frame, replyLength);
    logExchangeEnd(link, result, start);
    if (isLinkLost(result))
        closeLostLink(link);
    return result;
}

int serialExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    int s = sendAndWait(link, requestLength, frame, replyLength);
    if (s == kSendAndWaitLinkLost)
        return linkLost(link);
    // While searching there is one round of sending and no retries, and silence has its own
    // result.
    if (link.state.searchActive) {
        if (s != kSendAndWaitReply) {
            resetReceive(link);
            return kNoReplySearching;
        }
        return readDetectedReply(link, requestLength, frame, replyLength, replyLength);
    }
    // One more round per entry of kRetryDelaysMs; with two sends in each round, a silent module is
    // sent the frame 2 * (1 + entries) times.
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
    // The wait is sized for one byte more than the reply, matching the r + 1 bytes the read asks
    // for.
    return readDetectedReply(link, requestLength, frame, replyLength, replyLength + 1);
}

int readDetectedReply(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength, int postLength)
{
    if (!link.state.replyEndRule) {
        postReplyWait(link, requestLength, postLength);
        return readReply(link, replyLength);
    }
    // The limit is what the post-reply wait and the read's own timeout would have taken. At most
    // r + 1 bytes are kept, as the prescribed read keeps them; the rest of a longer reply is read
    // and dropped, so none of it arrives after the next frame's purge.
    LinkState& state = link.state;
    const int kept = boundedReadLength(replyLength);
    const int64_t deadline = link.clock.nowUs() +
                             (postReplyWaitMs(link.settings.baudIndex, link.settings.converterKind, requestLength,
                                              postLength) +
                              3LL * kept + 10) *
                                 1000;
    const std::span<const uint8_t> sent(frame, static_cast<size_t>(std::max(requestLength, 0)));
    std::array<uint8_t, kRxBufferSize> stream;  // only the `got` bytes read are looked at
    int got = 0;
    auto keep = [&] {
        std::copy_n(stream.begin(), std::min(got, kept), state.rxBuffer.begin());
        return std::min(got, kept);
    };
    // A complete reply that does not end on its CR, or with more behind it, is longer than
    // expected (a count that changed, garbage): it is read on until the line has been quiet for
    // two bytes' time.
    const int64_t quietUs =
        (wireTimeMs(2, kBaudRates[static_cast<size_t>(std::clamp(link.settings.baudIndex, 0, 4))]) + 1) * 1000;
    int64_t lastByteAt = link.clock.nowUs();
    ReplyEndScan endScan(sent, state.replyOffset, replyLength, state.replyLayout);
    for (;;) {
        const int queued = queuedBytes(state);
        // A device that cannot tell what is queued gets one read of the rest, as prescribed.
        const int take = queued < 0 ? kept - got : std::min(queued, kRxBufferSize - got);
        if (take > 0) {
            const int read = readSerial(state.serialHandle.get(), stream.data() + got, take);
            if (read == platform::kSerialDeviceGone)
                return kLinkLost;
            if (read < 0)
                return got > 0 ? keep() : read;
            got += read;
            if (read > 0)
                lastByteAt = link.clock.nowUs();
        }
        const int64_t now = link.clock.nowUs();
        if (queued < 0 || got >= kRxBufferSize || now >= deadline)
            return keep();
        const size_t end = endScan.at(std::span<const uint8_t>(stream.data(), static_cast<size_t>(got)));
        const bool clean = end != 0 && end == static_cast<size_t>(got) && stream[end - 1] == kCarriageReturn;
        if (end != 0 && (clean || now - lastByteAt >= quietUs))
            return keep();
        // An incomplete reply is waited on until the bytes it lacks at least are in (a few hundred
        // at a time, well inside what a tty buffers); a complete one until the line is quiet. A
        // device that knows when its bytes come reads on in one call to where this loop would
        // look again: the line quiet, or, where a text reply comes byte by byte, the next CR.
        platform::SerialDevice* const device = state.serialHandle.get();
        const int room = kRxBufferSize - got;
        if (device && end != 0)
            got += device->readOn(link.clock, stream.data() + got, {room, deadline, quietUs, -1}, lastByteAt);
        else if (device && endScan.endsAtCr() && endScan.notBefore() == static_cast<size_t>(got) + 1)
            got += device->readOn(link.clock, stream.data() + got, {room, deadline, 0, kCarriageReturn}, lastByteAt);
        else
            awaitMore(link, std::min(static_cast<int>(endScan.notBefore()) - got, kAwaitAheadBytes) - 1, deadline);
    }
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
        awaitReply(link, waitMs);
        // The echo of the frame, if any, comes first: a reply shows as one byte beyond it.
        const int queued = queuedBytes(state);
        // With a five-byte echo, 5 queued bytes are the echo alone and the sixth shows a reply.
        if (queued >= state.replyOffset + 1)
            return kSendAndWaitReply;
        // attempt goes 1, 2, 3, so the frame is sent twice before silence is returned.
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

void awaitReply(LinkContext& link, int waitMs)
{
    if (!link.state.replyEndRule) {
        link.clock.sleepMs(waitMs);
        return;
    }
    const int64_t deadline = link.clock.nowUs() + int64_t{waitMs} * 1000;
    for (int64_t now = link.clock.nowUs(); now < deadline; now = link.clock.nowUs()) {
        const int queued = queuedBytes(link.state);
        if (queued >= link.state.replyOffset + 1)
            return;
        awaitMore(link, std::max(queued, link.state.replyOffset), deadline);
    }
}

int resetReceive(LinkContext& link)
{
    purgeSerialPort(link.state.serialHandle.get());
    // Filling the buffer keeps bytes of an earlier reply from being taken for the new one when
    // fewer arrive.
    link.state.rxBuffer.fill(link.state.rxFillByte);
    return 0;
}

int echoWaitMs(ConverterKind kind, int baudIndex)
{
    return std::min(kEchoSleepMs + 3 * kEchoReadBytes + 10,
                    quickProbeWaitMs(kind, baudIndex, kEchoProbeBytes) + kEchoLatencyMarginMs);
}

namespace {

// Under the end rule: the echo's three bytes, as soon as they are in, or what came by echoWaitMs.
int readEcho(LinkContext& link)
{
    LinkState& state = link.state;
    const int64_t deadline =
        link.clock.nowUs() + int64_t{echoWaitMs(link.settings.converterKind, link.settings.baudIndex)} * 1000;
    int queued = queuedBytes(state);
    while (queued >= 0 && queued < kEchoProbeBytes && link.clock.nowUs() < deadline) {
        awaitMore(link, std::max(queued, kEchoProbeBytes - 1), deadline);
        queued = queuedBytes(state);
    }
    if (queued < 0)  // a device that cannot tell what is queued gets the prescribed read
        return readSerial(state.serialHandle.get(), state.rxBuffer.data(), kEchoReadBytes);
    if (queued == 0)
        return 0;
    return readSerial(state.serialHandle.get(), state.rxBuffer.data(), std::min(queued, kEchoReadBytes));
}

}  // namespace

int echoTest(LinkContext& link)
{
    static constexpr uint8_t kProbe[] = {'A', 'B', 'C'};
    LinkState& state = link.state;
    if (!state.skipIdlePauses)
        link.clock.sleepMs(kEchoSettleMs);
    resetReceive(link);
    const int64_t start = exchangeLogStart(link);
    writeFrame(state, state.serialHandle.get(), kProbe, kEchoProbeBytes);
    logFrameSent(link, kProbe);
    int got = 0;
    if (state.replyEndRule) {
        got = readEcho(link);
    } else {
        link.clock.sleepMs(kEchoSleepMs);
        got = readSerial(state.serialHandle.get(), state.rxBuffer.data(), kEchoReadBytes);
    }
    logExchangeEnd(link, got, start);
    const bool echoed = got > 2 && std::memcmp(state.rxBuffer.data(), kProbe, 3) == 0;
    state.echoPresent = echoed;
    state.replyOffset = echoed ? 5 : 0;
    resetReceive(link);
    return 0;
}

}  // namespace rxq
