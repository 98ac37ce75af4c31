/*
 * Runs two modal dialogs over a module record: a read-only view of the alarm values, and a switch
 * between storage and search mode. Each is an event handler that fills its texts on Init and
 * closes with a result code. The switch sends its command, waits out a countdown and posts a
 * search. The record's work mode is not written here, so it keeps its old value until the module
 * is read again.
 */
#include "modules/more_params_dialogs.h"

#include "link/exchange.h"
#include "link/link_lost.h"
#include "modules/countdown_dialog.h"
#include "modules/format_text.h"
#include "modules/module_commands.h"
#include "modules/storage_mode.h"
#include "resources/menu_ids.h"
#include "resources/more_params_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

constexpr const char* kNoticeCaption = "系统提示";

void notice(ui::Desktop& desktop, const char* text)
{
    desktop.message({text, kNoticeCaption, ui::Icon::None, ui::Buttons::Ok});
}

}  // namespace

int runAlarmParamsDialog(ui::Desktop& desktop, const ModuleRecord& module)
{
    return desktop.runModal(res::alarmParamsTemplate(), [&module](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            for (const auto& [id, text] : alarmParamsTexts(module))
                d.setText(id, text);
            d.setFocus(res::kAlarmLeave);
            break;
        case ui::EventKind::Command:
            if (e.id == res::kAlarmLeave && e.code == ui::notify::kClicked)
                d.end(0);
            break;
        case ui::EventKind::Close:
            d.end(0);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

int runPortStorageDialog(ModuleDialogContext& c)
{
    const ModuleRecord& module = c.modules.current();

    // Switches to the mode asked for; true when the countdown has run and the search is posted.
    auto switchMode = [&](bool storage) {
        // A work mode that is neither of the two, such as kWorkModeNormal, passes this test for
        // both buttons, so the command is sent whichever is pressed.
        if (module.workMode == (storage ? kWorkModeStorage : kWorkModeSearch)) {
            notice(c.desktop, storage ? kAlreadyStorageText : kAlreadySearchText);
            return false;
        }
        const int result = storage ? setStorageMode(c.link, module.address) : setSearchMode(c.link, module.address);
        if (result == kLinkLost) {
            c.warn(linkLostText(c.link), kLinkLostCaption);
            return false;
        }
        // As with a lost link, false leaves the dialog open, so the operator can try again or
        // leave.
        if (result != 0) {
            c.warn(kModeAnswerWrongText, kNoticeCaption);
            return false;
        }
        // The last argument is true when search mode was asked for; the wait also depends on the
        // sensor total of the last read.
        runCountdownDialog(c.desktop, res::modeChangeWaitTemplate(), res::kModeChangeSeconds,
                           modeChangeWaitSeconds(module.sensorTotal, !storage));
        c.post(res::kCmdSearch);
        return true;
    };

    return c.desktop.runModal(res::portStorageTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            // The mode is shown as a plain decimal number: kWorkModeNormal (0xEE) appears as 238
            // after the leading space.
            d.setText(res::kPortWorkMode, formatText(" %1d", int(module.workMode)));
            d.setFocus(res::kPortLeave);
            break;
        case ui::EventKind::Command:
            // Other notifications can carry the same control ids, so they are dropped before the
            // ids are compared.
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kPortStartStorage || e.id == res::kPortStartSearch) {
                if (switchMode(e.id == res::kPortStartStorage))
                    d.end(1);
            } else if (e.id == res::kPortLeave) {
                d.end(0);
            }
            break;
        case ui::EventKind::Close:
            d.end(0);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
