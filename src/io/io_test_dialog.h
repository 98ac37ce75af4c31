#pragma once
// Dialog 147: the IO units of a 6184 channel with their IDs and states, and the output of the
// selected unit switched on or off.
#include "ui/dialog.h"

namespace rxq {

struct IoContext;

inline constexpr int kIoTestEnded = 145;
inline constexpr int kIoTestSettleMs = 300;  // before the states are read again after a set

// Reads the IDs of channel c into the unit lines. 0, or 2 (no units, or no answer after a message:
// then the lines are cleared and belong to no channel).
int listIoUnits(IoContext& cx, ui::Dialog& d, int channel);
// Shows every unit line with its states. 0, or 2 ("无传感器!"; the one line that the listing
// failed when the lines are not of channel c, with nothing sent; or no answer after a message).
int readIoStates(IoContext& cx, ui::Dialog& d, int channel);
// Sets the output of the selected row of the selected channel. 0, or 2 after a message.
int setIoOutput(IoContext& cx, ui::Dialog& d);

// Runs dialog 147 on the current module; 145.
int runIoTestDialog(IoContext& cx);

}  // namespace rxq
