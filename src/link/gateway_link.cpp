#include "link/gateway_link.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "link/commands.h"
#include "link/ipv4_text.h"
#include "link/reply_end.h"
#include "link/traffic_log.h"
#include "platform/clock.h"
#include "platform/tcp.h"

namespace rxq {

namespace {

// All three tables are indexed by baud index, so a slower bus gets a longer wait; the two fastest
// rates share one base.
constexpr std::array<int, 5> kSearchWaitMs{200, 160, 120, 100, 100};
constexpr std::array<double, 5> kWaitPerByteMs{5, 2.5, 1.5, 0.8, 0.6};
constexpr std::array<double, 5> kWaitBaseMs{200, 160, 120, 100, 100};

}  // namespace

int gatewayReplyWaitMs(int baudIndex, int replyLength, bool searching)
{
    // An index outside the tables takes the nearest end: -1 reads entry 0 and 9 reads entry 4.
    auto b = static_cast<size_t>(std::clamp(baudIndex, 0, 4));
    if (searching)
        return kSearchWaitMs[b];
    // Rounded up so that no fraction of the wait is lost: baud index 2 and a 9-byte reply give 9 *
    // 1.5 + 120 = 133.5, so 134 ms.
    return static_cast<int>(std::ceil(replyLength * kWaitPerByteMs[b] + kWaitBaseMs[b]));
}

int openGatewayLink(LinkContext& link)
{
    LinkState& state = link.state;
    // The old connection is dropped first, so a failure at any later step leaves the link closed.
    state.linkOpen = false;
    state.gatewaySocket.reset();
    if (link.tcp == nullptr)
        return kGatewayStartFailed;
    platform::TcpNet& net = *link.tcp;
    if (!net.start()) {
        net.cleanup();
        return kGatewayStartFailed;
    }
    auto socket = net.createStream();
    if (!socket) {
        net.cleanup();
        return kGatewaySocketFailed;
    }
    auto address = net.resolve(state.hostEntry);
    if (!address) {
        // The socket is released before the layer it belongs to is shut down; the connect failure
        // below keeps the same order.
        socket.reset();
        net.cleanup();
        return kGatewayResolveFailed;
    }
    // Recorded before the connect, so after a refused connection the state still tells which
    // address was tried; the settings change only on success.
    state.currentGatewayAddress = *address;
    state.gatewayHostText = dottedText(*address);
    if (!socket->connect(*address, state.portEntry)) {
        socket.reset();
        net.cleanup();
        return kGatewayConnectFailed;
    }
    state.gatewaySocket = std::move(socket);
    state.linkOpen = true;
    state.netDataReady = false;
    // Gateway replies start at rxBuffer[0], whatever an earlier serial converter echoed.
    state.echoPresent = false;
    state.replyOffset = 0;
    link.settings.gatewayAddress = *address;
    link.settings.gatewayPort = state.portEntry;
    return 0;
}

int closeGatewayLink(LinkContext& link)
{
    link.state.gatewaySocket.reset();
    if (link.tcp != nullptr)
        link.tcp->cleanup();
    link.state.linkOpen = false;
    link.state.netDataReady = false;
    return 0;
}

int gatewaySend(LinkContext& link, int requestLength, const uint8_t* frame)
{
    LinkState& state = link.state;
    if (!state.linkOpen || !state.gatewaySocket)
        return kGatewaySendNotOpen;
    platform::TcpSocket& socket = *state.gatewaySocket;
    switch (socket.waitWritable(kGatewayWritableMicros)) {
    case platform::Writable::Error:
        return kGatewaySelectFailed;
    case platform::Writable::TimedOut:
        return kGatewayNotWritable;
    case platform::Writable::Yes:
        break;
    }
    // A negative length has to stop here, because the casts to size_t in the log call and in
    // networkExchange would turn it into a huge span.
    if (requestLength < 0 || socket.send(frame, requestLength) < 0)
        return kGatewaySendFailed;
    logFrameSent(link, std::span(frame, static_cast<size_t>(requestLength)));
    // The frame has already been handed to the socket when arming fails, so the module may still
    // act on it and answer.
    if (!socket.armReadNotification())
        return kGatewayArmFailed;
    return 0;
}

namespace {

// The receive with its wait: up to waitMs for data to be readable, looked at every stepMs, then the
// receive with its two retries, then the rest of a reply split over segments gathered, within the
// same wait, until the end rule finds it complete.
int receiveWithin(LinkContext& link, uint8_t* buffer, std::span<const uint8_t> frame, int expectedLength, int waitMs,
                  int stepMs)
{
    LinkState& state = link.state;
    if (!state.linkOpen || !state.gatewaySocket)
        return kGatewayReceiveNotOpen;
    platform::TcpSocket& socket = *state.gatewaySocket;
    const int retryPauseMs = state.searchActive ? kGatewayRetryPauseSearchingMs : kGatewayRetryPauseMs;

    // The readable poll at each step stands in for the notification arriving during the wait. Under
    // the end rule a step ends as soon as data is there, and the wait counts the time that passed.
    const bool watched = state.replyEndRule;
    int64_t waitedUs = 0;
    const int64_t waitUs = int64_t{waitMs} * 1000;
    auto step = [&](bool& ready, int64_t limitUs) {
        const int64_t stepUs = std::min<int64_t>(int64_t{stepMs} * 1000, waitUs - waitedUs);
        if (watched) {
            // The whole rest of the wait: a real socket wakes when data comes, the fake one after a
            // millisecond.
            const int64_t before = link.clock.nowUs();
            ready = socket.waitReadable(std::min(waitUs - waitedUs, limitUs));
            waitedUs += std::max<int64_t>(link.clock.nowUs() - before, ready ? 0 : 1);
            return;
        }
        link.clock.sleepMs(stepUs / 1000);
        waitedUs += stepUs;
        ready = socket.readable();
    };
    auto waitStep = [&] {
        bool ready = false;
        step(ready, INT64_MAX);
        if (ready)
            state.netDataReady = true;
    };
    waitStep();
    while (!state.netDataReady && waitedUs < waitUs)
        waitStep();

    int received = socket.receive(buffer, kRxBufferSize);
    for (int attempt = 1; received == platform::kTcpWouldBlock && attempt < 3; ++attempt) {
        link.clock.sleepMs(retryPauseMs);
        received = socket.receive(buffer, kRxBufferSize);
    }
    if (received < 0)
        return kGatewayReceiveFailed;
    if (received == 0)
        return kGatewayClosed;

    // Complete, and ending on its CR with nothing behind it: done. Complete otherwise (longer than
    // expected, garbage): gathered on until a wait step brings nothing more.
    int64_t quietUs = 0;
    size_t end = 0;
    ReplyEndScan endScan(frame, state.replyOffset, expectedLength, state.replyLayout);
    auto done = [&] {
        if (received >= kRxBufferSize)
            return true;
        end = endScan.at(std::span<const uint8_t>(buffer, static_cast<size_t>(received)));
        const bool clean = end != 0 && end == static_cast<size_t>(received) && buffer[end - 1] == kCarriageReturn;
        return end != 0 && (clean || quietUs >= int64_t{kGatewayWaitStepMs} * 1000);
    };
    while (!done() && waitedUs < waitUs) {
        const int64_t before = waitedUs;
        bool ready = false;
        // A complete reply is waited on only until the line has been quiet long enough.
        step(ready, end != 0 ? int64_t{kGatewayWaitStepMs} * 1000 - quietUs : INT64_MAX);
        quietUs += waitedUs - before;
        if (!ready)
            continue;
        int more = socket.receive(buffer + received, kRxBufferSize - received);
        if (more <= 0)
            break;  // what arrived is kept; a closed connection shows at the next receive
        received += more;
        quietUs = 0;
    }
    state.netDataReady = false;
    return received;
}

int waitStepsMs(const LinkState& state)
{
    // 600 ms normally and 200 ms while searching. The finer step of the end rule changes how often
    // the socket is looked at, not this limit.
    return (state.searchActive ? kGatewayWaitStepsSearching : kGatewayWaitSteps) * kGatewayWaitStepMs;
}

int waitStepMs(const LinkState& state)
{
    return state.replyEndRule ? kGatewayEndRuleStepMs : kGatewayWaitStepMs;
}

}  // namespace

int gatewayReceive(LinkContext& link, uint8_t* buffer, std::span<const uint8_t> frame, int expectedLength)
{
    return receiveWithin(link, buffer, frame, expectedLength, waitStepsMs(link.state), waitStepMs(link.state));
}

int networkExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength)
{
    int sent = gatewaySend(link, requestLength, frame);
    if (sent != 0)
        return sent;
    const std::span<const uint8_t> sentFrame(frame, static_cast<size_t>(requestLength));
    const int sleepMs = gatewayReplyWaitMs(link.settings.baudIndex, replyLength, link.state.searchActive);
    // Both ways have the same limit, 134 + 600 = 734 ms for baud index 2 and a 9-byte reply
    // outside a search, but only this one can return during the first 134 ms.
    if (link.state.replyEndRule)  // the sleep before the receive becomes part of its watched wait
        return receiveWithin(link, link.state.rxBuffer.data(), sentFrame, replyLength,
                             sleepMs + waitStepsMs(link.state), kGatewayEndRuleStepMs);
    link.clock.sleepMs(sleepMs);
    return gatewayReceive(link, link.state.rxBuffer.data(), sentFrame, replyLength);
}

int gatewayReadHandle(const LinkState& state)
{
    return state.gatewaySocket ? state.gatewaySocket->readHandle() : -1;
}

}  // namespace rxq
