#pragma once
// Dialog 158: the output byte of the ITU output unit the data display has selected (a 4776 with
// eight outputs, kind 5, or a 4777 with four, kind 6).
#include <cstdint>

namespace rxq {

struct IoContext;

inline constexpr int kItuOutputEnded = 1421;

// Sends the output byte to the selected unit. 0; 1 when the channel has no units, the unit's
// number is not known, the link was lost (these after a message) or the module did not answer;
// 3 when it refused.
int sendItuOutput(IoContext& cx, uint8_t value);

// Runs dialog 158 on the unit of selectedChannel and selectedItuIndex of the current module; 1421.
int runItuOutputDialog(IoContext& cx);

}  // namespace rxq
