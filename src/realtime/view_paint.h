#pragma once
// Painting the real-time view onto the main window's canvas, and its four buttons.
#include "realtime/curve_settings.h"
#include "ui/canvas.h"
#include "ui/desktop.h"

namespace rxq {

// A bevelled frame of `depth` rings just outside r (right/bottom exclusive, as the plot rectangle
// is drawn); kFrameRaised: light top-left, dark bottom-right; any other style the reverse.
void drawSunkenFrame(ui::Canvas& canvas, const ui::Rect& r, int depth, int style);

// Background, plot, frame, grid, axis labels, module label and, by module kind, the unit, the
// value labels, the channel label and the legend. Clears the curve slots first while curvesReset
// is set (a 6183 gets its two channels). The value boxes and curves are not part of it.
void drawRealTimeView(ui::Canvas& canvas, const ui::Rect& client, const PlotRect& plot, CurveSettings& s,
                      const ModuleRecord& m, const SensorTables& t);

// Creates (show) or removes the four buttons; creating replaces any that exist.
void setRealTimeButtons(ui::MainWindow& w, RealTimeView& view, bool show);

// The whole paint: the view, then four freshly made buttons.
void paintRealTimeView(ui::MainWindow& w, RealTimeView& view, CurveSettings& s, const ModuleRecord& m,
                       const SensorTables& t);

}  // namespace rxq
