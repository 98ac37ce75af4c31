/*
 * Derives the main window's title text and menu state from whether a link is open, the title also
 * from the link settings. Neither function keeps state, so the title and menus follow a change of
 * the link only when they are called again.
 */
#include "mainwin/main_window_rules.h"

#include <cstdio>

#include "resources/menu_ids.h"

namespace rxq {

namespace res = resources;

std::string windowTitle(const LinkSettings& settings, bool linkOpen)
{
    std::string title = kWindowTitle;
    if (!linkOpen)
        return title;
    // An index outside kBaudRates is replaced by the default one, so that the lookup below cannot
    // read past the table.
    const int bi = settings.baudIndex >= 0 && settings.baudIndex < static_cast<int>(kBaudRates.size())
                       ? settings.baudIndex
                       : kDefaultBaudIndex;
    const int baud = kBaudRates[static_cast<size_t>(bi)];
    char tail[64];
    if (settings.converterKind == ConverterKind::NetTo485)
        std::snprintf(tail, sizeof tail, "  NET-RW,Baud%d [RXQxxxNET]", baud);
    else
        std::snprintf(tail, sizeof tail, "  COM%d,Baud%d [RXQxxx]", settings.comPort, baud);
    return title + tail;
}

void applyMenuRules(ui::MainWindow& window, bool linkOpen)
{
    static constexpr int kLinkCommands[] = {res::kCmdSearch,   res::kCmdParams,   res::kCmdData,
                                            res::kCmdReserved104, res::kCmdRealTime, res::kCmdTerminal,
                                            res::kCmdDigitalIo, res::kCmdReset, res::kCmdBackupSave,
                                            res::kCmdBackupCompare};
    if (!linkOpen) {
        window.enableMenu(res::kCmdCommSettings, true);
        window.enableMenu(res::kCmdExit, true);
    }
    for (int command : kLinkCommands)
        window.enableMenu(command, linkOpen);
    window.redrawMenuBar();
}

}  // namespace rxq
