/*
 * Runs the parameters dialog of the current module: it fills the controls from the record, and on
 * apply sends the new configuration and brings the link to the new rate. apply() first has
 * changeModuleConfig() check, confirm and send, and goes on only if the module accepted. The
 * converter kind then decides how the link follows, through a serial reopening, a gateway change
 * or a notice. Until that step the link settings hold the old baud index, and several comparisons
 * depend on it. The module record itself is not updated here; the search that is posted afterwards
 * is left to do so.
 */
#include "modules/module_params_dialog.h"

#include <string>

#include "connection/comm_dialog.h"
#include "connection/gateway_discovery.h"
#include "connection/long_waits.h"
#include "connection/open_error_text.h"
#include "link/gateway_link.h"
#include "link/ipv4_text.h"
#include "link/exchange.h"
#include "link/link_lost.h"
#include "link/serial_port.h"
#include "modules/fault_warning.h"
#include "modules/module_commands.h"
#include "modules/module_config.h"
#include "modules/module_params.h"
#include "modules/more_params_dialogs.h"
#include "platform/clock.h"
#include "resources/bitmaps.h"
#include "resources/menu_ids.h"
#include "resources/module_params_1011.h"

namespace rxq {

namespace res = resources;
namespace text = params_text;

namespace {

std::string trimBlanks(std::string s)
{
    const auto first = s.find_first_not_of(' ');
    // Text made only of spaces must return here, since the substr below needs a valid first
    // position.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct ModuleParamsDialog {
    ModuleDialogContext& c;
    // Set by changeModuleConfig() once the rate is known to be valid, and read by the follow steps
    // after the module has accepted it.
    int newBaudIndex = 0;

    ModuleRecord& module() { return c.modules.current(); }
    LinkSettings& settings() { return c.link.settings; }
    LinkState& state() { return c.link.state; }

    void showFaultWarning()
    {
        // The warning comes up before the controls are filled, so the operator answers it first.
        const ModuleRecord& m = module();
        if (faultNeedsWarning(m.faultCode))
            c.warn(faultWarningText(m.errorChannels, m.warningChannels), text::kCaptionNotice);
    }

    void init(ui::Dialog& d)
    {
        const ModuleRecord& m = module();
        showFaultWarning();
        for (int i = 0; i < kChannels; ++i) {
            d.setImage(res::kParamsFirstChannel + i, res::bitmap(res::kBitmapSensorChannel));
            d.setImage(res::kParamsFirstItuChannel + i, res::bitmap(res::kBitmapItuChannel));
            d.setImage(res::kParamsFirstError + i, res::bitmap(res::kBitmapErrorMark));
            d.setImage(res::kParamsFirstWarning + i, res::bitmap(res::kBitmapWarningMark));
        }
        const ModuleParamsView v = fillModuleParams(m, settings().baudIndex);
        for (const auto& [id, t] : v.texts)
            d.setText(id, t);
        // Controls without an entry in the map keep the visibility the template gave them.
        for (const auto& [id, visible] : v.shown)
            d.show(id, visible);
        // The list must be refilled before the selection is set, because clearing it drops the
        // items the index refers to.
        d.comboClear(res::kParamsBaud);
        for (const std::string& item : v.baudItems)
            d.comboAdd(res::kParamsBaud, item);
        d.comboSelect(res::kParamsBaud, v.baudSelection);
        d.setFocus(res::kParamsApply);
    }

    // The rate of the combo box: what it shows, typed or chosen.
    int chosenBaudIndex(ui::Dialog& d)
    {
        const std::string shown = d.text(res::kParamsBaud);
        // Text has priority over the list selection, and text that is no valid rate gives -1
        // instead of falling back to the selection.
        if (!trimBlanks(shown).empty())
            return baudIndexOfText(shown);
        const int selected = d.comboSelection(res::kParamsBaud);
        return selected >= 0 && selected < static_cast<int>(kBaudRates.size()) ? selected : -1;
    }

    // Input checks come first, then the test for no change, then the question, so nothing is sent
    // for bad input and the operator is not asked about a change that changes nothing. Each
    // failure after the question shows its own message; the return value only tells apply() how to
    // go on.
    int changeModuleConfig(ui::Dialog& d)
    {
        const auto newAddress = parseAddressBox(trimBlanks(d.text(res::kParamsAddress)));
        if (!newAddress) {
            c.warn(text::kBadAddress, text::kCaptionNotice);
            return kConfigBadInput;
        }
        const int baud = chosenBaudIndex(d);
        if (baud < 0) {
            c.warn(text::kBadBaud, text::kCaptionNotice);
            return kConfigBadInput;
        }
        newBaudIndex = baud;
        // Both values must match: the same address with another rate is still a change, and so is
        // the reverse.
        if (*newAddress == module().address && newBaudIndex == settings().baudIndex)
            return kConfigUnchanged;
        const ui::Answer answer =
            c.desktop.message({text::kConfirm, text::kCaptionNotice, ui::Icon::Warning, ui::Buttons::YesNo});
        if (answer != ui::Answer::Yes)
            return kConfigDeclined;

        const int result = sendModuleConfig(c.link, module(), *newAddress, newBaudIndex);
        if (result == kConfigWrongAnswer) {
            c.warn(text::kReceiveError, text::kCaptionNotice);
            return kConfigNotAccepted;
        }
        // A lost link and a busy module return the same result, as apply() treats them alike; only
        // the message differs.
        if (result == kLinkLost) {
            c.warn(linkLostText(c.link), kLinkLostCaption);
            return kConfigUnanswered;
        }
        if (result != kModuleAccepted) {
            c.warn(text::kBusy, text::kCaptionNotice);
            return kConfigUnanswered;
        }
        // The settings still hold the old index at this point, which is what lets this line tell a
        // changed rate from an unchanged one.
        c.warn(newBaudIndex == settings().baudIndex ? text::kDoneSameBaud : text::kDoneNewBaud, text::kCaptionNotice);
        return kConfigChanged;
    }

    void searchAfterwards(ui::Dialog& d)
    {
        // The flag is set before the command is posted, and the dialog ends last, so the search
        // finds the flag set when the main window handles the command.
        c.modules.rescanRequired = true;
        c.post(res::kCmdSearch);
        d.end(kParamsEndedByApply);
    }

    void followOnSerial(ui::Dialog& d)
    {
        // With an unchanged rate, as after an address change alone, the open port stays in use and
        // only the search is needed.
        if (newBaudIndex != settings().baudIndex) {
            closeSerialLink(c.link);
            // The new index goes in between closing and opening, so that the port is opened with
            // the new rate in the settings.
            settings().baudIndex = newBaudIndex;
            if (openSerialLink(c.link) != 1) {
                // The module already runs at the new rate; a search over a closed port cannot find it.
                std::string message = kSerialOpenFailedText;
                // The reason is added on its own line only when there is one.
                if (const std::string why = openErrorText(state()); !why.empty())
                    message += "\r\n" + why;
                c.warn(message, text::kCaptionError);
                c.modules.rescanRequired = true;
                c.refreshWindow();
                d.end(kParamsEndedByApply);
                return;
            }
            c.refreshWindow();
        }
        searchAfterwards(d);
    }

    void followOnGateway(ui::Dialog& d)
    {
        // Only the address changed, so the gateway keeps its rate and its connection.
        if (newBaudIndex == settings().baudIndex) {
            searchAfterwards(d);
            return;
        }
        // The connection is closed before the gateway's rate is changed over UDP, and opened again
        // below once it has restarted.
        closeGatewayLink(c.link);
        ui::WaitCursor wait(c.desktop);
        DiscoverySocket udp{c.udp, c.link.clock, nullptr};
        const char* failure = nullptr;
        if (openDiscoverySocket(udp) != 0)
            failure = text::kNetSocketFailed;
        else if (changeGatewayBaud(udp, c.gateways, newBaudIndex, c.gateways.selectedGateway) != 0)
            failure = text::kNetBaudFailed;
        if (failure) {
            c.warn(failure, text::kCaptionError);
            c.refreshWindow();
            d.end(kParamsEndedByApply);
            return;
        }
        // A reference, not a copy, taken after the change succeeded: address and port below are
        // what the row holds now. selectedGateway has to be a valid row index here.
        const GatewayRecord& row = c.gateways.rows[static_cast<size_t>(c.gateways.selectedGateway)];
        settings().baudIndex = newBaudIndex;
        state().gatewayHostText = dottedText(toIpv4(row.ipAddress));
        // The host and port are written both to the values of the link and to the entry fields, so
        // the two stay the same.
        state().hostEntry = state().gatewayHostText;
        settings().gatewayPort = row.tcpPort;
        state().portEntry = row.tcpPort;
        settings().gatewayBaudIndex = static_cast<uint8_t>(settings().baudIndex);
        // The row counts rates in the opposite direction to the baud index: index 0 is stored as
        // 4, index 1 as 3 and index 4 as 0.
        c.gateways.rows[static_cast<size_t>(c.gateways.selectedGateway)].baudCode = 4 - settings().baudIndex;
        closeDiscoverySocket(udp);
        c.warn(text::kNetBaudDone, text::kCaptionNotice);
        // The gateway needs this time to restart; connecting sooner would meet a device that is
        // not ready yet.
        waitShowingTimeLeft(c.desktop, c.link.clock, kGatewayRestartWaitMs, kGatewayRestartingText);

        if (openGatewayLinkShowingWait(c.desktop, c.link) != 0) {
            c.warn(text::kNetReconnectFailed, text::kCaptionError);
            c.refreshWindow();
            return;
        }
        c.modules.rescanRequired = true;
        c.post(res::kCmdSearch);
        c.refreshWindow();
        d.end(kParamsEndedByApply);
    }

    // Settles what follows the attempt. No change ends the dialog without a search, a refusal or
    // bad input leaves it open for another try, and only an accepted change reaches the converter
    // step.
    void apply(ui::Dialog& d)
    {
        const int result = changeModuleConfig(d);
        if (result == kConfigUnchanged) {
            c.modules.rescanRequired = false;
            d.end(kParamsEndedByApply);
            return;
        }
        if (result != kConfigChanged) {
            c.modules.rescanRequired = false;
            return;
        }
        switch (settings().converterKind) {
        // This converter's own rate is set with other software, so the link and its settings are
        // left as they are and no search is posted.
        case ConverterKind::ComTo485:
            c.desktop.message({text::kComConverter, text::kCaptionNotice, ui::Icon::None, ui::Buttons::Ok});
            d.end(kParamsEndedByApply);
            break;
        case ConverterKind::NetTo485:
            followOnGateway(d);
            break;
        case ConverterKind::Rs232To485:
        case ConverterKind::UsbTo485:
        case ConverterKind::Rs232ToPlm:
            followOnSerial(d);
            break;
        }
    }

    // "更多..." shows a storage module's alarm values and the other modules' work mode; "存储..."
    // (shown for storage modules only) their work mode.
    void more(ui::Dialog& d, int button)
    {
        const bool storage = isStorageModule(module());
        // The alarm dialog only opens on top; this dialog stays open when it closes.
        if (button == res::kParamsMore && storage) {
            runAlarmParamsDialog(c.desktop, module());
            return;
        }
        if (button == res::kParamsStorage && !storage)
            return;
        // Only a result of 1 ends this dialog too, with the code that tells the caller the work
        // mode was changed; otherwise the operator returns to the parameters.
        if (runPortStorageDialog(c) == 1)
            d.end(kParamsEndedByModeChange);
    }

    void handle(ui::Dialog& d, const ui::Event& e)
    {
        switch (e.kind) {
        case ui::EventKind::Init:
            init(d);
            break;
        case ui::EventKind::Command:
            // Controls also send other notifications, such as selection changes of the combo box;
            // only clicks may trigger an action.
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kParamsApply)
                apply(d);
            else if (e.id == res::kParamsLeave)
                d.end(kParamsEndedByLeave);
            else if (e.id == res::kParamsMore || e.id == res::kParamsStorage)
                more(d, e.id);
            break;
        case ui::EventKind::Close:
            d.end(kParamsEndedByLeave);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    }
};

}  // namespace

int runModuleParamsDialog(ModuleDialogContext& context)
{
    // The handler below holds this object by reference, so it has to live until the modal run has
    // returned.
    ModuleParamsDialog dialog{context};
    return context.desktop.runModal(res::moduleParamsTemplate(),
                                    [&dialog](ui::Dialog& d, const ui::Event& e) { dialog.handle(d, e); });
}

}  // namespace rxq
