#pragma once
// The start of rxqctl's per-module commands: open the bus and read the module at one address as
// the search would, into slot 0 of a table.
#include <string>

#include "ctl/bus_link.h"
#include "modules/module_table.h"

namespace rxq::ctl {

// 0, or the exit code after one line on standard error (the link could not be opened, or the
// module did not answer every read).
int openAndReadModule(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus,
                      ModuleTable& table);

// The address option of a per-module command, checked as a hex address 00..FF.
CLI::Option* addModuleAddress(CLI::App& command, std::string& address);

}  // namespace rxq::ctl
