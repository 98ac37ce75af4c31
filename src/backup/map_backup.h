#pragma once
// The modules of the window's map as a backup: each module's record as the search read it, its
// rate that of the link it answered on, and its channels listed anew (two listings in form alike).
#include <functional>

#include "backup/bus_backup.h"
#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq::backup {

// The bus the link reaches: "COM1" or the gateway's address, its rate and converter kind.
BusInfo linkBusInfo(const LinkContext& link);

// Every module of `table`; the table's current module is kept. `progress`, when given, hears each
// slot before it is read.
BusBackup mapBackup(LinkContext& link, ModuleTable& table, const std::function<void(int slot)>& progress = {});

}  // namespace rxq::backup
