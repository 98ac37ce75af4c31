#pragma once
// Why a serial port did not open, in the interface's language: the common causes in Chinese with
// the device path; the system's own words only for the rare rest.
#include <string>

#include "link/link_state.h"

namespace rxq {

// "设备 /dev/ttyS1 不存在 ...", "没有权限打开设备 ...", "设备 ... 正被其他程序使用",
// "... 不是串口设备"; otherwise `systemText`.
std::string openErrorText(platform::SerialOpenError kind, const std::string& path, const std::string& systemText);
// The last openSerialLink's failure, as above; a mapped device that is not there is named as
// the mapping of its COM number.
std::string openErrorText(const LinkState& state);

}  // namespace rxq
