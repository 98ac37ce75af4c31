/*
 * Asks for a new gateway address in a modal dialog and returns it only after it has passed the
 * parser and the address rules. One handler serves all events, and the result travels through a
 * local variable it captures. Bad input gives a warning and keeps the dialog open; nothing is sent
 * or written to the table here.
 */
#include "connection/gateway_address_dialog.h"

#include <string>

#include "connection/gateway_messages.h"
#include "link/ipv4_text.h"
#include "resources/gateway_dialogs.h"

namespace rxq {

namespace {

namespace id = gateway_address_ids;

constexpr std::string_view kOutsideSubnetNotice = "非本子网模块,请关闭<IP设定>,按<确定>!";
constexpr std::string_view kAddressUnreadable = "IP地址输入错误,请重新输入!";

void warn(ui::Desktop& desktop, std::string_view text)
{
    desktop.message({std::string(text), std::string(gateway_text::kCaptionError), ui::Icon::Warning, ui::Buttons::Ok});
}

}  // namespace

std::optional<uint32_t> runGatewayAddressDialog(ui::Desktop& desktop, const GatewayTable& table,
                                                const AddressProbe& probe)
{
    // Set only on the accepting path, so each other way out returns nullopt.
    std::optional<uint32_t> accepted;
    const int row = table.selectedGateway;

    desktop.runModal(gatewayAddressTemplate(), [&](ui::Dialog& dialog, const ui::Event& event) {
        if (event.kind == ui::EventKind::Init) {
            const uint32_t current = row >= 0 && row < kMaxGateways ? table.rows[static_cast<size_t>(row)].ipAddress : 0;
            dialog.setText(id::kAddress, dottedText(toIpv4(current)));
            dialog.setFocus(id::kAddress);
            // The check runs at Init, before the operator can type, and ends the dialog right
            // after the notice.
            if (gatewayOutsideSubnet(table, row)) {
                warn(desktop, kOutsideSubnetNotice);
                dialog.end(0);
            }
            return;
        }
        if (event.kind == ui::EventKind::Close) {
            dialog.end(0);
            return;
        }
        if (event.kind != ui::EventKind::Command) return;
        if (event.id == id::kLeave) {
            dialog.end(0);
            return;
        }
        if (event.id != id::kAccept) return;

        // Cuts the entry to 19 bytes before parsing; shorter text passes unchanged.
        const std::string typed = dialog.text(id::kAddress).substr(0, kGatewayAddressMaxChars);
        const std::optional<uint32_t> address = parseGatewayAddress(typed);
        if (!address) {
            warn(desktop, kAddressUnreadable);
        } else {
            // The lambda limits the wait cursor to the check itself, so it is gone before the
            // warning box appears.
            const AddressRule rule = [&] {
                // The ARP probe may take a second.
                ui::WaitCursor wait(desktop);
                return validateGatewayAddress(table, *address, probe);
            }();
            if (addressRuleCode(rule) == 0) {
                accepted = *address;
                dialog.end(1);
                return;
            }
            warn(desktop, addressRuleMessage(rule));
        }
        // Reached after either warning, putting the operator back in the address box to correct
        // the entry.
        dialog.setFocus(id::kAddress);
    });
    return accepted;
}

}  // namespace rxq
