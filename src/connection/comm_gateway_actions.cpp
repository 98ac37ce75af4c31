/*
 * Brings the gateway's serial rate in line with the chosen bus rate as one sequence: question,
 * discovery socket, change request, notice, restart wait. A step that fails shows its own message
 * and ends the sequence with its own result. The settings are only read here, so
 * gatewayBaudDiffers still holds after a successful change.
 */
#include "connection/comm_gateway_actions.h"

#include <string>

#include "connection/gateway_discovery.h"
#include "connection/gateway_messages.h"
#include "connection/long_waits.h"

namespace rxq {

namespace {

namespace text = gateway_text;

void warn(ui::Desktop& desktop, std::string_view message, std::string_view caption)
{
    desktop.message({std::string(message), std::string(caption), ui::Icon::Warning, ui::Buttons::Ok});
}

}  // namespace

bool gatewayBaudDiffers(const LinkSettings& settings)
{
    return settings.converterKind == ConverterKind::NetTo485 && settings.baudIndex != settings.gatewayBaudIndex;
}

GatewayBaudChange offerGatewayBaudChange(GatewayDialogContext& c)
{
    const ui::Answer answer = c.desktop.message({std::string(text::kBaudMismatchQuestion),
                                                 std::string(text::kCaptionNotice), ui::Icon::Warning,
                                                 ui::Buttons::YesNo});
    if (answer != ui::Answer::Yes) return GatewayBaudChange::Declined;

    ui::WaitCursor wait(c.desktop);
    DiscoverySocket udp{c.udp, c.clock, nullptr};
    if (openDiscoverySocket(udp) != 0) {
        warn(c.desktop, text::kBaudSocketFailed, text::kCaptionError);
        return GatewayBaudChange::SocketFailed;
    }
    if (const int failed = changeGatewayBaud(udp, c.gateways, c.settings.baudIndex, c.gateways.selectedGateway);
        failed != 0) {
        std::string message(text::kBaudChangeFailed);
        // This is the one failure the operator can cure by running a search first, so the hint is
        // added to the general text.
        if (failed == kGatewayNotDiscovered)
            message += "\r\n" + std::string(text::kBaudChangeNoGateway);
        warn(c.desktop, message, text::kCaptionError);
        return GatewayBaudChange::Failed;
    }
    // Only success closes here: changeGatewayBaud has already closed the socket when it returns a
    // failure code.
    closeDiscoverySocket(udp);
    warn(c.desktop, text::kBaudChangeDone, text::kCaptionNotice);
    // The wait starts after the notice is answered, so its 9 seconds run from that moment.
    waitShowingTimeLeft(c.desktop, c.clock, kGatewayRestartWaitMs, kGatewayRestartingText);
    return GatewayBaudChange::Changed;
}

void searchGatewayParameters(GatewayDialogContext& context) { runGatewaySelectDialog(context); }

}  // namespace rxq
