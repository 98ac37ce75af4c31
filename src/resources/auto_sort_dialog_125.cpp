/*
 * Builds the template of the automatic sorting dialog: direction, threshold, number range, enable
 * box and two buttons. Rectangles are left, top, right, bottom within the 168 by 107 area.
 */
#include "resources/auto_sort_dialog_125.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate autoSortDialogTemplate()
{
    ui::DialogTemplate t{kAutoSortDialog, "自动排序参数设定", 168, 107};
    // Group boxes and labels share the id -1, so they cannot be told apart by id; controls the
    // program addresses need their own.
    t.add(-1, ControlKind::GroupBox, "温度变化方向:", {6, 4, 80, 44});
    t.add(kAutoSortRising, ControlKind::RadioButton, "上升触发", {12, 16, 76, 27}, ui::kGroupStart);
    t.add(kAutoSortFalling, ControlKind::RadioButton, "下降触发", {12, 29, 76, 40});
    t.add(-1, ControlKind::GroupBox, "临界温度值:", {86, 4, 162, 44});
    t.add(kAutoSortThreshold, ControlKind::Edit, "", {92, 19, 146, 32});
    // Starts at x 146, where the edit ends, so the two look like one spin field.
    t.add(kAutoSortScroll, ControlKind::ScrollBar, "", {146, 19, 156, 32});
    t.add(-1, ControlKind::GroupBox, "排序序号范围:", {6, 48, 162, 72});
    t.add(-1, ControlKind::Label, "起始序号:", {12, 59, 50, 69});
    t.add(kAutoSortStart, ControlKind::Edit, "", {50, 57, 78, 69});
    t.add(-1, ControlKind::Label, "终止序号:", {90, 59, 128, 69});
    t.add(kAutoSortEnd, ControlKind::Edit, "", {128, 57, 156, 69});
    t.add(kAutoSortEnabled, ControlKind::CheckBox, "自动排序允许", {8, 76, 90, 88});
    t.add(kAutoSortConfirm, ControlKind::DefaultButton, "确   认", {20, 90, 76, 104});
    t.add(kAutoSortLeave, ControlKind::Button, "退   出", {92, 90, 148, 104});
    return t;
}

}  // namespace rxq::resources
