/*
 * Connects the numbering tables to the dialog's controls. The manual buttons and the automatic
 * step change the tables first and then bring the ID line, the two edits and the selection into
 * line with them. A refused entry leaves the tables as they were and puts the stored number back
 * into the edit.
 */
#include "sensordata/numbering_actions.h"

#include <string>

#include "sensordata/auto_sort_dialog.h"
#include "sensordata/numbering.h"

namespace rxq {

namespace id = numbering_ids;

void systemNotice(ui::Desktop& desktop, std::string_view text, ui::Icon icon)
{
    desktop.message({std::string(text), std::string(kSystemNoticeCaption), icon, ui::Buttons::Ok});
}

bool numberingChannelReady(ui::Desktop& desktop, const ModuleRecord& module, int channel)
{
    if (numberedSensorCount(module, channel) > 0)
        return true;
    systemNotice(desktop, kNoSensorsOnChannel);
    return false;
}

void replaceIdLine(ui::Dialog& dialog, int index, std::string_view text)
{
    // A sensor without a line in the list is ignored, although its number in the tables may
    // already have changed.
    if (index < 0 || index >= dialog.listCount(id::kIdList))
        return;
    dialog.listDelete(id::kIdList, index);
    dialog.listInsert(id::kIdList, index, text);
    // The line was deleted and inserted anew, so it is selected explicitly.
    dialog.listSelect(id::kIdList, index);
}

namespace {

// Keeps table reads in bounds: an index outside the tables reads entry 0.
size_t slot(int index) { return static_cast<size_t>(index < 0 || index >= kUnitsPerChannel ? 0 : index); }

}  // namespace

void setNumberButton(ui::Dialog& dialog, SensorTables& tables, int selectedIndex)
{
    const NumberEntry entry = readNumberEntry(dialog.text(id::kNewNumber));
    if (entry.status != NumberEntryStatus::Accepted) {
        systemNotice(dialog.desktop(),
                     entry.status == NumberEntryStatus::NotANumber ? kNumberNotANumber : kNumberAboveRange);
        dialog.setText(id::kNewNumber, twoDigits(tables.editedNumbers[slot(selectedIndex)]));
        return;
    }
    replaceIdLine(dialog, selectedIndex, setNumber(tables, selectedIndex, entry.number));
    dialog.desktop().beep(ui::BeepKind::Default);
}

void cancelNumberButton(ui::Dialog& dialog, SensorTables& tables, int selectedIndex)
{
    // Must run before the edit is filled, because cancelNumber puts the loaded number back into
    // editedNumbers, which the next line shows.
    replaceIdLine(dialog, selectedIndex, cancelNumber(tables, selectedIndex));
    dialog.setText(id::kNewNumber, twoDigits(tables.editedNumbers[slot(selectedIndex)]));
    dialog.desktop().beep(ui::BeepKind::Question);
}

std::optional<int> autoSortSettingsButton(ui::Desktop& desktop, const ModuleRecord& module, SensorTables& tables)
{
    // Tested first so that ALL stays silent; numberingChannelReady would count 0 sensors for it
    // and show a notice.
    if (tables.selectedChannel == kAllChannels)
        return std::nullopt;
    if (!numberingChannelReady(desktop, module, tables.selectedChannel))
        return std::nullopt;
    return runAutoSortDialog(desktop, tables.autoSort, numberedSensorCount(module, tables.selectedChannel));
}

AutoSortOutcome autoNumberUnit(ui::Dialog& dialog, const ModuleRecord& module, SensorTables& tables, int index,
                               std::optional<float> sortValue, int topLine)
{
    if (!autoSortApplies(module, tables)) {
        AutoSortOutcome unchanged;
        // The caller takes over topLine in every case, so the unchanged value has to be handed
        // back.
        unchanged.topLine = topLine;
        return unchanged;
    }
    const AutoSortOutcome outcome = autoSortStep(tables, index, sortValue, topLine);
    if (!outcome.triggered)
        return outcome;
    dialog.listSetSelected(id::kValueList, index, true);
    // The sensor followed becomes the selected one: both edits show its line.
    dialog.setText(id::kIndex, twoDigits(index));
    dialog.setText(id::kNewNumber, twoDigits(tables.editedNumbers[slot(index)]));
    // A step can trigger without giving a number. The edits and the selection then still follow
    // the sensor, but its line keeps its text. A new line is built from the plain listed text, so
    // suffixes do not pile up.
    if (outcome.number) {
        replaceIdLine(dialog, index, numberedLineText(tables.idListText[slot(index)], *outcome.number));
        dialog.desktop().beep(ui::BeepKind::Default);
    }
    dialog.listSelect(id::kIdList, index);
    return outcome;
}

}  // namespace rxq
