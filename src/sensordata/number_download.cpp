/*
 * Sends the edited numbers of one channel to the module, one command frame per sensor. The button
 * handler asks its two questions, then the numbering tables are turned into one code per sensor
 * and the codes are sent in index order. Each sent entry must be accepted before the next goes
 * out, and the first one that fails ends the download with its index in the report. The answer to
 * the second question travels through the tables, so it has to be stored before the codes are
 * built.
 */
#include "sensordata/number_download.h"

#include <algorithm>
#include <array>

#include "link/exchange.h"
#include "platform/clock.h"
#include "modules/module_replies.h"
#include "resources/menu_ids.h"
#include "sensordata/numbering.h"
#include "sensordata/numbering_actions.h"

namespace rxq {

char numberLead(const ModuleRecord& module)
{
    return isMixedModule(module) ? '^' : '/';
}

// Builds the three bytes after the address. Channel 3, index 10 and number 5 give '3', 0x1A and
// 0x15. Channel and index are clamped, so a value out of range is sent as the nearest valid one;
// the code is passed on as given.
CommandFrame numberFrame(char lead, uint8_t address, int channel, int index, uint8_t code)
{
    const std::array<uint8_t, 3> tail{static_cast<uint8_t>('0' + std::clamp(channel, 0, kChannels - 1)),
                                      static_cast<uint8_t>(kNumberOffset + std::clamp(index, 0, kUnitsPerChannel - 1)),
                                      code};
    return buildFrame(lead, address, std::span<const uint8_t>(tail));
}

std::vector<uint8_t> numberCodes(const SensorTables& tables, int count, bool downloadUnchanged)
{
    std::vector<uint8_t> codes;
    for (int i = 0; i < std::clamp(count, 0, kUnitsPerChannel); ++i)
        codes.push_back(numberCode(tables, i, downloadUnchanged));
    return codes;
}

// Works through the codes by position, so codes[i] must belong to sensor i and skipped sensors
// need their kNoChangeCode as a placeholder. An empty list, or one with nothing to send, counts as
// success.
DownloadReport sendNumberCodes(LinkContext& link, const ModuleRecord& module, int channel,
                               std::span<const uint8_t> codes)
{
    DownloadReport report;
    // Lives until the function returns, so the early returns below also restore the offset.
    const EchoOffsetGuard offset(link.state, kNumberFrameLength);
    const char lead = numberLead(module);
    const int count = std::min<int>(static_cast<int>(codes.size()), kUnitsPerChannel);
    for (int i = 0; i < count; ++i) {
        const uint8_t code = codes[static_cast<size_t>(i)];
        if (code == kNoChangeCode)
            continue;
        const CommandFrame frame = numberFrame(lead, module.address, channel, i, code);
        bool accepted = false;
        // Attempt 0 is the first send, so an entry goes out at most four times. Only a refusal is
        // repeated; a failed exchange ends the download at once.
        for (int attempt = 0; attempt <= kRefusedEntryResends && !accepted; ++attempt) {
            resetReceive(link);
            const int replyLength = commandInfo(Command::DownloadNumber).reply.of(link.state.replyOffset);
            const int got = exchangeCommand(link, frame.length, frame.data(), replyLength);
            if (got < 0) {
                report.failure = isLinkLost(got) ? DownloadFailure::LinkLost : DownloadFailure::NoAnswer;
                report.failedIndex = i;
                resetReceive(link);
                return report;
            }
            // The length check comes first: there must be at least one byte beyond the echo before
            // the reply is examined.
            accepted = got > link.state.replyOffset && replyIn(link.state).begins(kAccepted);
            link.clock.sleepMs(kAfterEntryPauseMs);
        }
        if (!accepted) {
            report.failure = DownloadFailure::Refused;
            report.failedIndex = i;
            resetReceive(link);
            return report;
        }
        // Keeps the plain number, so code 0x15 is recorded as 5. Entries accepted before a later
        // failure stay in the report.
        report.accepted.push_back({i, static_cast<uint8_t>(code - kNumberOffset)});
    }
    resetReceive(link);
    return report;
}

DownloadReport downloadNumbers(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module,
                               const SensorTables& tables)
{
    const int count = numberedSensorCount(module, tables.selectedChannel);
    if (count == 0) {
        systemNotice(desktop, kNoSensors);
        DownloadReport report;
        report.failure = DownloadFailure::NoSensors;
        return report;
    }
    const std::vector<uint8_t> codes = numberCodes(tables, count, tables.downloadUnchanged);
    return sendNumberCodes(link, module, tables.selectedChannel, codes);
}

std::string downloadFailedText(const DownloadReport& report)
{
    std::string text(kDownloadFailed);
    if (report.failure == DownloadFailure::Refused)
        text += "\r\n模块拒收序号 " + twoDigits(report.failedIndex) + " 的编码!";
    return text;
}

bool numbersDownloadButton(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module, SensorTables& tables)
{
    desktop.beep(ui::BeepKind::Warning);
    if (desktop.message({std::string(kDownloadQuestion), std::string(kSystemNoticeCaption), ui::Icon::None,
                         ui::Buttons::OkCancel}) != ui::Answer::Ok)
        return false;
    // Yes also sends sensors whose number was set by hand to the value the module already has.
    // Sensors never set are still skipped.
    tables.downloadUnchanged = desktop.message({std::string(kDownloadUnchangedQuestion), std::string(kSystemNoticeCaption),
                                                ui::Icon::Warning, ui::Buttons::YesNo}) == ui::Answer::Yes;
    ui::WaitCursor wait(desktop);
    const int ch = tables.selectedChannel;
    // The range test has to precede the table access, because the selected channel can also stand
    // for ALL.
    if (isMixedModule(module) && ch >= 0 && ch < kChannels && tables.ituChannel[static_cast<size_t>(ch)] == 1) {
        desktop.beep(ui::BeepKind::Default);
        desktop.message({std::string(kDownloadItuChannel), std::string(kSystemNoticeCaption), ui::Icon::None,
                         ui::Buttons::OkCancel});
        return false;
    }
    const DownloadReport report = downloadNumbers(desktop, link, module, tables);
    if (report.result() != 0) {
        systemNotice(desktop, downloadFailedText(report));
        return false;
    }
    desktop.beep(ui::BeepKind::Default);
    desktop.message({std::string(kDownloadDone), std::string(kSystemNoticeCaption), ui::Icon::None, ui::Buttons::OkCancel});
    // The reset is requested only after every entry was accepted. Without a main window the
    // download still counts as done.
    if (ui::MainWindow* main = desktop.mainWindow())
        main->postCommand(resources::kCmdReset);
    return true;
}

}  // namespace rxq
