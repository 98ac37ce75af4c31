/*
 * Builds the layouts of three dialogs as template values: control ids, captions and rectangles,
 * with no behaviour behind them. Two place their controls by hand and the third hands its texts to
 * countdownTemplate. Controls that carry text only have id -1, while those a dialog procedure must
 * reach have the ids of the header.
 */
#include "resources/more_params_dialogs.h"

#include "resources/countdown_template.h"

namespace rxq::resources {

using ui::ControlKind;

// Repeated controls are placed in loops that add the loop index to the first id of a run. The ids
// of such a run must therefore stay consecutive and in the order of the label tables.
ui::DialogTemplate alarmParamsTemplate()
{
    ui::DialogTemplate t{kAlarmParamsDialog, "更多参数:", 236, 176};
    const unsigned ro = ui::kReadOnly;

    t.add(-1, ControlKind::GroupBox, "温度报警门限:", {7, 7, 113, 78});
    t.add(-1, ControlKind::GroupBox, "湿度报警门限:", {122, 7, 228, 78});
    static constexpr const char* kTempLabels[] = {"高温:", "低温:", "回差:"};
    static constexpr const char* kHumLabels[] = {"高湿:", "低湿:", "回差:"};
    for (int i = 0; i < 3; ++i) {
        // The three rows start at y 22, 40 and 58, and index i picks the ids 1182 + i and 1185 +
        // i.
        const int y = 22 + i * 18;
        t.add(-1, ControlKind::Label, kTempLabels[i], {15, y + 2, 41, y + 12});
        t.add(kAlarmHighTemp + i, ControlKind::Edit, "", {43, y, 83, y + 12}, ro);
        t.add(-1, ControlKind::Label, "℃", {86, y + 2, 106, y + 12});
        t.add(-1, ControlKind::Label, kHumLabels[i], {130, y + 2, 156, y + 12});
        t.add(kAlarmHighHum + i, ControlKind::Edit, "", {158, y, 198, y + 12}, ro);
        t.add(-1, ControlKind::Label, "%RH", {201, y + 2, 224, y + 12});
    }

    t.add(-1, ControlKind::GroupBox, "温度报警允许:", {7, 84, 145, 134});
    static constexpr const char* kTempRanges[] = {"  0-7", "8-15", "16-24", "25-31"};
    for (int k = 0; k < 4; ++k) {
        // Columns start at x 14, 46, 78 and 110, so the last field ends at 138, inside the group
        // box that ends at 145.
        const int x = 14 + k * 32;
        t.add(-1, ControlKind::Label, kTempRanges[k], {x, 98, x + 30, 108});
        t.add(kAlarmFirstTempEnable + k, ControlKind::Edit, "", {x, 112, x + 28, 124}, ro);
    }
    t.add(-1, ControlKind::GroupBox, "湿度报警允许:", {152, 84, 228, 134});
    static constexpr const char* kHumRanges[] = {"CH1: 0-7", "CH2: 0-7"};
    for (int k = 0; k < 2; ++k) {
        const int x = 158 + k * 35;
        t.add(-1, ControlKind::Label, kHumRanges[k], {x, 98, x + 34, 108});
        t.add(kAlarmFirstHumEnable + k, ControlKind::Edit, "", {x, 112, x + 30, 124}, ro);
    }

    t.add(kAlarmLeave, ControlKind::DefaultButton, "退   出", {83, 146, 153, 164});
    return t;
}

// Only the storage button is the default one. The mode field is read-only, so the mode can be
// changed through the two buttons alone.
ui::DialogTemplate portStorageTemplate()
{
    ui::DialogTemplate t{kPortStorageDialog, "更多参数(端口存储):", 200, 120};
    t.add(-1, ControlKind::Label, "当前工作模式:", {12, 14, 76, 24});
    t.add(kPortWorkMode, ControlKind::Edit, "", {78, 12, 110, 24}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "0 -- 上电重新搜索端口", {12, 34, 188, 44});
    t.add(-1, ControlKind::Label, "1 -- 使用已存端口配置", {12, 48, 188, 58});
    t.add(kPortStartSearch, ControlKind::Button, "启动搜索模式", {12, 70, 94, 86});
    t.add(kPortStartStorage, ControlKind::DefaultButton, "启动存储模式", {106, 70, 188, 86});
    t.add(kPortLeave, ControlKind::Button, "退          出", {12, 96, 188, 112});
    return t;
}

// The last argument is a control id, not a duration: it names the field for the remaining seconds.
ui::DialogTemplate modeChangeWaitTemplate()
{
    return countdownTemplate(
        kModeChangeWaitDialog, "设定成功:",
        "操作成功! \r\n 模块会存储配置信息到EEPROM中,然后自动复位.由于存储及重新启动需要些时间,请等待8-30秒!",
        kModeChangeSeconds);
}

}  // namespace rxq::resources
