#pragma once
// A module's sensor numbering (*AAn) read for keeping: each channel's reply in form (">", the
// address, 0x00, the count asked for, that many numbers, CR), every number 0..64, and the same
// twice, three reads at most, so a number read once off a noisy bus is never kept.
#include <optional>
#include <string>

#include "link/link_state.h"
#include "modules/module_replies.h"
#include "modules/module_table.h"

namespace rxq::backup {

// Replaces the module's numbers (numbersRead, numbersLoaded too) by the channels read in form, for
// the channels the search reads. nullopt when done, else why not; `linkLost` when the link went.
std::optional<std::string> readNumbersInForm(LinkContext& link, ModuleRecord& m, bool& linkLost);

}  // namespace rxq::backup
