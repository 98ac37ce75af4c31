#pragma once
// Dialog 125: the automatic numbering settings. The trigger temperature moves with the scroll bar
// at once; direction and enable are taken on confirm even when a later check keeps it open.
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

// Runs the dialog for a channel with `sensorCount` sensors; kAutoSortConfirm or kAutoSortLeave.
int runAutoSortDialog(ui::Desktop& desktop, AutoSortSettings& settings, int sensorCount);

}  // namespace rxq
