#pragma once
// Automatic numbering while the values are refreshed: each sensor whose temperature crosses the
// trigger receives the next number of the range, in the order in which the sensors cross it. The
// step is pure; the data display applies what it returns to its lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

inline constexpr float kSortThresholdStep = 1.0f;
inline constexpr float kSortThresholdMin = -30.0f;
inline constexpr float kSortThresholdMax = 60.0f;

// Whether the step acts at all on this module and channel: a channel 0..7 of a sensor module
// (type 128..131) or a sensor channel of a mixed module, not channel 1 or 2 of a 5786, and the
// automatic numbering enabled.
bool autoSortApplies(const ModuleRecord& module, const SensorTables& tables);

// At the start of every refresh: numbering starts again at sortStart, and with the automatic
// numbering enabled every sensor is free to be numbered afresh.
void startSortRefresh(SensorTables& tables);

// What one step asks of the lists.
struct AutoSortOutcome {
    bool triggered = false;       // add line `index` of the value list to its selection, select it in the ID list
    int topLine = 0;              // the pass's top line from now on
    std::optional<uint8_t> number;  // the number handed out to `index` in this step
    bool stopRefresh = false;     // the range is used up: stop the refresh after this pass
};

// One unit of a pass, with its sort value (none when its reading failed or it has no temperature).
// Updates sortFollow, sortFollowIndex, nextSortNumber and the numbering of `index`. No number
// above sortEnd is ever handed out, also later in the pass in which the range runs out.
AutoSortOutcome autoSortStep(SensorTables& tables, int index, std::optional<float> sortValue, int topLine);

// Dialog 125.
// "%+04.1f℃"
std::string thresholdText(float threshold);
// The scroll bar's arrows: one step up or down, within the limits.
float raiseThreshold(float threshold);
float lowerThreshold(float threshold);

// What the operator left in the dialog when confirming.
struct AutoSortEntries {
    bool rising = true;
    bool enabled = false;
    std::string startText;
    std::string endText;
};

enum class AutoSortCheck { Confirmed, StartNotANumber, StartOutOfRange, EndNotANumber, EndOutOfRange, EndBelowStart };

struct AutoSortConfirm {
    AutoSortCheck check = AutoSortCheck::Confirmed;
    std::optional<int> showStart;  // the start edit shows this value again
    std::optional<int> showEnd;    // the end edit shows this value again
};

// The confirm checks in their order, applied to `settings` as far as they pass: direction and
// enabled always, the start once it is in range, the end when it is beyond the channel (set to the
// last sensor) or confirmed. `sensorCount` is the selected channel's count.
AutoSortConfirm confirmAutoSort(AutoSortSettings& settings, const AutoSortEntries& entries, int sensorCount);

// The notice of a failed check ("" for Confirmed).
std::string_view autoSortCheckMessage(AutoSortCheck check);

}  // namespace rxq
