#pragma once
// Dialog 110: the channel, the four curve slots, temperature or humidity mode, the plot ranges and
// the sampling period of a temperature-capable module.
#include <vector>

#include "realtime/sample_cycles.h"
#include "ui/dialog.h"

namespace rxq {

// Rebuilds the humidity and temperature candidates of (module slot, channel) from sensorKind.
void rebuildCandidates(RealTimeView& view, int moduleSlot, const ModuleRecord& m, const SensorTables& t, int channel);

// The positions the slot lists offer for the current channel and mode, in entry order.
std::vector<int> slotPositions(const ModuleRecord& m, const SensorTables& t, const CurveSettings& s,
                               const RealTimeView& view, int moduleSlot);

void fillCurveSettings(ui::Dialog& d, RealTimeContext& rt);
void collectCurveSettings(ui::Dialog& d, RealTimeContext& rt);

// Runs the dialog modally; 1066 when confirmed, 1065 when left.
int runCurveDialog(RealTimeContext& rt);

}  // namespace rxq
