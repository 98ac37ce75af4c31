// What the main window tells a newcomer: a command that needs a module says to search first, each
// icon carries a hint, "打开" asks before the map is forgotten, the real-time view says what is
// missing before "启 动" and where "曲线存盘" put the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "connection/comm_dialog.h"
#include "mainwin/module_map.h"
#include "mainwin/module_tooltip.h"
#include "realtime/realtime_commands.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "app_rig.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedMainWindow;

// The rigs here start without a usable configuration, so each script has to take this message
// before it can reach the menu.
constexpr const char* kLoadFailed = "通讯配置读取错误，调用缺省配置!";
constexpr const char* kSearchFirst = "请先运行<查找>";

// Builds a module with the given address, model and fault bytes; type, format and firmware are
// fixed so that the expected hints can be written out in full. The name follows the model, as in
// RXQ5586. Only the characters are copied, without a terminator, so the bytes after them keep the
// record's initial values.
ModuleRecord record(uint8_t address, int model, uint8_t fault, uint8_t errors, uint8_t warnings)
{
    ModuleRecord m;
    m.address = address;
    m.modelCode = model;
    m.typeCode = 0x82;
    m.formatCode = 0x01;
    const std::string name = "RXQ" + std::to_string(model);
    std::copy(name.begin(), name.end(), m.moduleName.begin());
    const std::string firmware = "V2.10";
    std::copy(firmware.begin(), firmware.end(), m.firmwareVersion.begin());
    m.faultCode = fault;
    m.errorChannels = errors;
    m.warningChannels = warnings;
    return m;
}

TEST(ModuleToolTip, NamesWhatTheSearchReadAndAFault)
{
    // The text has no line break at its end, because a fault adds its own line starting with one.
    const std::string plain = "地址: 1FH\n型号: 5586 (RXQ5586)\n波特率: 9600\n类型码: 82H  格式码: 01H\n固件版本: V2.10";
    EXPECT_EQ(moduleToolTip(record(0x1F, 5586, 0x80, 0, 0), 9600), plain);
    // Fault codes 80H and 00H both leave the fault line out when no channel bit is set.
    EXPECT_EQ(moduleToolTip(record(0x1F, 5586, 0x00, 0, 0), 9600), plain);
    // Bit n of a mask stands for channel n: errors 05H are channels 0 and 2, warnings 20H is
    // channel 5. Errors come first, and the code itself is not shown.
    EXPECT_EQ(moduleToolTip(record(0x1F, 5586, 0x01, 0x05, 0x20), 9600), plain + "\n故障: 通道0 2 错误; 通道5 警告");
    EXPECT_EQ(moduleToolTip(record(0x1F, 5586, 0x01, 0, 0x80), 9600), plain + "\n故障: 通道7 警告");
    // With both channel masks empty there is no channel to name, so the line falls back to the
    // code.
    EXPECT_EQ(moduleToolTip(record(0x1F, 5586, 0x41, 0, 0), 9600), plain + "\n故障: 故障码 41H");
}

TEST(ModuleToolTip, OneHintOverEachOccupiedIcon)
{
    // The count is set while modulesReady is still false, which shows that the flag alone holds
    // the hints back.
    ModuleTable t;
    t.moduleCount = 10;
    EXPECT_TRUE(moduleMapTips(t, 9600).empty()) << "a table that is not ready shows nothing";
    t.modulesReady = true;
    // Only the last of the ten slots gets a record, yet each counted slot yields a hint, so slot 9
    // must come out at index 9.
    t.slots[9] = record(0x42, 6183, 0x80, 0, 0);
    const auto tips = moduleMapTips(t, 2400);
    ASSERT_EQ(tips.size(), 10u);
    // The first icon starts at 20, 20 and this one at 102, 102, one column right and one row down,
    // which fits eight icons to a row. The far corner is 102 + 33 = 135.
    EXPECT_EQ(tips[9].rect, (ui::Rect{102, 102, 135, 135}));  // the 33 x 33 square the clicks hit
    EXPECT_NE(tips[9].text.find("地址: 42H"), std::string::npos);
    EXPECT_NE(tips[9].text.find("波特率: 2400"), std::string::npos);
}

// With the link open and no module found, every command that needs one says to search first.
TEST(WindowHints, CommandsThatNeedAModuleSaySearchFirst)
{
    AppRig rig;
    auto& d = rig.desktop;
    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).click(res::kCommOpen).onScreen(res::kSearchDialog)
        .click(res::kSearchStop).onScreen(0);
    // Each pass adds a step to the script; nothing runs until rig.run() below.
    for (int command : {res::kCmdParams, res::kCmdData, res::kCmdRealTime, res::kCmdReset, res::kCmdDigitalIo})
        d.menu(command).expectMessage(kSearchFirst, "系统提示").onScreen(0);
    d.menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

// Runs a whole search, then probes points on the map, and checks that leaving the map for the
// real-time view takes the hints away.
TEST(WindowHints, IconsCarryTheirHintsOnTheMapOnly)
{
    AppRig rig;
    auto& d = rig.desktop;
    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).click(res::kCommOpen).onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) {
            // 16 pixels in from the corner at 20, 20 is the middle of the 33 pixel icon.
            const std::string tip = w.toolTipAt({20 + 16, 20 + 16});
            // A find from the right that may only match at position 0 is a test for the start of
            // the text.
            EXPECT_EQ(tip.rfind("地址: 01H\n型号: 5586", 0), 0u) << tip;
            EXPECT_NE(tip.find("波特率: 9600"), std::string::npos);
            // 45 pixels down is past the icon's 33, where the label is drawn.
            EXPECT_EQ(w.toolTipAt({20 + 16, 20 + 45}), "") << "the label is not the icon";
            // The same square as slot 9 in the test above, so this is the tenth module found.
            EXPECT_NE(w.toolTipAt({102 + 3, 102 + 3}).find("地址: 9AH"), std::string::npos);
        })
        .menu(res::kCmdRealTime)
        .inspectMain([](ScriptedMainWindow& w) { EXPECT_TRUE(w.toolTips().empty()); })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

// "启 动" with no curve chosen says which setting that is; "曲线存盘" names the file it wrote.
TEST(WindowHints, RealTimeStartAndSaveSayWhatHappened)
{
    AppRig rig;
    auto& d = rig.desktop;
    // Points the program at the rig's own directory, so the picture lands there and its full path
    // can be predicted for the message.
    rig.app.state.startDirectory = rig.dir.path.string();
    const std::string saved = "曲线已存盘: " + (rig.dir.path / "5300wave.bmp").string();
    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).click(res::kCommOpen).onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdRealTime)
        .click(res::kCmdRealTimeStart)
        .expectMessage(kNoCurveChosenText, "系统提示", Icon::Information)
        .click(res::kCmdRealTimeSave)
        .expectMessage(saved, "系统提示", Icon::Information)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    // The message alone would not prove the write, so the file is looked for as well.
    EXPECT_TRUE(std::filesystem::exists(rig.dir.path / "5300wave.bmp"));
}

// "打开" on an open link with modules on the map asks first: "否" keeps map and dialog, "是" goes on.
TEST(WindowHints, OpenAsksBeforeTheMapIsForgotten)
{
    AppRig rig;
    auto& d = rig.desktop;
    // The link is opened twice on one rig. After the first answer the dialog is still up, so the
    // script clicks open again without going through the menu; after the second the dialog is gone
    // and the count of 13 has dropped to 0.
    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).click(res::kCommOpen).onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .expectMessage(forgetModulesQuestion(13), "系统提示", Icon::Question, Answer::No)
        .onScreen(res::kCommDialog)
        .click(res::kCommOpen)
        .expectMessage("地图上的 13 个模块将被清除", "系统提示", Icon::Question, Answer::Yes)
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow&) { EXPECT_EQ(rig.app.modules.moduleCount, 0); })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
}

}  // namespace
}  // namespace rxq
