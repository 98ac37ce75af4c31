#pragma once
// The gateway TCP link: open, close, send, receive and the network path of the exchange.
#include <cstdint>

#include "link/link_state.h"

namespace rxq {

// Network path of exchangeCommand for ConverterKind::NetTo485. Same arguments and conventions.
int networkExchange(LinkContext& link, int requestLength, const uint8_t* frame, int replyLength);

}  // namespace rxq
