#pragma once
// The hint on a module's icon in the map: what the search read of it, so that a module can be told
// apart before any dialog is opened.
#include <string>
#include <vector>

#include "modules/module_table.h"
#include "ui/desktop.h"

namespace rxq {

// "地址: 01H\n型号: 5586 (RXQ5586)\n波特率: 9600\n类型码: 80H  格式码: 01H\n固件版本: V2.10", and
// a fault line when the module reported one ("故障: 通道0 2 错误; 通道5 警告").
std::string moduleToolTip(const ModuleRecord& module, int baudRate);
// One hint per occupied slot, over its icon square; none while the table is not ready.
std::vector<ui::HoverTip> moduleMapTips(const ModuleTable& table, int baudRate);

}  // namespace rxq
