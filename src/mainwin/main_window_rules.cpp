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
                                            res::kCmdDigitalIo, res::kCmdReset};
    if (!linkOpen) {
        window.enableMenu(res::kCmdCommSettings, true);
        window.enableMenu(res::kCmdExit, true);
    }
    for (int command : kLinkCommands)
        window.enableMenu(command, linkOpen);
    window.redrawMenuBar();
}

std::string faultWarningText(uint8_t errorChannels, uint8_t warningChannels)
{
    if (errorChannels != 0 && warningChannels == 0)
        return "此模块某通道有错误! \r\n请检查是否有以下错误:\r\n1-- 此通道线缆太长，超过模块负载能力.\r\n2-- "
               "此通道线缆存在不合理分支布线.\r\n3-- 此通道线缆所处现场有强干扰源.\r\n\r\n请查看<参数> -> "
               "<故障状态>指示.\r\n";
    if (errorChannels == 0 && warningChannels != 0)
        return "此模块某通道有警告! \r\n请检查是否有以下警告:\r\n1-- 此通道传感器编号有重号!\r\n请查看<参数> -> "
               "<故障状态>指示.\r\n";
    return "此模块某通道有错误(或警告)! \r\n请检查是否有以下(错误):\r\n1-- 此通道线缆太长，超过模块负载能力.\r\n2-- "
           "此通道线缆存在不合理分支布线.\r\n3-- 此通道线缆所处现场有强干扰源.\r\n\r\n或请检查是否有以下(警告):\r\n4-- "
           "此通道传感器编号有重号!\r\n请查看<参数> -> <故障状态>指示.\r\n";
}

}  // namespace rxq
