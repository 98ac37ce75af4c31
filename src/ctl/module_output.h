#pragma once
// How rxqctl shows a module of the table: one line of text, or a JSON object.
#include <nlohmann/json.hpp>

#include <string>

#include "modules/module_table.h"

namespace rxq::ctl {

// "NN  AAH  name  model  type TT format FF  fw  fault FF err EE warn WW  counts c0,..,c7  mode"
std::string moduleLine(int slot, const ModuleRecord& module);
nlohmann::json moduleJson(int slot, const ModuleRecord& module);
std::string workModeName(uint8_t workMode);
// The name and firmware fields as printable text.
std::string moduleNameText(const ModuleRecord& module);
std::string firmwareText(const ModuleRecord& module);
// The alarm values a storage module holds (the humidity ones only for the humidity model).
nlohmann::json storageAlarmJson(const ModuleRecord& module);

}  // namespace rxq::ctl
