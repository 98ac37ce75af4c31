#pragma once
// One command exchange with a module: write the frame, wait for the reply as the link parameters
// prescribe, retry a silent module, and read the reply into rxBuffer. Results: bytes read (>= 0) or
// a negative code, which always means no usable reply.
#include <array>
#include <cstdint>

#include "link/gateway_link.h"
#include "link/link_state.h"

namespace rxq {

inline constexpr std::array<int, 4> kRetryDelaysMs{700, 1000, 1300, 1500};
inline constexpr int kPollPauseMs = 10;
inline constexpr int kEndRulePollMs = 1;     // how often the end rule looks at what has arrived
inline constexpr int kNoReply = -1;          // normal operation: silent after every attempt, or read failed
inline constexpr int kNoReplySearching = -2; // bus search: silent after one attempt
inline constexpr int kLinkLost = -9;         // the link itself failed (device gone, connection closed)
inline constexpr int kSendAndWaitReply = 0;
inline constexpr int kSendAndWaitSilent = 3;

inline constexpr int kSendAndWaitLinkLost = kLinkLost;

// A result that says the link is gone rather than the module silent: every caller that loops
// (searches, refreshes, sweeps, patrols) stops on it and says so. On the gateway path that is the
// connection closed, and a send the socket refused, which a live connection never does.
constexpr bool isLinkLost(int result)
{
    return result == kLinkLost || result == kGatewayClosed || result == kGatewaySendFailed;
}

// Serial converter kinds take the serial path, NetTo485 the gateway link. A lost link is closed
// there (closeLostLink); on a link that is not open the result is kLinkLost, with nothing sent.
int exchangeCommand(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

// The serial path: the retry ladder (or the single attempt while searching), wait, read r + 1 bytes.
// kLinkLost at once, without retries, when the device has gone.
int serialExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

// Up to two transmissions; 0 when at least replyOffset + 1 bytes are queued after one, 3 otherwise,
// kSendAndWaitLinkLost when the device has gone. Under the end rule each wait ends as soon as they
// are queued.
int sendAndWait(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

// After a reply was detected: the post-reply wait (with postLength, r or r + 1) and the read of at
// most r + 1 bytes; under the end rule, reading what arrives until the reply is complete, at the
// latest when that wait and the read's timeout would have ended. The bytes read, -1 or kLinkLost.
int readDetectedReply(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength, int postLength);

// Sleeps waitMs; under the end rule only until the echo and one reply byte are queued.
void awaitReply(LinkContext& link, int waitMs);

// Sleeps postReplyWaitMs for the current baud rate and converter kind.
void postReplyWait(LinkContext& link, int requestLength, int replyLength);

// Purges the serial port (when one is open) and refills rxBuffer with rxFillByte. Returns 0.
int resetReceive(LinkContext& link);

inline constexpr int kEchoSettleMs = 200;      // before the probe (skipped with skipIdlePauses)
inline constexpr int kEchoSleepMs = 50;        // after it, then the read of kEchoReadBytes
inline constexpr int kEchoReadBytes = 18;
inline constexpr int kEchoProbeBytes = 3;      // "ABC"
inline constexpr int kEchoLatencyMarginMs = 10;  // a USB converter's latency timer beyond the quick wait

// Detects a converter that echoes what is sent; sets echoPresent and replyOffset (0 or 5). Returns 0.
// Under the end rule it ends as soon as three bytes are in; a converter without echo costs
// echoWaitMs. rxqctl (skipIdlePauses) skips the settling pause before the probe.
int echoTest(LinkContext& link);

// How long the end rule waits for an echo: the quick probe's wait for the three-byte probe (its
// wire time and the converter's delay) and a latency timer's margin; never longer than the
// prescribed sleep and read.
int echoWaitMs(ConverterKind kind, int baudIndex);

}  // namespace rxq
