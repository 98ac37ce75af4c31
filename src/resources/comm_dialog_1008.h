#pragma once
// Dialog 1008 "通讯设置": converter, serial port, bus baud rate and the gateway's host and port.
#include <array>
#include <string_view>

#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kCommDialog = 1008;

inline constexpr int kCommOpen = 214;   // default button " 打    开"
inline constexpr int kCommClose = 216;  // "关    闭"
inline constexpr int kCommExit = 215;   // "退     出"
inline constexpr int kCommPortGroup = 906;
inline constexpr int kCommFirstPort = 1255;  // COM1 .. COM8: 1255 .. 1262
inline constexpr int kCommPortCount = 8;
inline constexpr int kCommBaudGroup = 907;
inline constexpr int kCommFirstBaud = 1263;  // 2400 .. 38400: 1263 .. 1267
inline constexpr int kCommBaudCount = 5;
inline constexpr int kCommConverter = 800;   // drop-down list of the converter kinds
inline constexpr int kCommGatewayGroup = 902;
inline constexpr int kCommHostLabel = 903;
inline constexpr int kCommHost = 900;
inline constexpr int kCommPortLabel = 904;
inline constexpr int kCommTcpPort = 901;
inline constexpr int kCommBaudLabel = 905;
inline constexpr int kCommGatewayBaud = 908;  // read-only: the gateway's own baud rate
inline constexpr int kCommSearchGateways = 909;
inline constexpr int kCommEndRule = 910;  // check box: exchanges end at the complete reply
inline constexpr int kCommMapPort = 913;       // "端口映射...": the chosen COM number to a device present
inline constexpr int kCommKernelRs485 = 914;   // check box: the kernel's RS-485 mode
inline constexpr int kCommFirstPortDevice = 1270;  // labels beside COM1 .. COM8: the device each opens

// The converter kinds in ConverterKind order.
inline constexpr std::array<std::string_view, 5> kConverterNames{
    "RXQ7310(232<->485)", "RXQ7330(USB<->485)", "RXQ7340(COM<->485)", "RXQ7320(232<->PLM)", "RXQ7340(NET<->485)",
};

ui::DialogTemplate commDialogTemplate();

}  // namespace rxq::resources
