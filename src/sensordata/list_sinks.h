#pragma once
// What the listings and value readers work on: the link, the module table, the unit tables and,
// when there are any, the two list controls they write to. Dialogs without the lists (the curve
// settings) pass no sinks and still get the tables filled and the messages shown.
#include <functional>
#include <optional>
#include <string_view>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr const char* kNoticeCaption = "系统提示";

struct SensorDataContext {
    LinkContext& link;
    ModuleTable& modules;
    SensorTables& units;
    ui::Desktop* desktop = nullptr;  // message boxes and beeps; null: none (the command line)
    int lastExchange = 0;            // result of the last exchange, so callers can tell a lost link

    ModuleRecord& module() { return modules.current(); }
    int slot() const { return modules.currentModule; }
};

// One list control; every member may be empty.
struct ListSink {
    std::function<void()> clear;
    std::function<void(std::string_view)> add;
    // Line i replaced in place during a refresh (appended when the list is shorter).
    std::function<void(int, std::string_view)> replace;
    std::function<int()> topIndex;
    std::function<void(int)> setTopIndex;
};

struct ListSinks {
    ListSink ids;     // the ID list
    ListSink values;  // the value list
    std::function<void(int channel)> checkChannel;  // the radio of the channel listed
};

// A periodic refresh as the value readers see it.
struct RefreshHooks {
    bool running = false;
    // The exchange failed: stop the refresh (timer killed, the stop command handled afterwards).
    std::function<void()> stop;
    // Automatic numbering of unit i with its temperature, or none; may move the pass's top line.
    std::function<void(int unit, std::optional<float> sortValue, int& topLine)> sortStep;
};

}  // namespace rxq
