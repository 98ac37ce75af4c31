/*
 * Builds the two dialogs that set up the curves, one for channel, sensor slots and both
 * quantities, the other for humidity alone. Both lay out their adjustable numbers through one row
 * helper, which keeps edit, scroll bar and unit aligned. The templates carry no ranges or start
 * values; they fix only ids, texts and places.
 */
#include "resources/curve_dialogs.h"

namespace rxq::resources {

using ui::ControlKind;

namespace {

// A label, a read-only edit with its scroll bar beside it, and the unit after them.
void valueRow(ui::DialogTemplate& t, const char* label, int edit, int bar, const char* unit, int x, int y)
{
    // A row takes 110 units from x. With x = 136 the edit spans 174 to 210, the bar 211 to 220 and
    // the unit 223 to 246, which stays inside a group box ending at 256.
    t.add(-1, ControlKind::Label, label, {x, y + 2, x + 36, y + 12});
    t.add(edit, ControlKind::Edit, "", {x + 38, y, x + 74, y + 13}, ui::kReadOnly);
    // The bar's id is passed separately because it has no fixed distance from the edit's id: 1060
    // goes with 1058, but 1132 with 1134.
    t.add(bar, ControlKind::ScrollBar, "", {x + 75, y - 1, x + 84, y + 14});
    t.add(-1, ControlKind::Label, unit, {x + 87, y + 2, x + 110, y + 12});
}

}  // namespace

ui::DialogTemplate curveDialogTemplate()
{
    ui::DialogTemplate t{kCurveDialog, "曲线参数设定", 262, 206};
    t.add(-1, ControlKind::Label, "通道号:", {10, 12, 44, 22});
    t.add(kCurveChannel, ControlKind::DropDownList, "", {46, 10, 100, 90});
    t.add(-1, ControlKind::GroupBox, "传感器序号:", {6, 30, 124, 118});
    for (int k = 0; k < 4; ++k) {
        const char* labels[] = {"曲线1:", "曲线2:", "曲线3:", "曲线4:"};
        t.add(-1, ControlKind::Label, labels[k], {14, 46 + 18 * k, 44, 56 + 18 * k});
        // Slot k takes id 1054 + k: for k = 2 that is 1056, with its top at 80. The height of 76
        // covers the opened list, so the rectangles of neighbouring slots overlap.
        t.add(kCurveSlot1 + k, ControlKind::DropDownList, "", {46, 44 + 18 * k, 100, 120 + 18 * k});
    }
    t.add(kCurveShowTemp, ControlKind::RadioButton, "显示温度曲线", {134, 10, 220, 22}, ui::kGroupStart);
    t.add(kCurveShowHum, ControlKind::RadioButton, "显示湿度曲线", {134, 24, 220, 36});
    t.add(-1, ControlKind::GroupBox, "温度参数:", {130, 40, 256, 86});
    valueRow(t, "起点:", kCurveTempStartEdit, kCurveTempStartBar, "℃", 136, 52);
    valueRow(t, "终点:", kCurveTempEndEdit, kCurveTempEndBar, "℃", 136, 68);
    t.add(-1, ControlKind::GroupBox, "湿度参数:", {130, 90, 256, 136});
    valueRow(t, "起点:", kCurveHumStartEdit, kCurveHumStartBar, "%RH", 136, 102);
    valueRow(t, "终点:", kCurveHumEndEdit, kCurveHumEndBar, "%RH", 136, 118);
    valueRow(t, "采样步距:", kCurvePeriodEdit, kCurvePeriodBar, "S", 136, 150);
    t.add(kCurveConfirm, ControlKind::DefaultButton, "确认", {50, 180, 110, 196});
    t.add(kCurveLeave, ControlKind::Button, "退出", {150, 180, 210, 196});
    return t;
}

ui::DialogTemplate humidityDialogTemplate()
{
    ui::DialogTemplate t{kHumidityDialog, "湿度显示设定", 200, 150};
    t.add(-1, ControlKind::GroupBox, "曲线设定", {8, 6, 192, 34});
    // Check boxes, not radio buttons, so both channels can be chosen together.
    t.add(kHumChannel0, ControlKind::CheckBox, "通道0", {20, 18, 80, 30});
    t.add(kHumChannel1, ControlKind::CheckBox, "通道1", {110, 18, 170, 30});
    valueRow(t, "湿度起点:", kHumStartEdit, kHumStartBar, "%RH", 20, 46);
    valueRow(t, "湿度终点:", kHumEndEdit, kHumEndBar, "%RH", 20, 66);
    valueRow(t, "采样步距:", kHumPeriodEdit, kHumPeriodBar, "S", 20, 86);
    t.add(kHumConfirm, ControlKind::DefaultButton, "确  认", {30, 120, 90, 136});
    t.add(kHumLeave, ControlKind::Button, "退   出", {110, 120, 170, 136});
    return t;
}

}  // namespace rxq::resources
