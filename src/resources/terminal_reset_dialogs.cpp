/*
 * Builds the templates of the terminal and of the wait after a reset, layout only. The terminal is
 * placed by hand, while the wait comes from countdownTemplate, which gets the id of the field for
 * the seconds.
 */
#include "resources/terminal_reset_dialogs.h"

#include "resources/countdown_template.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate terminalTemplate()
{
    ui::DialogTemplate t{kTerminalDialog, "终端方式", 260, 84};
    t.add(-1, ControlKind::Label, "命令：", {8, 12, 36, 22});
    t.add(kTerminalCommand, ControlKind::Edit, "", {38, 10, 252, 22}, ui::kUpperCase);
    t.add(-1, ControlKind::Label, "应答：", {8, 32, 36, 42});
    // Both edits turn letters into upper case, and neither is read-only, so the answer can be
    // edited too.
    t.add(kTerminalAnswer, ControlKind::Edit, "", {38, 30, 252, 42}, ui::kUpperCase);
    t.add(kTerminalSend, ControlKind::DefaultButton, "发  送", {50, 58, 120, 74});
    t.add(kTerminalLeave, ControlKind::Button, "退  出", {140, 58, 210, 74});
    return t;
}

ui::DialogTemplate resetWaitTemplate()
{
    return countdownTemplate(
        kResetWaitDialog, "复位模块",
        "注意:    复位命令发送后,  根据模块所接传感器数目不同,  应等待5--30秒后, 重新查找模块, 获取最新传感器参数 !",
        kResetWaitSeconds);
}

}  // namespace rxq::resources
