/*
 * Runs the terminal dialog: the send button turns the typed text into a frame, exchanges it with
 * the bus and shows the answer, or passes a reset frame on to the reset command.
 * sendTerminalCommand() does this for the event handler below it and signals a reset through
 * resetRequested, since only the handler ends the dialog. resetReceive() runs before the exchange
 * and again after the answer has become text; that order matters because the answer is read out of
 * the link state.
 */
#include "modules/terminal_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/link_lost.h"
#include "modules/terminal.h"
#include "platform/clock.h"
#include "resources/menu_ids.h"
#include "resources/terminal_reset_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

constexpr const char* kNoticeCaption = "系统提示";
constexpr int kBoxWidth = 50;
constexpr int kAfterAnswerMs = 50;
// In the answer box while a frame is out: the previous answer is not this one's.
constexpr const char* kWaitingText = "等待应答...";

}  // namespace

std::string terminalTooShortText(int characters)
{
    return "此命令须输入" + std::to_string(characters) + "个字符!";
}

std::string terminalResetUnknownText(char high, char low)
{
    return std::string("模块表中没有地址为") + high + low + "H的模块, 复位命令未发送!";
}

int runTerminalDialog(ModuleDialogContext& c)
{
    bool resetRequested = false;
    LinkState& state = c.link.state;

    auto sendTerminalCommand = [&](ui::Dialog& d) {
        const std::string typed = terminalTypedFrame(d.text(res::kTerminalCommand));
        // Text shorter than three characters has no address digits, so typed[1] and typed[2] are
        // read only past this test; slot -1 then selects kTerminalNoModel.
        const int slot = typed.size() >= 3 ? moduleSlotOfDigits(c.modules, typed[1], typed[2]) : -1;
        const int model = slot >= 0 ? c.modules.slots[size_t(slot)].modelCode : kTerminalNoModel;
        const int n = terminalFrameLength(typed.empty() ? '\0' : typed[0], model);
        // n counts the carriage return, which the user does not type. With n = 6, four characters
        // are refused with a message asking for five, and seven are cut to the first five before
        // the return is added.
        if (static_cast<int>(typed.size()) < n - 1) {
            c.warn(terminalTooShortText(n - 1), kNoticeCaption);
            return;
        }
        std::vector<uint8_t> frame(typed.begin(), typed.begin() + (n - 1));
        frame.push_back(kCarriageReturn);

        // isTerminalReset() requires four characters, so both address digits exist for the message
        // below.
        if (isTerminalReset(typed)) {
            // The module typed restarts, not whichever one happens to be current.
            if (slot < 0) {
                c.warn(terminalResetUnknownText(typed[1], typed[2]), kNoticeCaption);
                return;
            }
            c.modules.currentModule = slot;
            resetRequested = true;
            return;
        }

        resetReceive(c.link);
        d.setText(res::kTerminalAnswer, kWaitingText);
        d.repaint();  // shown now: the exchange holds the window for up to several seconds
        {
            ui::WaitCursor wait(c.desktop);
            // Lives through replyIn(state) as well as the exchange, so the answer is decoded
            // before the guard ends.
            EchoOffsetGuard offset(state, n);
            const int result = exchangeCommand(c.link, n, frame.data(), kTerminalReplyLength);
            // A lost link gets a message box of its own; other negative results show the
            // no-response text with a warning beep.
            if (isLinkLost(result)) {
                d.setText(res::kTerminalAnswer, kNoResponseText);
                c.warn(linkLostText(c.link), kLinkLostCaption);
            } else if (result < 0) {
                c.desktop.beep(ui::BeepKind::Warning);
                d.setText(res::kTerminalAnswer, kNoResponseText);
                resetReceive(c.link);
            } else {
                const bool is6183 = c.modules.modulesReady && isHumidityIoModule(c.modules.current());
                const std::string answer = terminalAnswerText(
                    std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()), replyIn(state), is6183);
                c.desktop.beep(ui::BeepKind::Default);
                d.setText(res::kTerminalAnswer, answer);
            }
        }
        c.link.clock.sleepMs(kAfterAnswerMs);
        resetReceive(c.link);
    };

    return c.desktop.runModal(res::terminalTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            resetRequested = false;
            d.setText(res::kTerminalCommand, std::string(kBoxWidth, ' '));
            d.setText(res::kTerminalAnswer, std::string(kBoxWidth, ' '));
            d.setFocus(res::kTerminalCommand);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kTerminalSend) {
                sendTerminalCommand(d);
                // currentModule was already set while sending, so the posted reset command finds
                // its target once this dialog has ended.
                if (resetRequested) {
                    resetRequested = false;
                    c.post(res::kCmdReset);
                    d.end(kTerminalEndedByReset);
                }
            } else if (e.id == res::kTerminalLeave) {
                d.end(kTerminalEndedByLeave);
            }
            break;
        case ui::EventKind::Close:
            d.end(kTerminalEndedByLeave);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
