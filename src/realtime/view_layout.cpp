/*
 * Computes where the real-time view's labels, value boxes and buttons go, and the label texts,
 * without drawing anything. Positions are offsets from the plot rectangle's edges, so moving the
 * plot moves them along. The painting code and the sample cycles both take their coordinates from
 * here, which keeps boxes and texts together.
 */
#include "realtime/view_layout.h"

#include "modules/format_text.h"
#include "resources/menu_ids.h"

namespace rxq {

namespace {

// Whole pixels per grid row; a remainder is dropped, and a grid without rows gives 0 instead of
// dividing by zero.
int rowStep(const CurveSettings& s) { return s.gridRows > 0 ? s.plotHeight / s.gridRows : 0; }
int colStep(const CurveSettings& s) { return s.gridColumns > 0 ? s.plotWidth / s.gridColumns : 0; }

}  // namespace

std::vector<PlacedText> timeLabels(const CurveSettings& s, const PlotRect& plot)
{
    std::vector<PlacedText> out;
    const double denominator = double(s.sampleStep) * s.gridColumns * 1000.0;
    if (denominator == 0)
        return out;
    for (int k = 0; k <= s.gridColumns; k += 2) {
        const double seconds = double(s.periodMs()) * s.plotWidth * k / denominator;
        out.push_back({plot.plotLeft + k * colStep(s) - 10, plot.plotBottom + 5, formatText("%03.0f", seconds)});
    }
    return out;
}

std::vector<PlacedText> valueLabels(const CurveSettings& s, const PlotRect& plot, bool humidity)
{
    std::vector<PlacedText> out;
    const float start = humidity ? s.humStart : s.tempStart;
    const float end = humidity ? s.humEnd : s.tempEnd;
    for (int k = 0; k <= s.gridRows; ++k) {
        const float v = start + float(k) * (end - start) / float(s.gridRows);
        out.push_back({plot.plotLeft - 60, plot.plotBottom - k * rowStep(s) - 10, formatText(humidity ? "%05.1f" : "%+05.2f", double(v))});
    }
    return out;
}

ui::Rect plotArea(const PlotRect& plot) { return {plot.plotLeft, plot.plotTop, plot.plotRight, plot.plotBottom}; }

ui::Rect valueBox(const PlotRect& plot, int slot)
{
    // Boxes are 20 pixels high at a pitch of 30: slot 2 spans plotTop + 210 to plotTop + 230.
    return {plot.plotRight + 10, plot.plotTop + 150 + 30 * slot, plot.plotRight + 100, plot.plotTop + 170 + 30 * slot};
}

ui::Point valueBoxText(const PlotRect& plot, int slot) { return {plot.plotRight + 15, plot.plotTop + 150 + 30 * slot}; }

bool showsHumidityAxis(const CurveSettings& s, const ModuleRecord& m, const SensorTables& t)
{
    return s.showTemperature == 0 && offersHumidity(m, t, s.curveChannel);
}

std::array<ButtonSpec, 4> realTimeButtons(const PlotRect& plot)
{
    namespace res = resources;
    const int top = plot.plotBottom + 40;
    auto at = [&](int id, const char* caption, int leftFromRight) {
        const int left = plot.plotRight - leftFromRight;
        return ButtonSpec{id, caption, ui::Rect{left, top, left + 100, top + 30}};
    };
    // The offsets differ by 150, leaving gaps of 50 between buttons 100 wide. The start button
    // must stay first, since setRealTimeButtons focuses element 0.
    return {at(res::kCmdRealTimeStart, "启 动", 580), at(res::kCmdRealTimeParams, "参 数", 430),
            at(res::kCmdRealTimeSave, "曲线存盘", 280), at(res::kCmdRealTimeExit, "退 出", 130)};
}

}  // namespace rxq
