/*
 * Runs the communication settings dialog and opens or closes the link from it. Events arrive in
 * CommDialog::handle, which writes the choices straight into the shared LinkContext, so leaving by
 * exit does not undo them. The converter is taken over as soon as it is selected, while the port
 * and baud buttons are read only when an action needs them. fill goes the other way, from settings
 * to controls, so anything still unread must be taken before it runs. Opening follows either the
 * serial or the gateway path, and success on both posts a search and ends the dialog.
 */
#include "connection/comm_dialog.h"

#include <cstdio>
#include <string>

#include "connection/comm_gateway_actions.h"
#include "connection/long_waits.h"
#include "connection/open_error_text.h"
#include "connection/port_map_dialog.h"
#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/port_map.h"
#include "link/serial_port.h"
#include "link/timing_preference.h"
#include "resources/texts.h"
#include "platform/com_port_names.h"
#include "platform/tcp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"

namespace rxq {

namespace res = resources;

// Blanks before the digits are skipped and anything after them is ignored: " 80a" gives 80, "a80"
// gives 0.
uint16_t parsePortEntry(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    unsigned long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        // Tested after each digit, so the value never passes 655359 and a long run of digits
        // cannot overflow it.
        if (value > 65535)
            return 0;
    }
    return any ? static_cast<uint16_t>(value) : 0;
}

std::string clipHostEntry(std::string_view text)
{
    if (text.size() <= static_cast<size_t>(kHostEntryMax))
        return std::string(text);
    // The text is longer than 48 bytes here, so text[n] exists. If a three-byte character fills
    // bytes 47 to 49, byte 48 is a continuation byte, n steps back to 47 and the whole character
    // is dropped.
    size_t n = kHostEntryMax;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;  // back to the first byte of a UTF-8 sequence
    return std::string(text.substr(0, n));
}

std::string gatewayReportHead(std::string_view hostEntry, std::string_view gatewayHostText)
{
    std::string s = "Domain Name/IP = ";
    s += hostEntry;
    s += " < ";
    s += gatewayHostText;
    s += " >  \r\n";
    return s;
}

std::string forgetModulesQuestion(int count)
{
    char text[160];
    // snprintf limits the result to 159 bytes and the terminator; a longer pattern would be cut.
    std::snprintf(text, sizeof text, resources::shownPattern(kForgetModulesQuestion), count);
    return text;
}

std::string gatewayBaudText(int gatewayBaudIndex)
{
    // A negative index gives "OUT!" too, and must be caught before the cast to size_t.
    if (gatewayBaudIndex < 0 || gatewayBaudIndex >= static_cast<int>(kBaudRates.size()))
        return "OUT!";
    return std::to_string(kBaudRates[static_cast<size_t>(gatewayBaudIndex)]);
}

namespace {

// The controls that are usable only while the link is closed and the converter is the network one;
// the gateway search button is among them.
constexpr int kGatewayControls[] = {res::kCommGatewayGroup, res::kCommHostLabel, res::kCommPortLabel,
                                    res::kCommBaudLabel,    res::kCommHost,      res::kCommTcpPort,
                                    res::kCommGatewayBaud,  res::kCommSearchGateways};

// Holds references only, so the gateway context and the link must outlive it. There is no separate
// apply step: settings() and state() are the caller's own objects.
struct CommDialog {
    GatewayDialogContext& gateway;
    LinkContext& link;
    int modulesOnMap = 0;

    LinkSettings& settings() { return link.settings; }
    LinkState& state() { return link.state; }
    ui::Desktop& desktop() { return gateway.desktop; }

    void refreshWindow()
    {
        // Each hook is optional and is called only when set.
        if (link.hooks.updateTitle)
            link.hooks.updateTitle();
        if (link.hooks.updateMenus)
            link.hooks.updateMenus();
    }

    void warn(const std::string& text, const char* caption)
    {
        desktop().message({text, caption, ui::Icon::Warning, ui::Buttons::Ok});
    }

    void enablePorts(ui::Dialog& d, bool on)
    {
        d.enable(res::kCommPortGroup, on);
        for (int i = 0; i < res::kCommPortCount; ++i)
            d.enable(res::kCommFirstPort + i, on);
        d.enable(res::kCommMapPort, on);
        d.enable(res::kCommKernelRs485, on);
    }

    // An open link turns both sets off. With it closed exactly one is on: the gateway controls for
    // NetTo485, the serial ports for the other kinds.
    void enableControls(ui::Dialog& d)
    {
        const bool open = state().linkOpen;
        const bool net = settings().converterKind == ConverterKind::NetTo485;
        for (int id : kGatewayControls)
            d.enable(id, !open && net);
        enablePorts(d, !open && !net);
    }

    // Each COM button names the device it opens (the environment, the port map, else the usual
    // device of the converter kind): shortly beside it, whole in its tooltip.
    void showPortDevices(ui::Dialog& d)
    {
        for (int i = 0; i < res::kCommPortCount; ++i) {
            // Buttons count from 0 and COM ports from 1, so button 0 shows the device of COM1. The
            // path depends on the converter kind, so the labels are renewed when that changes.
            const std::string path = serialDevicePath(link, i + 1);
            d.setToolTip(res::kCommFirstPort + i, path);
            d.setText(res::kCommFirstPortDevice + i, portLabel(path));
            d.setToolTip(res::kCommFirstPortDevice + i, path);
        }
    }

    // "端口映射...": the chosen COM button's device, from the devices present.
    void mapPort(ui::Dialog& d)
    {
        // The checked button has to reach settings first, since the port map dialog is given
        // settings().comPort and would otherwise work on the port chosen before.
        readRadios(d);
        if (runPortMapDialog(desktop(), link, settings().comPort))
            showPortDevices(d);
    }

    // Called at the start, after a close and after a gateway search, so it has to work on controls
    // that are already filled.
    void fill(ui::Dialog& d)
    {
        enableControls(d);
        showPortDevices(d);
        // With the link open the choices are only disabled and the boxes are not filled in, which
        // is why open() must not read them in that state.
        if (state().linkOpen) {
            for (int i = 0; i < res::kCommPortCount; ++i)
                d.enable(res::kCommFirstPort + i, false);
            for (int i = 0; i < res::kCommBaudCount; ++i)
                d.enable(res::kCommFirstBaud + i, false);
            d.enable(res::kCommConverter, false);
            return;
        }
        d.setText(res::kCommHost, state().gatewayHostText);
        d.setText(res::kCommTcpPort, std::to_string(settings().gatewayPort));
        d.setText(res::kCommGatewayBaud, gatewayBaudText(settings().gatewayBaudIndex));
        for (int i = 0; i < res::kCommBaudCount; ++i) {
            d.enable(res::kCommFirstBaud + i, true);
            d.setChecked(res::kCommFirstBaud + i, i == settings().baudIndex);
        }
        for (int i = 0; i < res::kCommPortCount; ++i)
            d.setChecked(res::kCommFirstPort + i, i + 1 == settings().comPort);
        d.enable(res::kCommConverter, true);
        // Emptied first, or each further fill would add the converter names a second time.
        d.comboClear(res::kCommConverter);
        for (std::string_view name : res::kConverterNames)
            d.comboAdd(res::kCommConverter, name);
        // The enum value serves as the list position, here and in handle, so the names must stay
        // in the order of ConverterKind.
        d.comboSelect(res::kCommConverter, static_cast<int>(settings().converterKind));
    }

    // The first checked button of a group, or -1.
    static int firstChecked(ui::Dialog& d, int firstId, int count)
    {
        for (int i = 0; i < count; ++i)
            if (d.isChecked(firstId + i))
                return i;
        return -1;
    }

    void readBaud(ui::Dialog& d)
    {
        // With no button checked, as when the dialog starts on an open link, the setting keeps its
        // value.
        if (int i = firstChecked(d, res::kCommFirstBaud, res::kCommBaudCount); i >= 0)
            settings().baudIndex = i;
    }

    void readRadios(ui::Dialog& d)
    {
        if (int i = firstChecked(d, res::kCommFirstPort, res::kCommPortCount); i >= 0)
            settings().comPort = i + 1;
        readBaud(d);
    }

    void postSearch()
    {
        if (ui::MainWindow* w = desktop().mainWindow())
            w->postCommand(res::kCmdSearch);
    }

    void finishOpen(ui::Dialog& d)
    {
        refreshWindow();
        d.end(kCommEndedByOpen);
    }

    // Whether the operator lets "打开" go on when it would make the map forget its modules.
    bool mayForgetModules()
    {
        if (modulesOnMap <= 0)
            return true;
        // Any answer other than Yes counts as a refusal.
        const ui::Answer a = desktop().message(
            {forgetModulesQuestion(modulesOnMap), kCommNoticeCaption, ui::Icon::Question, ui::Buttons::YesNo});
        return a == ui::Answer::Yes;
    }

    // Ends the dialog on success or when the link is already open. A refusal, a failed open or a
    // differing gateway baud rate returns with the dialog still up, so the operator can correct
    // the settings and try again.
    void open(ui::Dialog& d)
    {
        // Asked before anything is read or opened, so a refusal leaves settings and link as they
        // were.
        if (!mayForgetModules())
            return;
        readRadios(d);
        // An open link is kept as it is: the dialog ends as after an open, but no search is
        // posted.
        if (state().linkOpen) {  // the open-link look shows empty boxes: nothing there to take
            finishOpen(d);
            return;
        }
        // Stored before the paths part, so both entries are kept for a serial link too, and remain
        // after a failed open.
        state().hostEntry = clipHostEntry(d.text(res::kCommHost));
        state().portEntry = parsePortEntry(d.text(res::kCommTcpPort));
        if (settings().converterKind != ConverterKind::NetTo485) {
            // Success is 1 here but 0 for the gateway open below; the two tests are not
            // interchangeable.
            if (openSerialLink(link) != 1) {
                std::string text = kSerialOpenFailedText;
                if (const std::string why = openErrorText(state()); !why.empty())
                    text += "\r\n" + why;
                warn(text, kCommErrorCaption);
                return;
            }
            // The echo test runs on the freshly opened port, before the search is posted.
            echoTest(link);
            postSearch();
            finishOpen(d);
            return;
        }
        // A differing rate is dealt with before any connection: the operator gets the offer, and
        // this press of the button goes no further.
        if (gatewayBaudDiffers(settings())) {
            offerGatewayBaudChange(gateway);
            return;
        }
        ui::WaitCursor wait(desktop());
        const int result = openGatewayLinkShowingWait(desktop(), link);
        // Built after the attempt, so it shows the host text as the attempt left it, on success
        // and failure alike.
        std::string report = gatewayReportHead(state().hostEntry, state().gatewayHostText);
        if (result != 0) {
            std::string text = report + kGatewayConnectFailedText;
            // The timeout text, with the limit in force, is added only when a TCP object exists
            // and reports that its last connect timed out.
            if (link.tcp && link.tcp->lastConnectTimedOut())
                text += connectTimedOutText(link.tcp->connectWait().boundMs);
            warn(text, kCommErrorCaption);
            return;
        }
        warn(report + kGatewayConnectedText, kCommNoticeCaption);
        postSearch();
        finishOpen(d);
    }

    void close(ui::Dialog& d)
    {
        readRadios(d);
        if (state().linkOpen) {
            // The converter kind decides which close is used, so it must not change while the link
            // is open; fill disables the list for that time.
            if (settings().converterKind == ConverterKind::NetTo485)
                closeGatewayLink(link);
            else
                closeSerialLink(link);
            // Fills in the boxes left empty while the link was open and enables the choices again.
            fill(d);
        }
        refreshWindow();
    }

    // Clicks and list changes both come as Command events, so the converter is sorted out first
    // and everything after it reacts to clicks only.
    void handle(ui::Dialog& d, const ui::Event& e)
    {
        switch (e.kind) {
        case ui::EventKind::Init:
            fill(d);
            d.setChecked(res::kCommEndRule, state().replyEndRule);
            d.setChecked(res::kCommKernelRs485, state().kernelRs485);
            break;
        case ui::EventKind::Command:
            if (e.id == res::kCommConverter) {
                const int kind = d.comboSelection(res::kCommConverter);
                // The range test guards the cast: a selection of -1 or one past the names changes
                // nothing.
                if (e.code == ui::notify::kSelChange && kind >= 0 && kind < static_cast<int>(res::kConverterNames.size())) {
                    settings().converterKind = static_cast<ConverterKind>(kind);
                    enableControls(d);
                    showPortDevices(d);
                }
                break;
            }
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kCommEndRule) {
                // Saved at once, whether or not a link is opened afterwards; the kernel RS-485 box
                // below works the same way.
                state().replyEndRule = d.isChecked(res::kCommEndRule);
                saveTimingPreference(state());
            } else if (e.id == res::kCommKernelRs485) {
                state().kernelRs485 = d.isChecked(res::kCommKernelRs485);
                savePortMap(state());
            } else if (e.id == res::kCommMapPort) {
                mapPort(d);
            } else if (e.id == res::kCommOpen) {
                open(d);
            } else if (e.id == res::kCommClose) {
                close(d);
            } else if (e.id == res::kCommSearchGateways) {
                // Takes over the checked rate first, because fill sets the baud buttons from
                // settings again and would lose a choice not yet read.
                readBaud(d);
                searchGatewayParameters(gateway);
                fill(d);
            } else if (e.id == res::kCommExit) {
                refreshWindow();
                d.end(kCommEndedByExit);
            }
            break;
        case ui::EventKind::Close:
            // The close box ends the dialog just as the exit button does, with the same result
            // code.
            refreshWindow();
            d.end(kCommEndedByExit);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    }
};

}  // namespace

int runCommDialog(GatewayDialogContext& gateway, LinkContext& link, int modulesOnMap)
{
    // The handler captures this local by reference, which holds because runModal returns only when
    // the dialog has ended.
    CommDialog dialog{gateway, link, modulesOnMap};
    return gateway.desktop.runModal(res::commDialogTemplate(),
                                    [&dialog](ui::Dialog& d, const ui::Event& e) { dialog.handle(d, e); });
}

}  // namespace rxq
