#pragma once
// Dotted text of an IPv4 address held in network byte order.
#include <string>

#include "link/link_state.h"

namespace rxq {

std::string dottedText(const Ipv4& address);

}  // namespace rxq
