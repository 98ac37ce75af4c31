#pragma once
// Whether a &AAn or #AAn reply is whole before a byte of it is taken: the frames carry no checksum,
// so the lead, the module's address digits, the length and the closing CR are all there is.
#include <cstdint>
#include <span>

#include "modules/module_table.h"

namespace rxq {

enum class UnitReplyForm { Whole, Refused, Malformed };

// `reply` from the reply offset on, as received; `records` the count asked for. `capped`: the module
// reported more than was asked for, so the reply runs on past what was read and has no CR in view.
// `anyLead`: the 5786's sensor replies are taken whatever they begin with, so only their length and
// CR are looked at.
UnitReplyForm unitReplyForm(std::span<const uint8_t> reply, uint8_t address, int records, int recordSize, bool capped,
                        bool anyLead = false);
// The same for channel c's reply, with the count the listing and the readers ask for.
UnitReplyForm channelReplyForm(const ModuleRecord& m, int channel, int recordSize, int replyOffset,
                           std::span<const uint8_t> reply, bool anyLead = false);

}  // namespace rxq
