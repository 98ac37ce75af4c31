/*
 * Builds the module parameters dialog: identity and link settings on top, a table of the eight
 * channels with sums in the middle, the fault state below and the buttons at the bottom. Channel
 * controls are made in loops, so channel i has the first id of its row plus i. Most fields are
 * read-only displays; the address and the baud rate are the ones left open to input.
 */
#include "resources/module_params_1011.h"

#include <string>

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate moduleParamsTemplate()
{
    ui::DialogTemplate t{kModuleParamsDialog, "模块参数", 330, 226};
    const unsigned ro = ui::kReadOnly;

    t.add(-1, ControlKind::Label, "名称:", {8, 10, 36, 20});
    t.add(kParamsName, ControlKind::Edit, "", {38, 8, 96, 20}, ro);
    // The one edit that gets its text from the template; the others start empty.
    t.add(kParamsSeries, ControlKind::Edit, "RXQ系列", {100, 8, 150, 20}, ro);
    t.add(-1, ControlKind::Label, "类型:", {160, 10, 186, 20});
    t.add(kParamsType, ControlKind::Edit, "", {188, 8, 214, 20}, ro);
    t.add(-1, ControlKind::Label, "H", {216, 10, 224, 20});
    t.add(-1, ControlKind::Label, "格式:", {236, 10, 262, 20});
    t.add(kParamsFormat, ControlKind::Edit, "", {264, 8, 290, 20}, ro);
    t.add(-1, ControlKind::Label, "H", {292, 10, 300, 20});

    t.add(-1, ControlKind::Label, "版本:", {8, 28, 36, 38});
    t.add(kParamsFirmware, ControlKind::Edit, "", {38, 26, 96, 38}, ro);
    t.add(-1, ControlKind::Label, "工作模式:", {160, 28, 204, 38});
    t.add(kParamsWorkMode, ControlKind::Edit, "", {206, 26, 290, 38}, ro);

    t.add(-1, ControlKind::Label, "地址:", {8, 46, 36, 56});
    // Hexadecimal, as the "H" after it says, hence the upper case style for typed letters.
    t.add(kParamsAddress, ControlKind::Edit, "", {38, 44, 64, 56}, ui::kUpperCase);
    t.add(-1, ControlKind::Label, "H", {66, 46, 74, 56});
    t.add(-1, ControlKind::Label, "波特率:", {160, 46, 196, 56});
    // The bottom edge at 110 leaves room for the opened list and crosses the channel rows below.
    t.add(kParamsBaud, ControlKind::ComboBox, "", {198, 44, 256, 110});
    t.add(-1, ControlKind::Label, "BPS", {260, 46, 280, 56});

    // Channels: icons, counts, second counts, one column per channel.
    t.add(-1, ControlKind::Label, "0-7通道状态:", {8, 68, 64, 78});
    t.add(-1, ControlKind::Label, "传感器数量:", {8, 90, 64, 100});
    // Has an id of its own, unlike the other labels, so this one caption can be addressed
    // separately.
    t.add(kParamsSecondLabel, ControlKind::Label, "   ITU 数量：", {8, 106, 64, 116});
    for (int i = 0; i < 8; ++i) {
        // Columns are 28 wide: CH5 has x = 206, its icon spans 210 to 226 and its two counts 206
        // to 230.
        const int x = 66 + i * 28;
        t.add(-1, ControlKind::Label, "CH" + std::to_string(i), {x + 2, 60, x + 24, 68});
        t.add(kParamsFirstChannel + i, ControlKind::Bitmap, "", {x + 4, 68, x + 20, 84});
        // Shares its rectangle with the bitmap before it, so only one of the two can be seen at a
        // time.
        t.add(kParamsFirstItuChannel + i, ControlKind::Bitmap, "", {x + 4, 68, x + 20, 84});
        t.add(kParamsFirstCount + i, ControlKind::Edit, "", {x, 88, x + 24, 100}, ro);
        t.add(kParamsFirstSecondCount + i, ControlKind::Edit, "", {x, 104, x + 24, 116}, ro);
    }
    t.add(-1, ControlKind::Label, "SUM", {294, 60, 318, 68});
    // The last channel column ends at 66 + 196 + 24 = 286, so the sums start at 290.
    t.add(kParamsCountSum, ControlKind::Edit, "", {290, 88, 320, 100}, ro);
    t.add(kParamsSecondSum, ControlKind::Edit, "", {290, 104, 320, 116}, ro);

    t.add(-1, ControlKind::GroupBox, "故障状态:", {8, 124, 322, 190});
    t.add(-1, ControlKind::Label, "代码:", {16, 140, 42, 150});
    t.add(kParamsFaultCode, ControlKind::Edit, "", {44, 138, 76, 150}, ro);
    t.add(-1, ControlKind::Label, "H", {78, 140, 86, 150});
    t.add(-1, ControlKind::Label, "通道:", {16, 164, 42, 174});
    t.add(kParamsFaultChannels, ControlKind::Edit, "", {44, 162, 76, 174}, ro);
    t.add(-1, ControlKind::Label, "H", {78, 164, 86, 174});
    for (int i = 0; i < 8; ++i) {
        // These columns start at 96, not 66, to clear the hex fields on the left, and so do not
        // line up with the table above. CH7 lies at 292 and its marks end at 312, inside the box
        // edge at 322.
        const int x = 96 + i * 28;
        t.add(-1, ControlKind::Label, "CH" + std::to_string(i), {x + 2, 134, x + 24, 142});
        t.add(kParamsFirstError + i, ControlKind::Bitmap, "", {x + 4, 144, x + 20, 160});
        // Error and warning have separate rows, unlike the two channel icons above, so a channel
        // can show both at once.
        t.add(kParamsFirstWarning + i, ControlKind::Bitmap, "", {x + 4, 164, x + 20, 180});
    }

    t.add(kParamsApply, ControlKind::DefaultButton, "确认", {8, 200, 76, 216});
    t.add(kParamsLeave, ControlKind::Button, "退出", {88, 200, 156, 216});
    t.add(kParamsMore, ControlKind::Button, "更多...", {172, 200, 240, 216});
    t.add(kParamsStorage, ControlKind::Button, "存储...", {252, 200, 320, 216});
    return t;
}

}  // namespace rxq::resources
