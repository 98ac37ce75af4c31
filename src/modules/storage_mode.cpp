/*
 * Formats a storage module's alarm parameters as dialog texts and works out the wait after a mode
 * change, each from its arguments alone.
 */
#include "modules/storage_mode.h"

#include <algorithm>

#include "modules/format_text.h"
#include "resources/more_params_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

// ceil(total * numerator / denominator) without floating point, for totals from 0 up.
int ceilFraction(int total, int numerator, int denominator)
{
    // The product is formed in long long so that it cannot overflow int, and a negative total
    // counts as 0. Adding denominator - 1 rounds up: 100 * 25 / 256 becomes 2755 / 256 = 10.
    const long long t = std::max(total, 0);
    return static_cast<int>((t * numerator + denominator - 1) / denominator);
}

}  // namespace

std::map<int, std::string> alarmParamsTexts(const ModuleRecord& m)
{
    const StorageAlarmParams& a = m.alarms;
    std::map<int, std::string> t;
    // Sign and at least two digits: 5 gives "+05", -12 gives "-12".
    t[res::kAlarmHighTemp] = formatText("%+03d", int(a.highTempLimit));
    t[res::kAlarmLowTemp] = formatText("%+03d", int(a.lowTempLimit));
    t[res::kAlarmTempHysteresis] = formatText(" %2d", int(a.tempHysteresis));
    // Relies on four consecutive control ids. The bits are mirrored for display, so a stored 0x01
    // shows as 80.
    for (int k = 0; k < 4; ++k)
        t[res::kAlarmFirstTempEnable + k] = formatText(" %02X", unsigned(reverseBits(a.tempAlarmEnable[size_t(k)])));
    if (isStorageHumidityModel(m.modelCode)) {
        t[res::kAlarmHighHum] = formatText(" %2d", int(a.highHumLimit));
        t[res::kAlarmLowHum] = formatText(" %2d", int(a.lowHumLimit));
        t[res::kAlarmHumHysteresis] = formatText(" %2d", int(a.humHysteresis));
        for (int k = 0; k < 2; ++k)
            t[res::kAlarmFirstHumEnable + k] = formatText(" %02X", unsigned(reverseBits(a.humAlarmEnable[size_t(k)])));
    } else {
        // The same ids are filled for either kind of model.
        for (int id : {res::kAlarmHighHum, res::kAlarmLowHum, res::kAlarmHumHysteresis, res::kAlarmFirstHumEnable,
                       res::kAlarmFirstHumEnable + 1})
            t[id] = "----";
    }
    return t;
}

// The fixed 8 seconds apply even with no sensors. For 100 sensors the result is 10 + 8 = 18
// towards search mode and 1 + 8 = 9 otherwise.
int modeChangeWaitSeconds(int sensorTotal, bool toSearchMode)
{
    // 0.09765625 = 25/256 and 0.004375 = 7/1600 seconds per sensor.
    return (toSearchMode ? ceilFraction(sensorTotal, 25, 256) : ceilFraction(sensorTotal, 7, 1600)) + 8;
}

}  // namespace rxq
