#include "resources/terminal_reset_dialogs.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate terminalTemplate()
{
    ui::DialogTemplate t{kTerminalDialog, "终端方式", 260, 84};
    t.add(-1, ControlKind::Label, "命令：", {8, 12, 36, 22});
    t.add(kTerminalCommand, ControlKind::Edit, "", {38, 10, 252, 22}, ui::kUpperCase);
    t.add(-1, ControlKind::Label, "应答：", {8, 32, 36, 42});
    t.add(kTerminalAnswer, ControlKind::Edit, "", {38, 30, 252, 42}, ui::kUpperCase);
    t.add(kTerminalSend, ControlKind::DefaultButton, "发  送", {50, 58, 120, 74});
    t.add(kTerminalLeave, ControlKind::Button, "退  出", {140, 58, 210, 74});
    return t;
}

ui::DialogTemplate resetWaitTemplate()
{
    ui::DialogTemplate t{kResetWaitDialog, "复位模块", 220, 80};
    t.add(-1, ControlKind::Label,
          "注意:    复位命令发送后,  根据模块所接传感器数目不同,  应等待5--30秒后, 重新查找模块, 获取最新传感器参数 !",
          {10, 8, 210, 42});
    t.add(-1, ControlKind::Label, "等待时间:", {60, 54, 104, 64});
    t.add(kResetWaitSeconds, ControlKind::Edit, "", {106, 52, 132, 64}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "秒", {136, 54, 150, 64});
    return t;
}

}  // namespace rxq::resources
