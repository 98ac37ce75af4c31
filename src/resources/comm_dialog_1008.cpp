/*
 * Builds the link settings dialog: ports on the left, baud rates and gateway settings on the
 * right, the main buttons along the bottom. Loops add the row number to a first id, so an id also
 * tells its port or rate. The order of the add calls matters, since the radio button groups depend
 * on it.
 */
#include "resources/comm_dialog_1008.h"

#include <string>

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate commDialogTemplate()
{
    ui::DialogTemplate t{kCommDialog, "通讯设置", 262, 240};
    // One COM button a row, with the device it opens beside it.
    t.add(kCommPortGroup, ControlKind::GroupBox, "串行端口", {7, 7, 127, 121});
    for (int i = 0; i < kCommPortCount; ++i) {
        // Rows are 12 apart and 11 high: COM8 (i = 7) runs from 103 to 114, inside the group box
        // that ends at 121.
        const int y = 19 + i * 12;
        t.add(kCommFirstPort + i, ControlKind::RadioButton, "COM" + std::to_string(i + 1), {13, y, 45, y + 11},
            i == 0 ? ui::kGroupStart : ui::kNone);
    }
    // After the buttons: a label between them would end their group.
    for (int i = 0; i < kCommPortCount; ++i) {
        const int y = 19 + i * 12;
        t.add(kCommFirstPortDevice + i, ControlKind::Label, "", {47, y + 1, 124, y + 10});
    }
    t.add(kCommBaudGroup, ControlKind::GroupBox, "波特率", {135, 7, 255, 78});
    for (int i = 0; i < kCommBaudCount; ++i) {
        // The texts follow the ids upward from 1263; a kCommBaudCount above five would read past
        // this array.
        static constexpr const char* kTexts[] = {"2400", "4800", "9600", "19200", "38400"};
        // Three rows fill before the next column starts: 38400 (i = 4) lands in column 1, row 1,
        // at x = 199, y = 34.
        const int x = 143 + (i / 3) * 56;
        const int y = 20 + (i % 3) * 14;
        t.add(kCommFirstBaud + i, ControlKind::RadioButton, kTexts[i], {x, y, x + 50, y + 11},
            i == 0 ? ui::kGroupStart : ui::kNone);
    }
    t.add(kCommMapPort, ControlKind::Button, "端口映射...", {7, 124, 127, 138});
    t.add(-1, ControlKind::GroupBox, "转换器选择", {7, 141, 127, 173});
    // The rectangle runs to 227, well past the group box's 173, leaving room for the opened list.
    t.add(kCommConverter, ControlKind::DropDownList, "", {14, 154, 120, 227});
    t.add(kCommEndRule, ControlKind::CheckBox, "应答完整即结束等待", {135, 170, 258, 182});
    t.add(kCommKernelRs485, ControlKind::CheckBox, "驱动切换 RS-485 收发", {135, 184, 258, 196});

    t.add(kCommGatewayGroup, ControlKind::GroupBox, "RXQ734X网络设置:", {135, 84, 255, 166});
    t.add(kCommHostLabel, ControlKind::Label, "IP/DN:", {141, 99, 168, 109});
    t.add(kCommHost, ControlKind::Edit, "", {170, 97, 249, 109});
    t.add(kCommPortLabel, ControlKind::Label, "PORT:", {141, 115, 168, 125});
    t.add(kCommTcpPort, ControlKind::Edit, "", {170, 113, 249, 125});
    t.add(kCommBaudLabel, ControlKind::Label, "baud:", {141, 131, 168, 141});
    t.add(kCommGatewayBaud, ControlKind::Edit, "", {170, 129, 249, 141}, ui::kReadOnly);
    t.add(kCommSearchGateways, ControlKind::Button, "搜索 IP 参数...", {170, 146, 249, 160});

    t.add(kCommOpen, ControlKind::DefaultButton, " 打    开", {7, 218, 77, 234});
    t.add(kCommClose, ControlKind::Button, "关    闭", {96, 218, 166, 234});
    t.add(kCommExit, ControlKind::Button, "退     出", {185, 218, 255, 234});
    return t;
}

}  // namespace rxq::resources
