/*
 * Builds the main window's menu as a tree of items, each a command number with its text.
 */
#include "resources/menu_1004.h"

#include "resources/menu_ids.h"

namespace rxq::resources {

ui::MenuTemplate mainMenu()
{
    ui::MenuTemplate m;
    m.id = kMainMenu;
    // The empty braces mean no submenu; "IO测试" is written out below because it holds two children,
    // and its own command is 0.
    auto item = [](int command, const char* text) { return ui::MenuItem{command, text, {}}; };
    m.items = {
        item(kCmdCommSettings, "通讯(&com)"),
        item(kCmdSearch, "查找(searc&h)"),
        item(kCmdBackupSave, "备份(bac&kup)"),
        item(kCmdBackupCompare, "比较(&diff)"),
        item(kCmdParams, "参数(co&f)"),
        item(kCmdData, "数据(d&ata)"),
        item(kCmdRealTime, "实时(rea&l)"),
        ui::MenuItem{0, "IO测试(tes&t)", {item(kCmdTerminal, "终端(ter&m)"), item(kCmdDigitalIo, "开入开出( I&O)")}},
        item(kCmdReset, "复位(&reset)"),
        item(kCmdExit, "退出(e&xit)"),
    };
    return m;
}

}  // namespace rxq::resources
