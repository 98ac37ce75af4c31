#pragma once
// Dialog 1011: the current module's parameters, and "确认" giving it a new address or baud rate,
// after which the link follows the new rate (serial converters reopen, the COM converter is left
// to the operator, the network gateway is changed over UDP) and the search is posted.
#include "modules/module_dialog_context.h"

namespace rxq {

inline constexpr int kParamsEndedByApply = 1100;
inline constexpr int kParamsEndedByLeave = 1102;
inline constexpr int kParamsEndedByModeChange = 0;

// changeModuleConfig results.
inline constexpr int kConfigUnchanged = 1;
inline constexpr int kConfigChanged = 0;
inline constexpr int kConfigDeclined = -2;
inline constexpr int kConfigUnanswered = -3;
inline constexpr int kConfigNotAccepted = -4;
inline constexpr int kConfigBadInput = -5;  // the address or rate typed is not one; nothing sent

namespace params_text {
inline constexpr const char* kCaptionNotice = "系统提示";
inline constexpr const char* kCaptionError = "错误提示";
inline constexpr const char* kConfirm = "是否修改模块配置?";
inline constexpr const char* kBusy = "模块忙，请重试一次!";
inline constexpr const char* kDoneSameBaud = "设定成功,须重新查找模块地址!";
inline constexpr const char* kDoneNewBaud = "设定成功,须按新波特率重新查找模块!";
inline constexpr const char* kReceiveError = "通讯接收数据错误!";
inline constexpr const char* kComConverter =
    "注意: RXQ5300模块波特率已经改变,\r\n RXQ734X-com本身的波特率设置也需要改变,\r\n 请运行RXQ7340相关软件进行修改,"
    "然后再进行测试!\r\n";
inline constexpr const char* kNetSocketFailed = "网络操作出现错误! 请重新设置!";
inline constexpr const char* kNetBaudFailed = "波特率修改出现错误! 请重新设置!";
inline constexpr const char* kNetBaudDone = "RXQ734X波特率修改完毕!\r\n需等待8-10秒后,才可按新波特率工作.";
inline constexpr const char* kNetReconnectFailed = "端口不存在或出现错误，请检查网络设置!";
inline constexpr const char* kBadAddress = "模块地址须为两位十六进制数字(00-FF)!";
inline constexpr const char* kBadBaud = "波特率须为2400, 4800, 9600, 19200或38400!";
}  // namespace params_text

// Runs the dialog on the current module; 1100, 1102, or 0 when the port work mode dialog ended it.
int runModuleParamsDialog(ModuleDialogContext& context);

}  // namespace rxq
