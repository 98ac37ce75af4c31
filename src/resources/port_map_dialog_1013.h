#pragma once
// Dialog 1013 "端口映射": the device a COM number opens, chosen from the serial devices present.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kPortMapDialog = 1013;
inline constexpr int kPortMapHeading = 1401;  // "COM%d 打开的设备:"
inline constexpr int kPortMapList = 1402;     // the usual device, then the devices present
inline constexpr int kPortMapTake = 1403;     // "确    定"
inline constexpr int kPortMapCancel = 1404;   // "取消"

ui::DialogTemplate portMapDialogTemplate();

}  // namespace rxq::resources
