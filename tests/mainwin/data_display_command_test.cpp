// Command 103 and the double click on the current module's icon open the data display.
#include <gtest/gtest.h>

#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/data_display_dialog_111.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "app_rig.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::testing::ScriptedDialog;

// Plays one operator session on the demo bus: open COM1, search, then open the data display first
// from the menu and then by double click. The chained calls only queue steps; run() plays them in
// order, so the lambdas execute there and see the program as it stands at that step. A double
// click counts only on the current module, so slot 9 is first selected with a single click.
TEST(MainWindowData, MenuAndDoubleClickOpenTheDataDisplay)
{
    AppRig rig;
    auto& d = rig.desktop;
    const ui::Point slot9 = cellOrigin(9);
    d.expectMessage("通讯配置读取错误，调用缺省配置!")
        .menu(res::kCmdCommSettings)
        .onScreen(res::kCommDialog)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdData)
        .onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& s) {
            EXPECT_EQ(s.lines(res::kDataValueList).size(), 4u);  // module 01, channel 0
        })
        .click(res::kDataExit)
        .onScreen(0)
        .doubleClick(slot9.x + 10, slot9.y + 10)  // not the current module: nothing opens
        .onScreen(0)
        .mouseDown(slot9.x + 10, slot9.y + 10)
        .doubleClick(slot9.x + 10, slot9.y + 10)
        .onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& s) {
            // Slot 9 is current now, so its own single line shows instead of the four of module
            // 01.
            EXPECT_EQ(s.lines(res::kDataValueList), std::vector<std::string>{"00->5.0%(+20.0c-50.0%-2)"});
        })
        .closeBox()
        .onScreen(0)
        .menu(res::kCmdExit);
    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(d.dialogs().size(), 4u);  // 1008, 1009 and 111 twice
}

}  // namespace
}  // namespace rxq
