#pragma once
// Dialog 111, the data display: the units of the current module's channels with their IDs and
// values, read once or refreshed on timer 2. The dialog returns 1023 when closed.
#include <array>
#include <functional>
#include <optional>

#include "sensordata/list_sinks.h"
#include "ui/dialog.h"

namespace rxq {

inline constexpr int kDataRefreshTimer = 2;
inline constexpr std::array<int, 3> kDataRefreshPeriods{500, 1500, 3000};
inline constexpr int kGatewaySettleMs = 1200;   // before a refresh or channel change through a gateway
inline constexpr int kAfterItuOutputMs = 1000;  // between the two reads after the output dialog
inline constexpr int kDataDialogClosed = 1023;
inline constexpr const char* kNoSensorsMessage = "此通道无传感器!";

// State of one opening.
struct DataDisplayState {
    bool refreshRunning = false;
    int selectedIndex = 0;  // list line last selected
};

// What the automatic numbering step of a refresh may act on: the dialog's lists and edits, its
// state, and the stop of the refresh (taken after the current pass, like a posted 1044).
struct SortStepScope {
    ui::Dialog& dialog;
    DataDisplayState& state;
    std::function<void()> stopAfterPass;
};

// What the window that opens the dialog adds to it; empty members do nothing.
struct DataDisplayHooks {
    std::function<void()> openItuSettings;  // dialog 165, for selectedItuIndex/selectedItuKind
    std::function<void()> openItuOutput;    // dialog 158
    // The automatic numbering step the sensor reader runs after each line of a refresh.
    std::function<void(SortStepScope&, int unit, std::optional<float> sortValue, int& topLine)> sortStep;
};

// The lowest channel 0..7 with sensors; 0 when none has any.
int firstChannelWithSensors(const ModuleRecord& m);

// Runs the dialog modally on cx.desktop (which must be set); returns 1023.
int runDataDisplayDialog(SensorDataContext& cx, const DataDisplayHooks& hooks = {});

}  // namespace rxq
