#pragma once
// The three sample cycles of a sweep (one command, one step of each curve) and the refresh timer's
// tick that runs them by the module's kind.
#include "link/link_state.h"
#include "realtime/curve_settings.h"
#include "realtime/sample_decode.h"
#include "ui/desktop.h"

namespace rxq {

// What the real-time view works on, handed down from the App.
struct RealTimeContext {
    ui::Desktop& desktop;
    LinkContext& link;
    ModuleTable& modules;
    SensorTables& units;
    CurveSettings& curves;
    RealTimeView& view;
    bool& realTimeMode;
};

inline constexpr int kCycleDone = 0;
inline constexpr int kCycleNoReply = 1;
inline constexpr int kCycleLinkLost = 2;

inline constexpr const char* kBusyText = "模块忙或刷新周期太短,请增大刷新周期!";
inline constexpr const char* kNoAnswerText = "模块未应答，请重试一次!";
inline constexpr const char* kSampleNoticeCaption = "系统提示";

// Draws one decoded sample: the value boxes, and a segment of sampleStep pixels for every valid
// slot; advances sampleIndex.
void drawSampleStep(ui::Canvas& canvas, const SampleReadings& readings, const CurveSettings& s, RealTimeView& view);

int runSensorCycle(RealTimeContext& rt, ui::Canvas& canvas);
int runItuCycle(RealTimeContext& rt, ui::Canvas& canvas);
int runHumidityModuleCycle(RealTimeContext& rt, ui::Canvas& canvas);

// Which cycles a tick runs for the module and the plotted channel.
struct CyclePlan {
    bool sensor = false;
    bool humidityModule = false;
    bool itu = false;
    friend bool operator==(const CyclePlan&, const CyclePlan&) = default;
};
CyclePlan cyclePlan(const ModuleRecord& m, const SensorTables& t, int curveChannel);

// The refresh timer's tick: stops the timer, runs the planned cycles in order and re-arms it after
// each that took its sample. A cycle without a reply ends the tick and the sweep with the busy
// message (a lost link with the link's own words); a full sweep ends the sampling.
void realTimeTick(RealTimeContext& rt, ui::MainWindow& w);

}  // namespace rxq
