/*
 * Runs a modal dialog that counts seconds down on a timer. The count is a local variable that the
 * event handler changes by reference, which works because runModal does not return before the
 * dialog has ended.
 */
#include "modules/countdown_dialog.h"

#include "modules/format_text.h"

namespace rxq {

std::string countdownText(int seconds) { return formatText("%02d", seconds); }

int runCountdownDialog(ui::Desktop& desktop, const ui::DialogTemplate& dialog, int secondsControl, int seconds)
{
    int left = seconds;
    return desktop.runModal(dialog, [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            d.setText(secondsControl, countdownText(left));
            desktop.beep(ui::BeepKind::Default);
            d.setTimer(kCountdownTimer, kCountdownPeriodMs);
            break;
        case ui::EventKind::Timer:
            if (e.id != kCountdownTimer)
                break;
            // From 3 the ticks show 02 and 01, and the third ends the dialog without showing 00. A
            // start of 0 or less ends at the first tick.
            if (--left > 0) {
                desktop.beep(ui::BeepKind::Default);
                d.setText(secondsControl, countdownText(left));
            } else {
                d.killTimer(kCountdownTimer);
                d.end(1);
            }
            break;
        case ui::EventKind::Close:
            d.killTimer(kCountdownTimer);
            d.end(1);
            break;
        case ui::EventKind::Command:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
