#pragma once
// The quick probe of an address: one transmission and one short wait, derived from the time the
// probe and the shortest reply take on the wire at the link's rate plus a margin, instead of the
// prescribed search wait and its second transmission. Only the opt-in quick search uses it; a
// module slower to answer than this wait is missed.
#include <cstdint>

#include "link/link_state.h"

namespace rxq {

inline constexpr int kQuickShortestReply = 4;       // "!", the two address digits, CR
inline constexpr int kQuickMarginMs = 10;           // the module's turnaround and timer slack
inline constexpr int kQuickGatewayRoundTripMs = 10; // network both ways and the gateway's forwarding
inline constexpr int kBitsPerByte = 10;             // 8N1

// Milliseconds `bytes` take on the wire at `baud`, rounded up.
int wireTimeMs(int bytes, int baud);

// The wait after a probe of probeLength bytes: the wire time of the probe and of the shortest
// reply at the bus rate, the margin, and what the converter kind adds (as the prescribed search
// wait allows for it) or, through a gateway, one round trip.
int quickProbeWaitMs(ConverterKind kind, int baudIndex, int probeLength);

// Transmits frame once and waits quickProbeWaitMs. A reply detected then is waited for and read
// as the search reads it (the post-reply wait with r, r + 1 bytes): the bytes read. Nothing
// detected: kNoReplySearching. A gateway's late answer to an earlier probe is dropped first. A lost
// link is closed, and a link not open gives kLinkLost, as for exchangeCommand.
int quickProbeExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

}  // namespace rxq
