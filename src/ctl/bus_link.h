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
#include "readout/readout_bus.h"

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

// The link options plus --gateway, which excludes the serial ones. On rxqctl itself (with
// options.gateway) they may come before the subcommand; a subcommand's own value wins.
void addBusOptions(CLI::App& command, CtlOptions& options, std::string& gateway);

struct CtlBus final : ReadoutBus {
    std::unique_ptr<CtlLink> ctl = std::make_unique<CtlLink>();
    platform::PosixTcpNet net;
    bool throughGateway = false;
    std::string description;  // what was opened, for the operator
    const CtlOptions* options = nullptr;  // as opened
    LinkContext& link() override { return ctl->link; }
    std::string tried() const override;
    std::string lostLine() const override;
};

// Opens the serial link (and runs the echo test) or connects to the gateway. false with one
// operator line in error on failure. A gateway given with serial options on the other side of
// the subcommand throws CLI::ExcludesError, a usage error like any other.
bool openCtlBus(const CtlOptions& options, const std::string& gateway, CtlBus& bus, std::string& error);
void closeCtlBus(CtlBus& bus);

// "device /dev/ttyS0 at 9600 baud through the rs232 converter" or "gateway 10.0.0.7:10001 at 9600
// baud": what a failure message names so the user can check it.
std::string busTried(const CtlOptions& options, const CtlBus& bus);

// "link lost: the gateway 10.0.0.7:10001 closed the connection" or "link lost: device run/com1 has
// gone": the line a subcommand prints before it exits with kExitLinkLost.
std::string linkLostLine(const CtlBus& bus);

}  // namespace rxq::ctl
