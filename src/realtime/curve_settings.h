#pragma once
// The real-time view's records for the whole run: the curve settings the operator edits, the plot
// rectangle fixed when the window is created, and the sampling state of the current sweep.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"
#include "ui/geometry.h"

namespace rxq {

inline constexpr int kRefreshTimer = 100;
inline constexpr std::array<int, 7> kRefreshPeriods{500, 1500, 3000, 5000, 10000, 20000, 60000};
inline constexpr int kCurveSlots = 4;
inline constexpr int kSlotOff = -1;

struct CurveSettings {
    int plotWidth = 600;
    int plotHeight = 400;
    int gridColumns = 20;
    int gridRows = 10;
    int sampleStep = 2;
    float tempStart = 15.0f;
    float tempEnd = 35.0f;
    float tempLowLimit = -55.0f;
    float tempHighLimit = 125.0f;
    float tempIncrement = 0.5f;
    float humStart = 5.0f;
    float humEnd = 95.0f;
    float humLowLimit = 0.0f;
    float humHighLimit = 100.0f;
    float humIncrement = 1.0f;
    int periodIndex = 1;
    int minPeriodIndex = 1;
    int maxPeriodIndex = 6;
    // Position of the plotted unit in the channel (a 6183: the channel number); kSlotOff: off.
    std::array<int, kCurveSlots> curveSensor{kSlotOff, kSlotOff, kSlotOff, kSlotOff};
    int showTemperature = 1;
    int curvesReset = 1;
    int curveChannel = 0;

    // The sampling period; an index out of the table takes its nearest end.
    int periodMs() const
    {
        return kRefreshPeriods[static_cast<size_t>(std::clamp(periodIndex, 0, int(kRefreshPeriods.size()) - 1))];
    }
};

struct PlotRect {
    int plotLeft = 80;
    int plotTop = 50;
    int plotRight = 680;
    int plotBottom = 450;
};

inline PlotRect plotRectFor(const ui::Rect& client)
{
    PlotRect p;
    p.plotLeft = client.left + 80;
    p.plotTop = client.top + 50;
    p.plotRight = p.plotLeft + 600;
    p.plotBottom = p.plotTop + 400;
    return p;
}

// Positions of the units of (module slot, channel) that can be plotted, rebuilt by dialog 110.
struct CandidateList {
    std::array<uint8_t, kUnitsPerChannel> positions{};
    int count = 0;
};
using CandidateTable = std::array<std::array<CandidateList, kChannels>, kMaxModules>;

// The unit listings that refresh sensorKind for a channel before dialog 110 offers its units. The
// main window fills them with the sensor data listings; unset, the tables are taken as they are.
struct RealTimeListings {
    std::function<void(int channel)> listChannelIds;
    std::function<void(int channel)> listItuIds;
};

struct RealTimeView {
    PlotRect plot;  // fixed when the window is created
    int lastRealTimeModule = 0;
    int sampleIndex = 0;
    int samplesPerSweep = 300;
    // The sweep's cadence: its first tick's time and period, and the ticks run since. Tick k is due
    // k periods after the first, whatever the cycles before it took.
    int64_t cadenceStartMs = 0;
    int cadencePeriodMs = 0;
    int cadenceTicks = 0;
    bool buttonsShown = false;
    std::array<int, kCurveSlots> curveY{};
    std::array<int, kCurveSlots> prevCurveY{};
    // Kept per slot, so a failed reading repeats its own sensor's last value, never another's.
    std::array<float, kCurveSlots> lastTemperature{};
    CandidateTable humCandidates{};
    CandidateTable tempCandidates{};
    RealTimeListings listings;
};

// Modules whose units can be drawn as temperature curves (and, where offered, humidity).
inline bool isTemperatureCapable(const ModuleRecord& m)
{
    return isSensorBusModule(m) || m.modelCode == 6184 || m.modelCode == 6243 || isMixedModule(m);
}

inline bool validChannel(int channel) { return channel >= 0 && channel < kChannels; }

// Any channel of a 6243, or a mixed module's channel that carries ITU units.
inline bool isItuCurveChannel(const ModuleRecord& m, const SensorTables& t, int channel)
{
    if (m.modelCode == 6243)
        return true;
    return isMixedModule(m) && validChannel(channel) && t.ituChannel[static_cast<size_t>(channel)] != 0;
}

// Whether the channel delivers humidity; the view then shows the humidity axis in humidity mode.
inline bool offersHumidity(const ModuleRecord& m, const SensorTables& t, int channel)
{
    if (m.modelCode == 5884 || m.modelCode == 5886 || m.modelCode == 6243)
        return true;
    if (m.modelCode == 5786)
        return channel == 1 || channel == 2;
    return isMixedModule(m) && validChannel(channel) && t.ituChannel[static_cast<size_t>(channel)] != 0;
}

// The units a channel reports, bounded by what the tables hold.
inline int unitsOnChannel(const ModuleRecord& m, int channel)
{
    if (!validChannel(channel))
        return 0;
    const int n = m.channelSensorCount[static_cast<size_t>(channel)];
    return n < kUnitsPerChannel ? n : kUnitsPerChannel;
}

}  // namespace rxq
