/*
 * Runs a modal dialog that changes the humidity range and the period in the shared settings as the
 * bars are clicked, and writes the two channel slots only on confirm. Leaving or closing therefore
 * keeps the range and period edits but not the check boxes.
 */
#include "realtime/humidity_dialog.h"

#include "realtime/curve_scroll.h"
#include "resources/curve_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

// The period of the 6183 never goes below 1.5 s.
constexpr int kHumidityModuleMinPeriod = 1;
// The bars only step values: their thumb sits in the middle so both arrows always act.
constexpr int kBarMiddle = 50;

void showValues(ui::Dialog& d, const CurveSettings& s)
{
    d.setText(res::kHumStartEdit, rangeText(s.humStart));
    d.setText(res::kHumEndEdit, rangeText(s.humEnd));
    d.setText(res::kHumPeriodEdit, periodText(s.periodMs()));
}

}  // namespace

int runHumidityDialog(ui::Desktop& desktop, CurveSettings& s)
{
    return desktop.runModal(res::humidityDialogTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            // Each opening starts again at index 1, 1500 ms, with both channels checked, whatever
            // was chosen before.
            s.periodIndex = kHumidityModuleMinPeriod;
            d.setChecked(res::kHumChannel0, true);
            d.setChecked(res::kHumChannel1, true);
            for (int bar : {res::kHumStartBar, res::kHumEndBar, res::kHumPeriodBar}) {
                d.setScrollRange(bar, 0, 2 * kBarMiddle);
                d.setScrollPos(bar, kBarMiddle);
            }
            showValues(d, s);
            d.setFocus(res::kHumConfirm);
            break;
        case ui::EventKind::Scroll:
            // Another id breaks out of the switch, so neither the texts nor a thumb is touched.
            if (e.id == res::kHumStartBar)
                scrollRangeStart(s.humStart, s.humEnd, s.humLowLimit, s.humIncrement, e.scroll);
            else if (e.id == res::kHumEndBar)
                scrollRangeEnd(s.humStart, s.humEnd, s.humHighLimit, s.humIncrement, e.scroll);
            else if (e.id == res::kHumPeriodBar)
                scrollPeriod(s.periodIndex, kHumidityModuleMinPeriod, s.maxPeriodIndex, e.scroll);
            else
                break;
            showValues(d, s);
            // The thumb goes back to 50 of 0 to 100 after each step, leaving room for the next
            // click either way.
            d.setScrollPos(e.id, kBarMiddle);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kHumConfirm) {
                // For this module a slot holds the channel number, so slot 0 is 0 or off and slot
                // 1 is 1 or off. Slots 2 and 3 are not written here.
                s.curveSensor[0] = d.isChecked(res::kHumChannel0) ? 0 : kSlotOff;
                s.curveSensor[1] = d.isChecked(res::kHumChannel1) ? 1 : kSlotOff;
                s.curvesReset = 0;
                d.end(res::kHumConfirm);
            } else if (e.id == res::kHumLeave) {
                d.end(res::kHumLeave);
            }
            break;
        case ui::EventKind::Close:
            d.end(res::kHumLeave);
            break;
        case ui::EventKind::Timer:
            break;
        }
    });
}

}  // namespace rxq
