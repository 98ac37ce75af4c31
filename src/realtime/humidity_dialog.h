#pragma once
// Dialog 116: which of the 6183's two humidity channels are drawn, the humidity range and the
// sampling period.
#include "realtime/curve_settings.h"
#include "ui/desktop.h"

namespace rxq {

// Runs the dialog modally; 1080 when confirmed, 1081 when left.
int runHumidityDialog(ui::Desktop& desktop, CurveSettings& s);

}  // namespace rxq
