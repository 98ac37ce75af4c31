#pragma once
// The layout the countdown dialogs share (170, 113): a notice, then "等待时间:" box "秒".
#include <string>

#include "ui/dialog_template.h"

namespace rxq::resources {

inline ui::DialogTemplate countdownTemplate(int dialogId, std::string caption, std::string notice, int secondsId)
{
    ui::DialogTemplate t{dialogId, std::move(caption), 220, 80};
    t.add(-1, ui::ControlKind::Label, std::move(notice), {10, 8, 210, 44});
    t.add(-1, ui::ControlKind::Label, "等待时间:", {60, 56, 104, 66});
    t.add(secondsId, ui::ControlKind::Edit, "", {106, 54, 132, 66}, ui::kReadOnly);
    t.add(-1, ui::ControlKind::Label, "秒", {136, 56, 150, 66});
    return t;
}

}  // namespace rxq::resources
