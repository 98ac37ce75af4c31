/*
 * Runs the gateway selection dialog from its event handler: opening it discovers gateways and
 * fills the list, and two commands act on the selected row. One command takes the row into the
 * link settings and may move the gateway into the local subnet, the other sets an address entered
 * by hand. Both treat the list position as the row number in the shared GatewayTable and record it
 * in selectedGateway, which the later address operations read. Each network step opens a
 * DiscoverySocket of its own, and results leave through the context, not through a return value.
 */
#include "connection/gateway_select_dialog.h"

#include <string>

#include "connection/gateway_address_dialog.h"
#include "connection/gateway_discovery.h"
#include "connection/long_waits.h"
#include "connection/gateway_messages.h"
#include "connection/gateway_rows.h"
#include "link/ipv4_text.h"
#include "resources/gateway_dialogs.h"

namespace rxq {

namespace {

namespace id = gateway_select_ids;
namespace text = gateway_text;

void show(ui::Desktop& desktop, std::string_view message, std::string_view caption, ui::Icon icon)
{
    desktop.message({std::string(message), std::string(caption), icon, ui::Buttons::Ok});
}

void warnError(ui::Desktop& desktop, std::string_view message)
{
    show(desktop, message, text::kCaptionError, ui::Icon::Warning);
}

void waitForGatewayRestart(GatewayDialogContext& c)
{
    waitShowingTimeLeft(c.desktop, c.clock, kGatewayRestartWaitMs, kGatewayRestartingText);
}

// The member pointer lets one loop build both the address and the mask text. Each entry is
// followed by the separator, the last one too: two interfaces give a--b--.
std::string joined(const GatewayTable& table, uint32_t LocalInterface::*field)
{
    std::string out;
    for (int i = 0; i < table.localCount && i < kMaxLocalInterfaces; ++i)
        out += dottedText(toIpv4(table.localInterfaces[static_cast<size_t>(i)].*field)) + "--";
    return out;
}

// The discovery of the opening dialog; true when it filled the list.
bool discover(GatewayDialogContext& c, ui::Dialog& dialog)
{
    // The failing paths below return without closing, because an operation that fails has already
    // closed the socket; only the successful path closes it here.
    DiscoverySocket udp{c.udp, c.clock, nullptr};
    if (openDiscoverySocket(udp) != 0) {
        warnError(c.desktop, text::kDiscoverySocketFailed);
        return false;
    }
    if (queryLocalInterfaces(udp, c.gateways) != 0) {
        warnError(c.desktop, text::kLocalInterfacesFailed);
        return false;
    }
    // Filled in before the broadcasts, so the operator sees the local addresses even when no
    // gateway answers.
    dialog.setText(id::kLocalAddresses, joined(c.gateways, &LocalInterface::address));
    dialog.setText(id::kLocalMasks, joined(c.gateways, &LocalInterface::mask));
    if (identifyGateways(udp, c.gateways) != 0) {
        show(c.desktop, text::kIdentifyFailed, text::kCaptionNotice, ui::Icon::None);
        return false;
    }
    if (readGatewayConfigs(udp, c.gateways) != 0) {
        show(c.desktop, text::kConfigReadFailed, text::kCaptionNotice, ui::Icon::None);
        return false;
    }
    closeDiscoverySocket(udp);
    return true;
}

void init(GatewayDialogContext& c, ui::Dialog& dialog)
{
    // The inner block ends the wait cursor before the list is filled. If discovery fails, the list
    // and selectedGateway stay as they were.
    bool discoveryDone = false;
    {
        ui::WaitCursor wait(c.desktop);
        discoveryDone = discover(c, dialog);
    }
    if (!discoveryDone) return;
    dialog.listClear(id::kList);
    // Rows are added in table order from 0, because the commands use the list position directly as
    // an index into the table.
    for (int row = 0; row < c.gateways.gatewayCount && row < kMaxGateways; ++row)
        dialog.listAdd(id::kList, gatewayRowText(c.gateways, row));
    dialog.listSelect(id::kList, 0);
    c.gateways.selectedGateway = 0;
}

// Gives the gateway of `row` a free address in its interface's subnet.
void moveIntoSubnet(GatewayDialogContext& c, int row)
{
    // The table row keeps the old address after a successful move, and so does the state filled by
    // take; the closing message therefore asks the operator to search again.
    DiscoverySocket udp{c.udp, c.clock, nullptr};
    if (openDiscoverySocket(udp) != 0) {
        warnError(c.desktop, text::kAssignSocketFailed);
        return;
    }
    if (assignGatewayAddress(udp, c.gateways, row) != 0) {
        warnError(c.desktop, text::kAssignFailed);
        return;
    }
    // Closed before the message and the nine-second wait, so the socket is not held open while the
    // operator reads.
    closeDiscoverySocket(udp);
    show(c.desktop, text::kAssignDone, text::kCaptionNotice, ui::Icon::Warning);
    waitForGatewayRestart(c);
}

void take(GatewayDialogContext& c, ui::Dialog& dialog)
{
    // With no usable row the settings stay untouched, yet the dialog still ends.
    const int row = dialog.listSelection(id::kList);
    // A row no configuration reply ever filled carries no address, port or baud rate to take.
    if (row >= 0 && row < c.gateways.gatewayCount && row < kMaxGateways &&
        c.gateways.rows[static_cast<size_t>(row)].configured) {
        const GatewayRecord& gateway = c.gateways.rows[static_cast<size_t>(row)];
        c.gateways.selectedGateway = row;
        c.state.gatewayHostText = dottedText(toIpv4(gateway.ipAddress));
        c.state.currentGatewayAddress = toIpv4(gateway.ipAddress);
        c.settings.gatewayPort = gateway.tcpPort;
        // A reported code of 1 is stored as index 3, and a code out of range as
        // kGatewayBaudCodeLimit.
        c.settings.gatewayBaudIndex = static_cast<uint8_t>(gatewayBaudIndex(gateway.baudCode));
        // Asked after the values are taken, so answering no still leaves this gateway chosen with
        // its present address.
        if (gatewayOutsideSubnet(c.gateways, row)) {
            const ui::Answer answer = c.desktop.message({std::string(text::kOutsideSubnetQuestion),
                                                         std::string(text::kCaptionError), ui::Icon::Warning,
                                                         ui::Buttons::YesNo});
            if (answer == ui::Answer::Yes) moveIntoSubnet(c, row);
        }
    }
    dialog.end(0);
}

void setAddressByHand(GatewayDialogContext& c, ui::Dialog& dialog)
{
    const ui::Answer sure = c.desktop.message({std::string(text::kSetAddressQuestion), std::string(text::kCaptionNotice),
                                               ui::Icon::Warning, ui::Buttons::YesNo});
    if (sure != ui::Answer::Yes) return;
    const int row = dialog.listSelection(id::kList);
    if (row < 0 || row >= c.gateways.gatewayCount || row >= kMaxGateways) {
        warnError(c.desktop, text::kNoRowSelected);
        return;
    }
    // Set before the address dialog runs, since validateGatewayAddress and setGatewayAddress take
    // no row and work on selectedGateway. It stays set if the operator cancels.
    c.gateways.selectedGateway = row;
    const auto probe = [&c](uint32_t address) { return probeAddressInUse(c.udp, c.clock, address); };
    const std::optional<uint32_t> address = runGatewayAddressDialog(c.desktop, c.gateways, probe);
    if (!address) return;

    ui::WaitCursor wait(c.desktop);
    DiscoverySocket udp{c.udp, c.clock, nullptr};
    if (setGatewayAddress(udp, c.gateways, *address) != 0) {
        warnError(c.desktop, text::kSetAddressFailed);
        return;
    }
    // Read back from the table instead of using the typed value, so the state agrees with what the
    // row holds after the operation.
    const uint32_t now = c.gateways.rows[static_cast<size_t>(row)].ipAddress;
    c.state.gatewayHostText = dottedText(toIpv4(now));
    c.state.currentGatewayAddress = toIpv4(now);
    show(c.desktop, text::kSetAddressDone, text::kCaptionNotice, ui::Icon::Warning);
    // The dialog stays open until the wait is over, which holds the operator back while the
    // gateway restarts.
    waitShowingTimeLeft(c.desktop, c.clock, kGatewayRestartWaitMs, kGatewayRestartingText);
    dialog.end(0);
}

}  // namespace

int runGatewaySelectDialog(GatewayDialogContext& context)
{
    // The handler captures the context by reference, so the context must outlive the modal run.
    context.desktop.runModal(gatewaySelectTemplate(), [&context](ui::Dialog& dialog, const ui::Event& event) {
        switch (event.kind) {
        case ui::EventKind::Init: init(context, dialog); break;
        case ui::EventKind::Close: dialog.end(0); break;
        case ui::EventKind::Command:
            if (event.id == id::kTake) take(context, dialog);
            if (event.id == id::kSetAddress) setAddressByHand(context, dialog);
            break;
        default: break;
        }
    });
    return 0;
}

}  // namespace rxq
