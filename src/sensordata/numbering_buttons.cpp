/*
 * Routes the numbering and save buttons to their actions and supplies the hook that numbers
 * sensors during a refresh. Buttons that change or send numbers first check that the selected
 * channel has sensors. The hook carries the outcome of each step back into the display's top line,
 * selection and stop request.
 */
#include "sensordata/numbering_buttons.h"

#include "sensordata/number_download.h"
#include "sensordata/numbering_actions.h"
#include "sensordata/sensor_list_export.h"

namespace rxq {

namespace id = numbering_ids;

bool handleNumberingButton(ui::Dialog& dialog, const NumberingButtons& b, int controlId)
{
    const int channel = b.tables.selectedChannel;
    switch (controlId) {
    case id::kSetNumber:
    case id::kCancelNumber:
        if (numberingChannelReady(b.desktop, b.module, channel)) {
            if (controlId == id::kSetNumber)
                setNumberButton(dialog, b.tables, b.selectedIndex);
            else
                cancelNumberButton(dialog, b.tables, b.selectedIndex);
        }
        // Reported as handled even when the channel was not ready, since the notice has already
        // answered the click.
        return true;
    case id::kDownload:
        if (!numberingChannelReady(b.desktop, b.module, channel))
            return true;
        // The refresh ends before the questions appear, and stays stopped even if the user then
        // cancels.
        if (b.stopRefresh)
            b.stopRefresh();
        if (numbersDownloadButton(b.desktop, b.link, b.module, b.tables))
            dialog.end(id::kDownload);
        return true;
    case id::kSortSettings:
        autoSortSettingsButton(b.desktop, b.module, b.tables);
        return true;
    case id::kSave:
        exportSensorList(b.desktop, b.link, b.module, b.startDirectory);
        return true;
    default:
        return false;
    }
}

std::function<void(SortStepScope&, int unit, std::optional<float> sortValue, int& topLine)>
autoNumberingHook(SensorDataContext& cx)
{
    // Holds cx by reference, so cx must outlive the hook. The module is looked up on each call and
    // follows a change of the current one.
    return [&cx](SortStepScope& scope, int unit, std::optional<float> sortValue, int& topLine) {
        const AutoSortOutcome outcome = autoNumberUnit(scope.dialog, cx.module(), cx.units, unit, sortValue, topLine);
        topLine = outcome.topLine;
        if (outcome.triggered)
            scope.state.selectedIndex = unit;
        if (outcome.stopRefresh && scope.stopAfterPass)
            scope.stopAfterPass();
    };
}

}  // namespace rxq
