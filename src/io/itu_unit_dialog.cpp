/*
 * Picks the dialog for the selected unit by its kind and version, runs it, and after the output
 * dialog has the values read again.
 */
#include "io/itu_unit_dialog.h"

#include "app/app.h"
#include "io/itu_output_dialog.h"
#include "io/itu_settings_dialog.h"
#include "platform/clock.h"

namespace rxq {

ItuDialog openItuUnitDialog(App& app, const std::function<void()>& readValues)
{
    const auto place = selectedItuPlace(app.units);
    if (!place)
        return ItuDialog::None;
    // Versions are held only for the first kItuRecordedUnits of a channel and for module slots in
    // range, so this test guards the lookup; other units go on with version 0.
    const bool recorded = place->index < kItuRecordedUnits && app.modules.currentModule >= 0 &&
                          app.modules.currentModule < kMaxModules;
    const uint8_t version =
        recorded ? app.units.ituVersion[static_cast<size_t>(app.modules.currentModule)][static_cast<size_t>(place->channel)]
                                       [static_cast<size_t>(place->index)]
                 : 0;
    const ItuDialog which = ituDialogFor(app.units.selectedItuKind, version);
    if (which == ItuDialog::Settings) {
        runItuSettingsDialog(app);
    } else if (which == ItuDialog::Output) {
        runItuOutputDialog(app);
        ui::WaitCursor wait(app.desktop);
        if (readValues)
            readValues();
        app.platform.clock.sleepMs(kItuRereadPauseMs);
        if (readValues)
            readValues();
    }
    return which;
}

}  // namespace rxq
