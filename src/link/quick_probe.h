#pragma once
// The quick search's traffic. Probes are written at the pace of a fast wait (the probe's wire time,
// one reply byte and a margin), without purging what came back before: the bytes that arrive are
// collected, so that a late answer is still heard and told by its address digits. Addresses a late
// or garbled answer may have hidden are probed again, one at a time, with a careful wait that a
// module answering up to kQuickLateMs late behind a USB latency timer still meets.
#include <cstdint>
#include <vector>

#include "link/link_state.h"

namespace rxq {

inline constexpr int kQuickShortestReply = 4;       // "!", the two address digits, CR
inline constexpr int kQuickMarginMs = 10;           // the module's turnaround and timer slack
inline constexpr int kQuickGatewayRoundTripMs = 10; // network both ways and the gateway's forwarding
inline constexpr int kQuickFastMarginMs = 5;        // a prompt module's reaction and the converter's
inline constexpr int kQuickGatewayFastMs = 2;       // the loopback or LAN hop of a gateway, at pace
inline constexpr int kQuickLateMs = 30;             // the latest answer the careful probe waits for
inline constexpr int kQuickUsbLatencyMs = 16;       // a USB converter's latency timer
inline constexpr int kBitsPerByte = 10;             // 8N1

// Milliseconds `bytes` take on the wire at `baud`, rounded up.
int wireTimeMs(int bytes, int baud);

// The wait after a probe of probeLength bytes: the wire time of the probe and of the shortest
// reply at the bus rate, the margin, and what the converter kind adds (as the prescribed search
// wait allows for it) or, through a gateway, one round trip.
int quickProbeWaitMs(ConverterKind kind, int baudIndex, int probeLength);

// The pace of the fast probes: the probe's wire time and one reply byte, the fast margin, and what
// the converter kind adds (through a gateway, its hop); in microseconds, and rounded up to ms.
int64_t quickFastWaitUs(ConverterKind kind, int baudIndex, int probeLength);
int quickFastWaitMs(ConverterKind kind, int baudIndex, int probeLength);

// The careful probe's wait: the quick probe's, a module kQuickLateMs late and a USB latency timer.
int quickCarefulWaitMs(ConverterKind kind, int baudIndex, int probeLength);

// Writes a probe (serial: with the exchange's RTS handling; gateway: its send), first taking into
// `heard` what had come. 0, or kLinkLost (also for a link not open) / the gateway's code.
int quickSend(LinkContext& link, const uint8_t* frame, int n, std::vector<uint8_t>& heard);

// Adds what arrives to `heard` until the clock reaches untilUs, or (untilLineEnd) until a CR has
// come with it. `heard` never holds more than the receive buffer: the oldest bytes give way. 0, or
// kLinkLost / kGatewayClosed.
int quickListen(LinkContext& link, std::vector<uint8_t>& heard, int64_t untilUs, bool untilLineEnd = false);

}  // namespace rxq
