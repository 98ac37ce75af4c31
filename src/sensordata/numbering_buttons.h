#pragma once
// The numbering and save buttons of the data display in one place: 1070 set, 1071 cancel, 1074
// download, 1310 automatic numbering settings, 1330 save the sensor list. The data display hands
// each command to handleNumberingButton and keeps the rest of its own work.
#include <functional>
#include <optional>
#include <string>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "sensordata/data_display_dialog.h"
#include "sensordata/list_sinks.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

namespace numbering_ids {
inline constexpr int kSetNumber = 1070;     // "编号设定"
inline constexpr int kCancelNumber = 1071;  // "编号取消"
inline constexpr int kDownload = 1074;      // "编号下载"
inline constexpr int kSortSettings = 1310;  // "排序参数..."
inline constexpr int kSave = 1330;          // "存盘"
}  // namespace numbering_ids

struct NumberingButtons {
    ui::Desktop& desktop;
    LinkContext& link;
    ModuleRecord& module;   // the current module
    SensorTables& tables;
    int selectedIndex = 0;  // the sensor the buttons act on
    std::string startDirectory;
    // Stops the periodic refresh before the download's questions (timer and period radios).
    std::function<void()> stopRefresh;
};

// True when `controlId` was one of the five buttons (handled); a successful download ends the
// dialog with 1074 after posting the reset command to the main window.
bool handleNumberingButton(ui::Dialog& dialog, const NumberingButtons& buttons, int controlId);

// The data display's automatic numbering step of a refresh for the current module of `cx`: what
// it shows, the selected sensor following the last one that crossed, and the stop after the pass
// once the range is used up.
std::function<void(SortStepScope&, int unit, std::optional<float> sortValue, int& topLine)>
autoNumberingHook(SensorDataContext& cx);

}  // namespace rxq
