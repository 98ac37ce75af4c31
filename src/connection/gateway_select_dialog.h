#pragma once
// Dialog 168: discovers the gateways on the local subnets as it opens, lists them, and on
// "确    定" takes the chosen gateway's address, port and baud rate into the link settings (moving a
// gateway from outside the subnet into it when the operator agrees). "IP设定..." sets a gateway's
// address by hand through dialog 171.
#include "connection/gateway_table.h"
#include "link/link_state.h"
#include "platform/clock.h"
#include "platform/udp.h"
#include "ui/desktop.h"

namespace rxq {

// What the gateway dialogs and the communication dialog's gateway actions work on.
struct GatewayDialogContext {
    ui::Desktop& desktop;
    platform::Clock& clock;
    platform::UdpNet& udp;
    GatewayTable& gateways;
    LinkSettings& settings;
    LinkState& state;
};

// Runs dialog 168 modally; its result is 0 in every case.
int runGatewaySelectDialog(GatewayDialogContext& context);

}  // namespace rxq
