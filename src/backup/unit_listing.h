#pragma once
// The units of every channel of a module already read, as a backup holds them: each channel listed
// as the data display lists it, a listing taken only when two in form bring the same records, and a
// 6184's IO units from their own listing in form. rxqctl and the window share it.
#include <string>
#include <vector>

#include "backup/bus_backup.h"
#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq::backup {

// Reads of one channel's listing at most, until two in form agree.
inline constexpr int kListingReads = 4;

struct ListingOutcome {
    bool ok = false;
    bool linkLost = false;
    std::string problem;  // when not ok: which channel, and why
    std::vector<ChannelBackup> channels;
};

// The channels of the module in `table`'s slot `slot` (its counts, model and numbers as read).
// The slot becomes the table's current module, as the listings work on that one.
ListingOutcome listModuleUnits(LinkContext& link, ModuleTable& table, int slot);

}  // namespace rxq::backup
