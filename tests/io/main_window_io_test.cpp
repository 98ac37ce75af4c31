// The IO dialogs reached from the main window: command 109 by model, and the data display's double
// click on an ITU unit, followed after the output dialog by the two reads of the channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwin/app_rig.h"
#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/data_display_dialog_111.h"
#include "resources/io_dialogs.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::testing::ScriptedDialog;

// Opens the link and searches the demo bus from the menu, then clicks the module of `slot`.
void openSearchAndSelect(ui::testing::ScriptedDesktop& d, int slot)
{
    d.expectMessage("通讯配置读取错误，调用缺省配置!")
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&d] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0);
    const ui::Point p = cellOrigin(slot);
    d.mouseDown(p.x + 10, p.y + 10);
}

TEST(DigitalIoCommand, OpensTheDialogOfTheModel)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    openSearchAndSelect(d, 5);  // 6183
    d.menu(res::kCmdDigitalIo).onScreen(res::kDioDialog).click(res::kDioExit).onScreen(0);
    const ui::Point io = cellOrigin(6);  // 6184
    d.mouseDown(io.x + 10, io.y + 10);
    d.menu(res::kCmdDigitalIo).onScreen(res::kIoTestDialog).click(res::kIoTestExit).onScreen(0);
    const ui::Point itu = cellOrigin(7);  // 6243: nothing opens
    d.mouseDown(itu.x + 10, itu.y + 10);
    d.menu(res::kCmdDigitalIo).onScreen(0).menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(d.dialogs().size(), 4u);  // 1008, 1009, 117, 147
}

TEST(ItuDoubleClick, OpensTheUnitsDialogAndReadsTheOutputsBackTwice)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    size_t framesBefore = 0;
    openSearchAndSelect(d, 8);  // 0x89, a 6245; channel 1: 4772, 4776, 4773
    d.menu(res::kCmdData)
        .onScreen(res::kDataDisplayDialog)
        .click(res::kDataChannel0 + 1)
        .doubleClickLine(res::kDataIdList, 0)
        .onScreen(res::kItuSettingsDialog)
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.text(res::kItuOldAddress), "07"); })
        .click(res::kItuExit)
        .inspect([&](ScriptedDialog&) { framesBefore = rig.sim->bus().log().heardFrames().size(); })
        .doubleClickLine(res::kDataIdList, 1)
        .onScreen(res::kItuOutputDialog)
        .inspect([](ScriptedDialog& s) { EXPECT_EQ(s.text(res::kItuOutputHex), "F0"); })
        .click(res::kItuOutputFirstBox)
        .click(res::kItuOutputSet)
        .click(res::kItuOutputExit)
        .onScreen(res::kDataDisplayDialog)
        .click(res::kDataExit)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    const auto frames = rig.sim->bus().log().heardFrames();
    const std::vector<std::string> after(frames.begin() + static_cast<long>(framesBefore), frames.end());
    EXPECT_EQ(after, (std::vector<std::string>{"/89108F1\r", "#891\r", "#891\r"}));
    EXPECT_EQ(rig.sim->bus().module(0x89)->channels[1].units[1].outputs, 0xF1);
}

}  // namespace
}  // namespace rxq
