#pragma once
// The texts shown around the gateway UDP operations: the baud change of the communication
// settings dialog and the discovery and address changes of the gateway IP dialogs.
#include <string_view>

namespace rxq::gateway_text {

inline constexpr std::string_view kCaptionNotice = "系统提示";
inline constexpr std::string_view kCaptionError = "错误提示";

// The baud change on "打开" when the gateway's rate differs from the bus rate.
inline constexpr std::string_view kBaudMismatchQuestion =
    "RXQ734X波特率与设定的5583模块波特率不同!,是否修改RXQ734X的波特率?\r\n注: 或可运行<搜索IP参数...>,"
    "重新查找RXQ734X模块参数.";
inline constexpr std::string_view kBaudSocketFailed = "网络操作出现错误! 请重新设置!";
inline constexpr std::string_view kBaudChangeFailed = "出现错误! 请重新设置!";
// Added to it when no discovery has found the gateway the change would go to.
inline constexpr std::string_view kBaudChangeNoGateway = "还没有找到RXQ734X, 请先运行<搜索 IP 参数...>!";
inline constexpr std::string_view kBaudChangeDone = "RXQ734X波特率修改完毕!\r\n请等待8-10秒后重新运行<搜索IP参数...>";

// The discovery when the selection dialog opens.
inline constexpr std::string_view kDiscoverySocketFailed = "网络操作出现错误, 请检查网络是否打开!";
inline constexpr std::string_view kLocalInterfacesFailed = "本机网络操作出现错误, 请检查网络是否打开!";
inline constexpr std::string_view kIdentifyFailed = "未发现RXQ734X模块或网络操作出现错误1 !";
inline constexpr std::string_view kConfigReadFailed = "未发现RXQ734X模块或网络操作出现错误2 !";

// Moving a gateway into the local subnet.
inline constexpr std::string_view kOutsideSubnetQuestion = "IP地址与本机地址不在同一个子网中,是否修改IP地址?";
inline constexpr std::string_view kAssignSocketFailed = "网络访问出现错误，请检查网络设置!";
inline constexpr std::string_view kAssignFailed = "IP 修改出现错误，请检查网络设置!";
inline constexpr std::string_view kAssignDone = "RXQ734X IP修改完毕!\r\n请等待8-10秒后重新运行<搜索IP参数...>";

// Setting an address by hand.
inline constexpr std::string_view kSetAddressQuestion = "确定要修改RXQ734X模块的IP地址?";
inline constexpr std::string_view kNoRowSelected = "734X模块IP参数读取错误!";
inline constexpr std::string_view kSetAddressFailed = "IP参数手动修改出现错误!";
inline constexpr std::string_view kSetAddressDone = "IP参数修改完毕! 请等待8-10秒...";

// The ARP probe of a new address.
inline constexpr std::string_view kProbeFailed = "IP 地址检测出现错误，请检查网络设置!";
inline constexpr std::string_view kAddressInUse = "此IP地址已被局域网上其他设备使用，请重新输入!";

}  // namespace rxq::gateway_text
