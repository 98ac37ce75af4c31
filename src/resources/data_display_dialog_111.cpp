/*
 * Builds the data display dialog: channel and period choices on top, two lists side by side in the
 * middle, and the numbering, refresh, save and exit controls below. Rows of like controls come
 * from loops, where the index gives both the id and the horizontal place. The lists, edits and
 * channel marks have no content of their own in the template.
 */
#include "resources/data_display_dialog_111.h"

#include <string>

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate dataDisplayDialogTemplate()
{
    ui::DialogTemplate t{kDataDisplayDialog, "数据显示", 306, 206};
    t.add(-1, ControlKind::GroupBox, "通道选择:", {4, 2, 186, 40});
    // Nine buttons, not eight: i = 8 is "ALL", and its id 1024 + 8 = 1032 is kDataChannelAll. The
    // two constants must stay eight apart.
    for (int i = 0; i <= 8; ++i) {
        const int x = 8 + 20 * i;
        t.add(kDataChannel0 + i, ControlKind::RadioButton, i < 8 ? "CH" + std::to_string(i) : std::string("ALL"),
              {x, 12, x + 19, 24}, ui::kPushLike | (i == 0 ? ui::kGroupStart : 0u));
    }
    for (int i = 0; i < 8; ++i) {
        const int x = 12 + 20 * i;
        // Both marks of a channel share one rectangle, so they would cover each other if shown
        // together. Each sits under its button: for i = 3 the button spans 68 to 87 and the mark
        // 72 to 82.
        t.add(kDataChannelMark0 + i, ControlKind::Bitmap, "", {x, 26, x + 10, 36});
        t.add(kDataItuMark0 + i, ControlKind::Bitmap, "", {x, 26, x + 10, 36});
    }
    t.add(-1, ControlKind::GroupBox, "刷新周期:", {190, 2, 302, 40});
    const char* periods[] = {"0.5 s", "1.5 s", "3.0 s"};
    for (int i = 0; i < 3; ++i) {
        const int x = 194 + 36 * i;
        t.add(kDataPeriod0 + i, ControlKind::RadioButton, periods[i], {x, 18, x + 34, 30}, i == 0 ? ui::kGroupStart : 0u);
    }
    t.add(-1, ControlKind::Label, "序号(编号) -- 传感器ID号-- 新编号", {4, 44, 160, 54});
    t.add(kDataIdList, ControlKind::ListBox, "", {4, 55, 160, 160}, ui::kNotify | ui::kVScroll);
    t.add(-1, ControlKind::Label, "数据显示:", {164, 44, 302, 54});
    // Both lists span 55 to 160, so their rows can stand level. Only this one takes a multiple
    // selection.
    t.add(kDataValueList, ControlKind::ListBox, "", {164, 55, 302, 160}, ui::kNotify | ui::kMultiSelect | ui::kVScroll);
    t.add(-1, ControlKind::GroupBox, "ID排序:", {4, 162, 200, 202});
    t.add(kDataSortSettings, ControlKind::Button, "排序参数...", {8, 172, 56, 184});
    t.add(-1, ControlKind::Label, "序号:", {60, 174, 80, 184});
    // The index is read-only, while the number beside it can be typed.
    t.add(kDataIndexEdit, ControlKind::Edit, "", {80, 172, 100, 184}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "新编号:", {104, 174, 132, 184});
    t.add(kDataNumberEdit, ControlKind::Edit, "", {132, 172, 152, 184});
    t.add(kDataNumberSet, ControlKind::Button, "编号设定", {8, 187, 62, 199});
    t.add(kDataNumberCancel, ControlKind::Button, "编号取消", {72, 187, 126, 199});
    t.add(kDataNumberDownload, ControlKind::Button, "编号下载", {136, 187, 190, 199});
    t.add(kDataRefreshStart, ControlKind::DefaultButton, "刷新启动", {206, 166, 252, 180});
    t.add(kDataRefreshStop, ControlKind::Button, "刷新停止", {256, 166, 302, 180});
    t.add(kDataSave, ControlKind::Button, "存盘", {206, 186, 252, 200});
    t.add(kDataExit, ControlKind::Button, "退  出", {256, 186, 302, 200});
    return t;
}

}  // namespace rxq::resources
