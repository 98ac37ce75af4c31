#pragma once
// The bus read as a backup holds it, for `rxqctl backup`, `diff` and `restore`: every module with
// rxqctl's checked reads (each parameter reply in form, those that decide the layout twice alike),
// its baud code and its numbering each read twice alike, and its listings two in form alike.
#include <optional>
#include <string>
#include <vector>

#include "backup/bus_backup.h"
#include "ctl/bus_link.h"

namespace rxq::ctl {

// "all" (an empty list: every address probed) or hex addresses separated by commas, as the watch
// takes them; nullopt for anything else.
std::optional<std::vector<int>> backupAddresses(const std::string& text);

// One module: what answered in form, or a module listed as not answering with the reason. The
// stderr lines of a failed read are printed. `linkLost` is set when the link went meanwhile.
// `record`, when given, receives the module's record as read.
backup::ModuleBackup readModuleBackup(CtlBus& bus, int address, bool& linkLost, ModuleRecord* record = nullptr);

// The modules at `addresses` (none: every address that answers a probe), with progress on
// standard error when `progress` (a terminal).
backup::BusBackup readBusBackup(const CtlOptions& options, CtlBus& bus, const std::vector<int>& addresses,
                                bool progress, bool& linkLost);

}  // namespace rxq::ctl
