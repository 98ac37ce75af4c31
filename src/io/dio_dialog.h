#pragma once
// Dialog 117: the eight digital inputs (lamps) and outputs (check boxes) of a 6183, both active
// low, and the patrol that copies the inputs to the outputs once a second on timer 60.
#include <cstdint>

#include "modules/module_table.h"
#include "ui/dialog.h"

namespace rxq {

struct IoContext;

inline constexpr int kPatrolTimer = 60;
inline constexpr int kPatrolPeriodMs = 1000;
inline constexpr int kDioEnded = 1091;

// The 6183 keeps its input and output bytes in the counts of channels 0 and 1, where the search
// leaves the first two pairs of its $AA6 reply.
inline uint8_t& dioInputState(ModuleRecord& m) { return m.channelSensorCount[0]; }
inline uint8_t& dioOutputState(ModuleRecord& m) { return m.channelSensorCount[1]; }

// Both bytes on the controls: the hex edits, a lamp for every input that is on, a check for every
// output that is on.
void showDioState(ui::Dialog& d, ModuleRecord& m);
// "刷    新" in normal mode: writes the checked outputs and reads the inputs back. 0, or 2 after a
// message (no answer, or outputs the module did not take).
int writeDioOutputs(IoContext& cx, ui::Dialog& d);
// One patrol step: inputs read and written to the outputs. 0, 1 on a silent module (no message),
// or the exchange's result when the link is lost.
int patrolDioCycle(IoContext& cx, ui::Dialog& d);

// Runs dialog 117 on the current module; 1091.
int runDioDialog(IoContext& cx);

}  // namespace rxq
