#pragma once
// The gateway TCP link: open, close, send, receive and the network path of the exchange.
// Every operation reports by its result code; none shows a message.
#include <cstdint>
#include <span>

#include "link/link_state.h"

namespace rxq {

// Result codes. Open.
inline constexpr int kGatewayStartFailed = -1;
inline constexpr int kGatewaySocketFailed = -2;
inline constexpr int kGatewayConnectFailed = -4;
inline constexpr int kGatewayResolveFailed = -6;
// Send.
inline constexpr int kGatewaySelectFailed = -1;
inline constexpr int kGatewayNotWritable = -2;
inline constexpr int kGatewaySendFailed = -3;
inline constexpr int kGatewaySendNotOpen = -4;
inline constexpr int kGatewayArmFailed = -5;
// Receive.
inline constexpr int kGatewayReceiveNotOpen = -6;
inline constexpr int kGatewayReceiveFailed = -7;
inline constexpr int kGatewayClosed = -8;

inline constexpr int kGatewayWritableMicros = 50;
inline constexpr int kGatewayWaitStepMs = 10;
inline constexpr int kGatewayWaitSteps = 60;
inline constexpr int kGatewayWaitStepsSearching = 20;
inline constexpr int kGatewayRetryPauseMs = 50;
inline constexpr int kGatewayRetryPauseSearchingMs = 20;
inline constexpr int kGatewayEndRuleStepMs = 1;  // how often the end rule looks for data

// Milliseconds networkExchange sleeps between the send and the receive, by bus baud index
// (clamped into 0..4) and reply length r: fixed while searching, else ceil(r * k + c).
int gatewayReplyWaitMs(int baudIndex, int replyLength, bool searching);

// Connects to hostEntry:portEntry through link.tcp. On success the link is open, the gateway
// address and port are recorded, and the echo offset is 0 (a gateway sends no echo).
int openGatewayLink(LinkContext& link);

// Closes the connection and the sockets layer; the link is closed. Returns 0.
int closeGatewayLink(LinkContext& link);

// Sends n frame bytes and arms the readable report. 0 or a send code.
int gatewaySend(LinkContext& link, int requestLength, const uint8_t* frame);

// Waits in 10 ms steps (1 ms under the end rule) until data is readable (or the flag was already
// set), then receives into buffer (kRxBufferSize bytes). A reply split over several segments is
// gathered, within the same wait, until the end rule finds the reply to `frame` complete (a 0x0D
// inside binary data ends nothing). Bytes received (>= 1), or a receive code.
int gatewayReceive(LinkContext& link, uint8_t* buffer, std::span<const uint8_t> frame, int expectedLength);

// Network path of exchangeCommand for ConverterKind::NetTo485. Same arguments and conventions;
// the reply starts at rxBuffer[0]. Under the end rule the sleep before the receive is watched as
// well, so a complete reply ends the exchange at once; a silent gateway costs the same.
int networkExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

// For an event loop watching the connection: the descriptor to watch (-1 without a connection),
// and what to do when it turns readable.
int gatewayReadHandle(const LinkState& state);
inline void noteGatewayDataReady(LinkState& state) { state.netDataReady = true; }

}  // namespace rxq
