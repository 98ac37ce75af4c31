#pragma once
// The operator's words for a lost link: which link it was, and what was going on when it went.
// Every dialog that gets isLinkLost from an exchange shows one of these instead of "no answer".
#include <string>

#include "link/link_state.h"

namespace rxq {

inline constexpr const char* kLinkLostCaption = "系统提示";

// "COM1 (/dev/ttyS0)" for a serial converter, "网关 192.168.0.7:10001" for the gateway.
std::string linkName(const LinkContext& link);

// The link named, and that it has gone.
std::string linkLostText(const LinkContext& link);

// The same after a search that ended there: the address reached, and that the modules found stay.
std::string searchLinkLostText(const LinkContext& link, int address);

}  // namespace rxq
