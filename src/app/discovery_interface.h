#pragma once
// The demo and test beds keep gateway discovery on one interface of their own (a loopback address
// where the simulator answers) instead of every interface of the machine:
// RXQ5300_DISCOVERY_INTERFACE=ADDRESS/MASK, both dotted.
#include <optional>
#include <string_view>

#include "platform/com_port_names.h"
#include "platform/udp.h"

namespace rxq {

inline constexpr const char* kDiscoveryInterfaceVariable = "RXQ5300_DISCOVERY_INTERFACE";

// "127.0.0.2/255.255.255.255" -> that interface; nothing for any other text.
std::optional<platform::Ipv4Interface> parseDiscoveryInterface(std::string_view text);

}  // namespace rxq
