#pragma once
// Dialog 1013: maps a COM number to one of the serial devices present, by its by-id name where it
// has one, so that the adapter is found whatever the order of plugging. The choice is remembered
// in "rxqports.cfg" (link/port_map.h).
#include <string>
#include <vector>

#include "link/link_state.h"
#include "platform/serial_inventory.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr const char* kPortMapHeadingText = "COM%d 打开的设备:";
inline constexpr const char* kPortMapEnvWinsText = "(环境变量 %s 已指定设备, 映射不起作用)";
inline constexpr const char* kPortMapUsualText = "缺省设备: ";
inline constexpr const char* kPortMapBusyText = " [正被使用]";
inline constexpr const char* kPortMapAbsentText = " [未接上]";
inline constexpr const char* kPortMapSaveFailedText = "端口映射无法保存: ";

// The short name beside a COM button: the file name of the device, a by-id name without its
// "usb-" lead and interface tail, at most 20 characters.
std::string portLabel(const std::string& path);
// One line of the device list: name, maker and product, busy.
std::string portLine(const platform::SerialPortInfo& port);

// Runs the dialog for COM<port>; true when the operator changed the mapping (state.mappedDevices
// is then updated and saved).
bool runPortMapDialog(ui::Desktop& desktop, LinkContext& link, int port);

}  // namespace rxq
