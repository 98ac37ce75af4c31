// Menu command 109 of the main window opens the IO dialog of the selected module's model.
#include <gtest/gtest.h>

#include "mainwin/app_rig.h"
#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/io_dialogs.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;

TEST(DigitalIoCommand, OpensTheDialogOfTheModel)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    // Presses the mouse 10 pixels inside the top left corner of the slot's cell.
    auto select = [&](int slot) {
        const ui::Point p = cellOrigin(slot);
        d.mouseDown(p.x + 10, p.y + 10);
    };
    // The slots get their modules from a search, so the script opens the line and lets the search
    // end before it selects one.
    d.expectMessage("通讯配置读取错误，调用缺省配置!")
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0);
    select(5);  // 6183
    d.menu(res::kCmdDigitalIo).onScreen(res::kDioDialog).click(res::kDioExit).onScreen(0);
    select(6);  // 6184
    d.menu(res::kCmdDigitalIo).onScreen(res::kIoTestDialog).click(res::kIoTestExit).onScreen(0);
    select(7);  // 6243: nothing opens
    d.menu(res::kCmdDigitalIo).onScreen(0).menu(res::kCmdExit);
    // The steps above are only queued; run() plays them, ending with the Exit command.
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    // A dialog opened for the 6243 would make this five.
    EXPECT_EQ(d.dialogs().size(), 4u);  // 1008, 1009, 117, 147
}

}  // namespace
}  // namespace rxq
