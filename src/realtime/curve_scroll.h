#pragma once
// The pure rules of the curve settings dialogs' scroll bars, the period floor and the texts.
#include <string>

#include "realtime/curve_settings.h"
#include "ui/dialog_template.h"

namespace rxq {

// A line-up click raises the value, a line-down click lowers it; other codes change nothing. The
// start stays at least one increment below the end and never under `low`.
void scrollRangeStart(float& start, float end, float low, float increment, ui::ScrollCode code);
// The end stays at least one increment above the start and never over `high`.
void scrollRangeEnd(float start, float& end, float high, float increment, ui::ScrollCode code);
void scrollPeriod(int& periodIndex, int minIndex, int maxIndex, ui::ScrollCode code);

// The lowest period dialog 110 offers: 0.5 s on the fast models; on the others at least 1.5 s
// (a lower floor left by a fast model stays while the period is not below 1.5 s).
void applyPeriodFloor(CurveSettings& s, int modelCode);

std::string rangeText(float v);        // "%+04.1f"
std::string periodText(int periodMs);  // "%03.1f" seconds

}  // namespace rxq
