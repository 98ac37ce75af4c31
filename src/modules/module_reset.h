#pragma once
// The pure parts of the module reset: whether the reply confirms it, and the countdown after it.
#include <cstdint>

#include "modules/module_replies.h"
#include "modules/module_table.h"

namespace rxq {

// '>' followed by the two address digits of the reset frame.
bool resetConfirmed(const ReplyView& reply, uint8_t address);

// Seconds to wait after a confirmed reset before the module is searched again.
int resetWaitSeconds(const ModuleRecord& module);

}  // namespace rxq
