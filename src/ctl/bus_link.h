#pragma once
// The bus as rxqctl's module commands reach it: a serial converter (the shared link options) or,
// with --gateway HOST[:PORT], a network gateway over TCP.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ctl/link_options.h"
#include "platform/posix_tcp.h"

namespace rxq::ctl {

inline constexpr uint16_t kGatewayTcpPort = 10001;

struct GatewayTarget {
    std::string host;
    uint16_t port = kGatewayTcpPort;
};

// "host", "host:port" or "a.b.c.d:port"; nullopt for an empty host or a port outside 1..65535.
std::optional<GatewayTarget> parseGatewayTarget(const std::string& text);

// A module address in hex: "1F", "1FH" or "0x1F"; -1 for anything else.
int parseModuleAddress(std::string text);

// The link options plus --gateway, which excludes the serial ones.
void addBusOptions(CLI::App& command, CtlOptions& options, std::string& gateway);

struct CtlBus {
    std::unique_ptr<CtlLink> ctl = std::make_unique<CtlLink>();
    platform::PosixTcpNet net;
    bool throughGateway = false;
    std::string description;  // what was opened, for the operator
    LinkContext& link() { return ctl->link; }
};

// Opens the serial link (and runs the echo test) or connects to the gateway. false with one
// operator line in error on failure.
bool openCtlBus(const CtlOptions& options, const std::string& gateway, CtlBus& bus, std::string& error);
void closeCtlBus(CtlBus& bus);

}  // namespace rxq::ctl
