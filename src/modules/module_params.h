#pragma once
// What dialog 1011 shows of a module, as a pure function of its record and the link's baud index.
#include <map>
#include <string>
#include <vector>

#include "modules/module_table.h"

namespace rxq {

struct ModuleParamsView {
    std::map<int, std::string> texts;  // control id -> text
    std::map<int, bool> shown;         // control id -> visible; controls not listed keep their state
    std::vector<std::string> baudItems;
    int baudSelection = 0;
};

// "正常模式", "存储模式" or "搜索模式".
std::string workModeText(uint8_t workMode);

ModuleParamsView fillModuleParams(const ModuleRecord& module, int baudIndex);

}  // namespace rxq
