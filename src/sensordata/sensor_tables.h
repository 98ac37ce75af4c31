#pragma once
// The unit tables of the current module that last for the whole run: the listings fill them, the
// value readers, the numbering, the real-time view and the ITU dialogs read them. They live in App,
// not in any dialog's state, because several dialogs share them.
#include <array>
#include <cstdint>
#include <string>

#include "link/commands.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kUnitsPerChannel = 64;   // table capacity of one channel
inline constexpr int kAllUnits = 512;         // table capacity of the all-channels list
inline constexpr int kItuRecordedUnits = 32;  // units per channel whose version/setting are kept
inline constexpr uint8_t kItuThKind = 0x89;   // RXQ4772 units on channels 1 and 2 of a 5786
inline constexpr uint8_t kSensorMark = 0x80;  // added to a sensor's family code in a mixed ALL list

inline constexpr int kIdListTextMax = 59;     // characters of one ID-list line kept for the numbering

// Automatic numbering while the values refresh: sensors crossing the trigger temperature receive
// sortStart, sortStart + 1, ... up to sortEnd in the order they cross it.
struct AutoSortSettings {
    bool autoSortEnabled = false;
    int sortDirection = 1;         // 1: rising trigger, anything else: falling
    float sortThreshold = 32.0f;   // degrees Celsius
    uint8_t sortStart = 0;
    uint8_t sortEnd = 63;
};

struct SensorTables {
    // Kind byte (1-Wire family code, ITU kind or a mark) of each unit, by channel and position.
    std::array<std::array<uint8_t, kUnitsPerChannel>, kChannels> sensorKind{};
    std::array<uint8_t, kAllUnits> allSensorKind{};
    // Version and setting byte of the ITU units of mixed modules, per module slot.
    std::array<std::array<std::array<uint8_t, kItuRecordedUnits>, kChannels>, kMaxModules> ituVersion{};
    std::array<std::array<std::array<uint8_t, kItuRecordedUnits>, kChannels>, kMaxModules> ituSetting{};
    // Output byte of each unit of the selected channel as last read (b2 of the value reply).
    std::array<uint8_t, kUnitsPerChannel> ituOutputState{};
    // Mixed modules: which channels carry ID-listed sensors and which carry ITU units (entry 8 = ALL).
    std::array<int, kChannels + 1> sensorChannel{};
    std::array<int, kChannels + 1> ituChannel{};
    int selectedChannel = 0;  // 0..7, 8 = ALL
    int selectedItuIndex = 0;
    uint8_t selectedItuKind = 0;
    int dataPeriodIndex = 1;  // into kDataRefreshPeriods

    // Numbering of the selected channel: the ID-list lines as listed, the numbers read from the
    // module and the numbers to download, and which sensors received a new one.
    std::array<std::string, kUnitsPerChannel> idListText{};
    std::array<uint8_t, kUnitsPerChannel> loadedNumbers{};
    std::array<uint8_t, kUnitsPerChannel> editedNumbers{};
    std::array<uint8_t, kUnitsPerChannel> numberChanged{};
    AutoSortSettings autoSort;
    int nextSortNumber = 0;
    bool sortFollow = false;   // the lists follow the last sensor that crossed the trigger
    int sortFollowIndex = 0;
    bool downloadUnchanged = false;
};

}  // namespace rxq
