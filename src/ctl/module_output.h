#pragma once
// How rxqctl shows a module of the table: one line of text under a header row, or a JSON object.
#include <nlohmann/json.hpp>

#include <string>

#include "modules/module_table.h"

namespace rxq::ctl {

// The header row above moduleLine's columns: the table slot, then the bus address.
std::string moduleHeader();
// "slot  addrH  name  model  type  format  firmware  fault  err  warn  counts c0,..,c7  mode"
std::string moduleLine(int slot, const ModuleRecord& module);
nlohmann::json moduleJson(int slot, const ModuleRecord& module);
std::string workModeName(uint8_t workMode);
// The low byte of value as two upper-case hex digits.
std::string hex2(int value);
// The name and firmware fields as printable text.
std::string moduleNameText(const ModuleRecord& module);
std::string firmwareText(const ModuleRecord& module);
// The alarm values a storage module holds (the humidity ones only for the humidity model).
nlohmann::json storageAlarmJson(const ModuleRecord& module);

}  // namespace rxq::ctl
