#pragma once
// The numbering buttons of the data display (set, cancel, the settings dialog) and what an
// automatic numbering step shows, acting on the controls of the data display.
#include <optional>
#include <string_view>

#include "modules/module_table.h"
#include "sensordata/auto_sort.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

// The controls of the data display the numbering works on.
namespace numbering_ids {
inline constexpr int kIdList = 1020;     // ID list
inline constexpr int kValueList = 1021;  // value list (multiple selection)
inline constexpr int kNewNumber = 1072;  // edit "新编号:"
inline constexpr int kIndex = 1073;      // read-only edit "序号:"
}  // namespace numbering_ids

inline constexpr std::string_view kSystemNoticeCaption = "系统提示";
inline constexpr std::string_view kNoSensorsOnChannel = "此通道无传感器!";

// A notice with the caption "系统提示" and an OK button.
void systemNotice(ui::Desktop& desktop, std::string_view text, ui::Icon icon = ui::Icon::None);

// The set, cancel and download buttons and the settings need a channel 0..7 with sensors; false
// after showing "此通道无传感器!" otherwise.
bool numberingChannelReady(ui::Desktop& desktop, const ModuleRecord& module, int channel);

// 1070: the number typed in 1072 for sensor `selectedIndex`; a refused entry shows its notice and
// 1072 shows the current new number again.
void setNumberButton(ui::Dialog& dialog, SensorTables& tables, int selectedIndex);
// 1071: back to the module's number and the plain line.
void cancelNumberButton(ui::Dialog& dialog, SensorTables& tables, int selectedIndex);
// 1310: the settings dialog for the selected channel (nothing while ALL is shown). Returns the
// dialog's result, or nullopt when it was not opened.
std::optional<int> autoSortSettingsButton(ui::Desktop& desktop, const ModuleRecord& module, SensorTables& tables);

// Puts `text` in place of line `index` of the ID list and selects it.
void replaceIdLine(ui::Dialog& dialog, int index, std::string_view text);

// One automatic numbering step inside a value pass: the step itself and what it shows, when the
// step applies to this module and channel (autoSortApplies; otherwise nothing changes). The caller
// moves its top line to outcome.topLine, takes `index` as its selectedIndex when triggered, and
// stops the refresh after the pass when outcome.stopRefresh.
AutoSortOutcome autoNumberUnit(ui::Dialog& dialog, const ModuleRecord& module, SensorTables& tables, int index,
                               std::optional<float> sortValue, int topLine);

}  // namespace rxq
