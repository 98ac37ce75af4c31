#pragma once
// The gateway pieces of the communication settings dialog: the offer to change the gateway's
// baud rate when it differs from the bus rate chosen for "打开", and the body of "搜索 IP 参数...".
#include "connection/gateway_select_dialog.h"

namespace rxq {

// "打开" with the network gateway asks about the gateway's baud rate first when this holds.
bool gatewayBaudDiffers(const LinkSettings& settings);

enum class GatewayBaudChange {
    Declined,      // the operator answered No
    SocketFailed,  // no discovery socket
    Failed,        // not sent, not answered, refused, or no gateway discovered yet
    Changed,       // acknowledged; the gateway restarts, a new discovery brings its rate in
};

// Asks whether to change the gateway of gateways.selectedGateway to settings.baudIndex, does it
// and shows the outcome, waiting for the gateway to restart after a change. The link is not
// opened and gatewayBaudIndex is kept: the communication dialog stays open in every case.
GatewayBaudChange offerGatewayBaudChange(GatewayDialogContext& context);

// "搜索 IP 参数...": the dialog has read its baud radio buttons; this runs the gateway selection
// (which may set the gateway host, port, baud index and selected row); the dialog refills itself
// afterwards.
void searchGatewayParameters(GatewayDialogContext& context);

}  // namespace rxq
