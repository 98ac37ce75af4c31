/*
 * Steps the range ends and the period index in place, one increment per line click, and formats
 * them for the dialogs.
 */
#include "realtime/curve_scroll.h"

#include "modules/format_text.h"

namespace rxq {

void scrollRangeStart(float& start, float end, float low, float increment, ui::ScrollCode code)
{
    // The comparison is strict: with end 35.0 and increment 0.5, a start of 34.5 no longer rises.
    if (code == ui::ScrollCode::LineUp && end - increment > start)
        start += increment;
    else if (code == ui::ScrollCode::LineDown && start > low)
        start -= increment;
}

void scrollRangeEnd(float start, float& end, float high, float increment, ui::ScrollCode code)
{
    if (code == ui::ScrollCode::LineUp && end < high)
        end += increment;
    else if (code == ui::ScrollCode::LineDown && start + increment < end)
        end -= increment;
}

void scrollPeriod(int& periodIndex, int minIndex, int maxIndex, ui::ScrollCode code)
{
    if (code == ui::ScrollCode::LineUp && periodIndex < maxIndex)
        ++periodIndex;
    else if (code == ui::ScrollCode::LineDown && periodIndex > minIndex)
        --periodIndex;
}

void applyPeriodFloor(CurveSettings& s, int modelCode)
{
    if (modelCode == 5586 || modelCode == 5886 || modelCode == 6246) {
        s.minPeriodIndex = 0;
    } else if (s.periodIndex < 1) {
        s.minPeriodIndex = 1;
        s.periodIndex = 1;
    }
}

// The sign is always printed: 15 gives "+15.0" and -5.5 gives "-5.5".
std::string rangeText(float v) { return formatText("%+04.1f", double(v)); }

// 500 ms gives "0.5" and 60000 ms gives "60.0".
std::string periodText(int periodMs) { return formatText("%03.1f", periodMs * 0.001); }

}  // namespace rxq
