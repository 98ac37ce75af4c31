/*
 * Builds four input and output dialogs: digital IO, the IO test, an ITU unit's outputs and its
 * settings. Where a control stands for a channel or bit, its id is a first id plus that number, so
 * a byte can be matched to its controls by counting. Hex edits are read-only; the check boxes are
 * the part the user changes.
 */
#include "resources/io_dialogs.h"

#include <string>

namespace rxq::resources {

using ui::ControlKind;

namespace {

// Counts from 0, so the digit shown equals the offset added to the first id.
std::string channelText(int i) { return "通道" + std::to_string(i); }

}  // namespace

ui::DialogTemplate dioDialogTemplate()
{
    ui::DialogTemplate t{kDioDialog, "数字开入开出", 206, 172};
    t.add(-1, ControlKind::GroupBox, "开出(输出)", {7, 7, 99, 132});
    for (int i = 0; i < 8; ++i) {
        const int y = 20 + i * 12;
        // Output 3 gets id 1095 and y = 20 + 36 = 56. The input loop uses the same y values, so
        // output and input of one number stand on one line.
        t.add(kDioFirstOutputBox + i, ControlKind::CheckBox, channelText(i), {16, y, 90, y + 10});
    }
    t.add(kDioOutputHex, ControlKind::Edit, "", {16, 116, 60, 128}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "H", {64, 118, 76, 128});

    t.add(-1, ControlKind::GroupBox, "开入(输入)", {107, 7, 199, 132});
    for (int i = 0; i < 8; ++i) {
        const int y = 20 + i * 12;
        // The lamp starts one unit above its label's line. Only the lamp has an id; the text
        // beside it never needs one.
        t.add(kDioFirstLamp + i, ControlKind::Bitmap, "", {116, y - 1, 127, y + 9});
        t.add(-1, ControlKind::Label, channelText(i), {132, y, 190, y + 10});
    }
    t.add(kDioInputHex, ControlKind::Edit, "", {116, 116, 160, 128}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "H", {164, 118, 176, 128});

    // The group mark on the first of the two modes makes them one choice.
    t.add(kDioNormalMode, ControlKind::RadioButton, "正常模式", {10, 138, 60, 148}, ui::kGroupStart);
    t.add(kDioPatrolMode, ControlKind::RadioButton, "巡检模式", {10, 152, 60, 162});
    t.add(kDioRefresh, ControlKind::DefaultButton, "刷    新", {72, 142, 132, 158});
    t.add(kDioExit, ControlKind::Button, "退   出", {140, 142, 199, 158});
    return t;
}

ui::DialogTemplate ioTestDialogTemplate()
{
    ui::DialogTemplate t{kIoTestDialog, "IO测试", 300, 186};
    t.add(-1, ControlKind::GroupBox, "通道选择:", {7, 4, 293, 28});
    for (int i = 0; i < 8; ++i) {
        const int x = 14 + i * 34;
        // These are the same ids 1024 to 1031 as the channel buttons of dialog 111, so an id names
        // a control only together with its dialog. kPushLike applies to all eight, the group mark
        // just to CH0.
        t.add(kIoTestFirstChannel + i, ControlKind::RadioButton, "CH" + std::to_string(i), {x, 13, x + 30, 25},
              (i == 0 ? ui::kGroupStart : ui::kNone) | ui::kPushLike);
    }
    t.add(-1, ControlKind::Label, "序号(编号)-----ID号(64位)----DI /DO状态", {7, 33, 293, 43});
    t.add(kIoTestList, ControlKind::ListBox, "", {7, 44, 293, 150}, ui::kNotify | ui::kVScroll);
    // As the captions say, ON stands for 0 and OFF for 1, the reverse of the check boxes in the
    // ITU output dialog, where a checked box is a 1 bit.
    t.add(kIoTestOn, ControlKind::RadioButton, "ON  <0>", {12, 162, 60, 172}, ui::kGroupStart);
    t.add(kIoTestOff, ControlKind::RadioButton, "OFF<1>", {66, 162, 114, 172});
    t.add(kIoTestSet, ControlKind::DefaultButton, "设  定", {150, 158, 210, 174});
    t.add(kIoTestExit, ControlKind::Button, "退  出", {226, 158, 286, 174});
    return t;
}

ui::DialogTemplate ituOutputDialogTemplate()
{
    ui::DialogTemplate t{kItuOutputDialog, "ITU输出设定:", 196, 100};
    t.add(-1, ControlKind::Label, "输出值(HEX):", {10, 12, 66, 22});
    t.add(kItuOutputHex, ControlKind::Edit, "", {68, 10, 100, 22}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "H", {104, 12, 114, 22});
    // Bits 7..4 on top and 3..0 below, the highest bit on the left.
    for (int bit = 7; bit >= 0; --bit) {
        // The column counts from the left against the bit number. Bit 6 gives 3 - 2 = 1, so x = 56
        // in the upper row; bit 1 gives 3 - 1 = 2, so x = 102 in the lower row.
        const int column = 3 - bit % 4;
        const int x = 10 + column * 46;
        const int y = bit >= 4 ? 32 : 48;
        // The boxes are added from bit 7 down, but the id follows the bit: bit 6 is 1429. Adding
        // order and id order are therefore opposite.
        t.add(kItuOutputFirstBox + bit, ControlKind::CheckBox, channelText(bit), {x, y, x + 42, y + 10});
    }
    t.add(kItuOutputSet, ControlKind::DefaultButton, "设    定", {30, 72, 90, 88});
    t.add(kItuOutputExit, ControlKind::Button, "退    出", {106, 72, 166, 88});
    return t;
}

ui::DialogTemplate ituSettingsDialogTemplate()
{
    ui::DialogTemplate t{kItuSettingsDialog, "ITU设定:", 176, 124};
    t.add(-1, ControlKind::Label, "当前通道号:", {10, 12, 70, 22});
    t.add(kItuChannel, ControlKind::Edit, "", {74, 10, 110, 22}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "ITU原地址:", {10, 30, 70, 40});
    t.add(kItuOldAddress, ControlKind::Edit, "", {74, 28, 110, 40});
    t.add(-1, ControlKind::Label, "ITU新地址:", {10, 48, 70, 58});
    t.add(kItuNewAddress, ControlKind::Edit, "", {74, 46, 110, 58});
    t.add(-1, ControlKind::Label, "4772偏移量:", {10, 66, 70, 76});
    // The offset cannot be typed; the scroll bar beside it is the control for changing it. The two
    // addresses above are open for typing.
    t.add(kItuOffset, ControlKind::Edit, "", {74, 64, 110, 76}, ui::kReadOnly);
    t.add(kItuOffsetBar, ControlKind::ScrollBar, "", {112, 62, 122, 78});
    t.add(kItuConfirm, ControlKind::DefaultButton, "确认", {20, 96, 80, 112});
    t.add(kItuExit, ControlKind::Button, "退出", {96, 96, 156, 112});
    return t;
}

}  // namespace rxq::resources
