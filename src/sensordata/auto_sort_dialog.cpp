/*
 * Connects the automatic numbering dialog to its settings. Opening fills the controls from the
 * settings, the scroll arrows change the threshold at once, and confirming passes the entries
 * through confirmAutoSort. The settings are changed in place, so leaving the dialog does not take
 * back a moved threshold or what an earlier failed confirm had already stored.
 */
#include "sensordata/auto_sort_dialog.h"

#include <cstdio>
#include <string>

#include "resources/auto_sort_dialog_125.h"
#include "sensordata/auto_sort.h"
#include "sensordata/numbering_actions.h"

namespace rxq {

namespace {

using namespace resources;

// One digit gets a leading blank: 5 becomes " 5".
std::string blankPadded(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%2d", value);
    return text;
}

// Only the rising radio is read, since falling is simply its absence. The dialog ends only when
// each check has passed; after a failed one it stays open with the operator's other entries
// untouched.
void confirm(ui::Dialog& dialog, AutoSortSettings& settings, int sensorCount)
{
    const AutoSortEntries entries{dialog.isChecked(kAutoSortRising), dialog.isChecked(kAutoSortEnabled),
                                  dialog.text(kAutoSortStart), dialog.text(kAutoSortEnd)};
    const AutoSortConfirm result = confirmAutoSort(settings, entries, sensorCount);
    if (result.showStart)
        dialog.setText(kAutoSortStart, blankPadded(*result.showStart));
    if (result.check != AutoSortCheck::Confirmed)
        systemNotice(dialog.desktop(), autoSortCheckMessage(result.check));
    // The corrected end is written after the notice, so the operator still sees the refused value
    // while the message is up.
    if (result.showEnd)
        dialog.setText(kAutoSortEnd, blankPadded(*result.showEnd));
    if (result.check == AutoSortCheck::Confirmed)
        dialog.end(kAutoSortConfirm);
}

}  // namespace

// The callback keeps references to the settings, which is sound because runModal returns only once
// the dialog has ended.
int runAutoSortDialog(ui::Desktop& desktop, AutoSortSettings& settings, int sensorCount)
{
    return desktop.runModal(autoSortDialogTemplate(), [&](ui::Dialog& dialog, const ui::Event& event) {
        switch (event.kind) {
        case ui::EventKind::Init:
            dialog.setChecked(settings.sortDirection == 1 ? kAutoSortRising : kAutoSortFalling, true);
            dialog.setChecked(kAutoSortEnabled, settings.autoSortEnabled);
            dialog.setText(kAutoSortThreshold, thresholdText(settings.sortThreshold));
            dialog.setText(kAutoSortStart, blankPadded(settings.sortStart));
            dialog.setText(kAutoSortEnd, blankPadded(settings.sortEnd));
            // The bar only carries its arrows: its thumb stays in the middle so both always act.
            dialog.setScrollRange(kAutoSortScroll, 0, 2);
            // The position must be set after the range, since 1 is the middle of 0 to 2.
            dialog.setScrollPos(kAutoSortScroll, 1);
            return;
        case ui::EventKind::Scroll:
            if (event.id != kAutoSortScroll)
                return;
            if (event.scroll == ui::ScrollCode::LineUp)
                settings.sortThreshold = raiseThreshold(settings.sortThreshold);
            else if (event.scroll == ui::ScrollCode::LineDown)
                settings.sortThreshold = lowerThreshold(settings.sortThreshold);
            // The text is written again also at a limit, where the threshold did not move.
            dialog.setText(kAutoSortThreshold, thresholdText(settings.sortThreshold));
            dialog.setScrollPos(kAutoSortScroll, 1);
            return;
        case ui::EventKind::Close:
            dialog.end(kAutoSortLeave);
            return;
        case ui::EventKind::Command:
            if (event.id == kAutoSortLeave)
                dialog.end(kAutoSortLeave);
            else if (event.id == kAutoSortConfirm)
                confirm(dialog, settings, sensorCount);
            return;
        case ui::EventKind::Timer:
            return;
        }
    });
}

}  // namespace rxq
