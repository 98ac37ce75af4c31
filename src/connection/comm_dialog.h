#pragma once
// Dialog 1008, the communication settings: picks the converter, serial port, bus baud rate and
// gateway, and opens or closes the link. A successful open asks the main window for a search
// (command 101). The dialog never writes the settings file.
#include <string>
#include <string_view>

#include "connection/gateway_select_dialog.h"
#include "link/link_state.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr int kCommEndedByOpen = 214;
inline constexpr int kCommEndedByExit = 215;
inline constexpr int kHostEntryMax = 48;

inline constexpr const char* kSerialOpenFailedText = "端口不存在或出现错误或正在使用，请重新设置!";
inline constexpr const char* kGatewayConnectFailedText = "端口不存在或出现错误，请检查网络设置!\r\n 或运行<搜索IP参数...>";
inline constexpr const char* kGatewayConnectedText = "已连接, 按<确认>键继续! ";
inline constexpr const char* kCommErrorCaption = "错误提示";
inline constexpr const char* kCommNoticeCaption = "系统提示";
// "打开" while modules are on the map: the main window forgets them after it.
inline constexpr const char* kForgetModulesQuestion =
    "地图上的 %d 个模块将被清除, 之后需要重新<查找>.\r\n是否继续打开通讯?";

// The PORT box as a port number: its leading digits; 0 when there are none or they exceed 65535.
uint16_t parsePortEntry(std::string_view text);
// The IP/DN box as the host entry: at most 48 bytes, never cutting a character in two.
std::string clipHostEntry(std::string_view text);
// The start of the report after a gateway connect: "Domain Name/IP = <host> < <resolved> >  \r\n".
std::string gatewayReportHead(std::string_view hostEntry, std::string_view gatewayHostText);
// The gateway's own baud rate as shown in edit 908: the rate, or "OUT!" for an index of 5 or more.
std::string gatewayBaudText(int gatewayBaudIndex);

// The question asked before "打开" forgets `count` modules.
std::string forgetModulesQuestion(int count);

// Runs the dialog modally: 214 after "打开", 215 after "退出" or the close box. `modulesOnMap`:
// how many modules the map shows, which a successful "打开" makes the main window forget.
int runCommDialog(GatewayDialogContext& gateway, LinkContext& link, int modulesOnMap = 0);

}  // namespace rxq
