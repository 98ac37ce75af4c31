#include "resources/search_dialog_1009.h"

#include <string>

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate searchDialogTemplate()
{
    ui::DialogTemplate t;
    t.id = kSearchDialog;
    t.caption = "搜索模块...";
    t.width = 180;
    t.height = 84;
    auto add = [&t](int id, ControlKind kind, std::string text, ui::Rect r, unsigned flags = ui::kNone) {
        t.controls.push_back({id, kind, std::move(text), r, flags});
    };
    add(-1, ControlKind::Label, "搜索地址：", {12, 14, 64, 24});
    add(kSearchAddress, ControlKind::Edit, "", {66, 12, 100, 24}, ui::kReadOnly);
    add(-1, ControlKind::Label, "H (HEX)", {104, 14, 168, 24});
    add(-1, ControlKind::Label, "已经找到：", {12, 34, 64, 44});
    add(kSearchFound, ControlKind::Edit, "", {66, 32, 100, 44}, ui::kReadOnly);
    add(-1, ControlKind::Label, "个模块。", {104, 34, 168, 44});
    add(kSearchStart, ControlKind::DefaultButton, "开始", {22, 58, 82, 74});
    add(kSearchStop, ControlKind::Button, "停止", {98, 58, 158, 74});
    return t;
}

}  // namespace rxq::resources
