#pragma once
// The pure geometry and texts of the real-time view: colours, axis labels, the panel positions and
// the four buttons.
#include <array>
#include <string>
#include <vector>

#include "realtime/curve_settings.h"
#include "ui/geometry.h"

namespace rxq {

inline constexpr ui::Color kPlotBrush{0, 128, 0};
inline constexpr ui::Color kPanelBrush{192, 192, 192};
inline constexpr ui::Color kGreyPen{192, 192, 192};
inline constexpr ui::Color kNavy{0, 0, 128};
inline constexpr std::array<ui::Color, kCurveSlots> kCurvePens{
    ui::Color{255, 0, 0}, ui::Color{255, 255, 0}, ui::Color{0, 255, 0}, ui::Color{0, 0, 255}};

inline constexpr int kFrameRaised = 1;
inline constexpr int kFrameSunken = 0;

// Time labels at every second grid line, left to right, with their top-left corners.
struct PlacedText {
    int x = 0;
    int y = 0;
    std::string text;
    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};
std::vector<PlacedText> timeLabels(const CurveSettings& s, const PlotRect& plot);
// The gridRows + 1 value labels, bottom to top: temperatures "%+05.2f", humidities "%05.1f".
std::vector<PlacedText> valueLabels(const CurveSettings& s, const PlotRect& plot, bool humidity);

ui::Rect plotArea(const PlotRect& plot);
// Value box of slot i, and where its text starts.
ui::Rect valueBox(const PlotRect& plot, int slot);
ui::Point valueBoxText(const PlotRect& plot, int slot);

// The axis the view shows: humidity in humidity mode where the channel offers it, else temperature.
bool showsHumidityAxis(const CurveSettings& s, const ModuleRecord& m, const SensorTables& t);

struct ButtonSpec {
    int id = 0;
    const char* caption = "";
    ui::Rect rect;
};
// The four buttons in the order they are created.
std::array<ButtonSpec, 4> realTimeButtons(const PlotRect& plot);

}  // namespace rxq
