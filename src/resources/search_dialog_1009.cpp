/*
 * Lays out the search dialog as a template value without behaviour. Each read-only field sits
 * between two labels on its row, so that caption, number and unit read as one sentence; the start
 * button is the default one.
 */
#include "resources/search_dialog_1009.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate searchDialogTemplate()
{
    ui::DialogTemplate t{kSearchDialog, "搜索模块...", 180, 84};
    t.add(-1, ControlKind::Label, "搜索地址：", {12, 14, 64, 24});
    t.add(kSearchAddress, ControlKind::Edit, "", {66, 12, 100, 24}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "H (HEX)", {104, 14, 168, 24});
    t.add(-1, ControlKind::Label, "已经找到：", {12, 34, 64, 44});
    t.add(kSearchFound, ControlKind::Edit, "", {66, 32, 100, 44}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "个模块。", {104, 34, 168, 44});
    t.add(kSearchStart, ControlKind::DefaultButton, "开始", {22, 58, 82, 74});
    t.add(kSearchStop, ControlKind::Button, "停止", {98, 58, 158, 74});
    return t;
}

}  // namespace rxq::resources
