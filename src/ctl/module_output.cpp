/*
 * Turns a module record into what rxqctl prints: a padded text row under a header, or JSON
 * objects. The header and the rows go through one shared format, so a column changed in one must
 * be changed in the other and in the format itself. Text fields pass through fieldText in both
 * forms, while codes are hex in the row and plain numbers in JSON. Nothing here touches the bus or
 * keeps state.
 */
#include "ctl/module_output.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "ctl/escape_text.h"
#include "ctl/json_style.h"
#include "link/commands.h"

namespace rxq::ctl {
std::string hex2(int value) { return hexByteText(value); }

// Every value other than search and storage reads "normal", so an unknown mode byte cannot be told
// from the normal one by this name.
std::string workModeName(uint8_t workMode)
{
    switch (workMode) {
    case kWorkModeSearch:
        return "search";
    case kWorkModeStorage:
        return "storage";
    default:
        return "normal";
    }
}

std::string moduleNameText(const ModuleRecord& m)
{
    return fieldText(m.moduleName);
}

std::string firmwareText(const ModuleRecord& m)
{
    return fieldText(m.firmwareVersion);
}

nlohmann::json storageAlarmJson(const ModuleRecord& m)
{
    const StorageAlarmParams& a = m.alarms;
    nlohmann::json j{
        {"highTemp", a.highTempLimit},
        {"lowTemp", a.lowTempLimit},
        {"tempHysteresis", a.tempHysteresis},
        {"tempAlarmEnable", a.tempAlarmEnable},
    };
    // For other models the humidity keys are left out altogether, not set to null.
    if (isStorageHumidityModel(m.modelCode)) {
        j["highHum"] = a.highHumLimit;
        j["lowHum"] = a.lowHumLimit;
        j["humHysteresis"] = a.humHysteresis;
        j["humAlarmEnable"] = a.humAlarmEnable;
    }
    return j;
}

namespace {

// Twelve columns, with "-" marking the left-aligned ones. The widths are minimums: a longer field
// is not cut but pushes the rest of its row to the right. The 15 for the counts fits eight
// one-digit counts and seven commas.
constexpr const char* kColumns = "%4s  %4s  %-8s  %5s  %4s  %6s  %-8s  %5s  %3s  %4s  %-15s  %s";

// Takes exactly as many strings as kColumns has conversions, in the same order. A row longer than
// 511 characters is cut by snprintf.
template <typename... Fields>
std::string columns(const Fields&... fields)
{
    char line[512];
    std::snprintf(line, sizeof line, kColumns, fields.c_str()...);
    return line;
}

}  // namespace

std::string moduleHeader()
{
    return columns(std::string("slot"), std::string("addr"), std::string("name"), std::string("model"),
                   std::string("type"), std::string("format"), std::string("firmware"), std::string("fault"),
                   std::string("err"), std::string("warn"), std::string("counts"), std::string("mode"));
}

std::string moduleLine(int slot, const ModuleRecord& m)
{
    std::string counts;
    for (size_t ch = 0; ch < kChannels; ++ch)
        counts += (ch ? "," : "") + std::to_string(m.channelSensorCount[ch]);
    return columns(std::to_string(slot), hex2(m.address) + "H", fieldText(m.moduleName), std::to_string(m.modelCode),
                   hex2(m.typeCode), hex2(m.formatCode), fieldText(m.firmwareVersion), hex2(m.faultCode),
                   hex2(m.errorChannels), hex2(m.warningChannels), counts, workModeName(m.workMode));
}

// Codes are numbers here: a type code the text row shows as 1A appears as 26. Only addressText
// repeats the row's hex form.
nlohmann::json moduleJson(int slot, const ModuleRecord& m)
{
    nlohmann::json j{
        {"slot", slot},
        {"address", addressJson(m.address)},
        {"addressText", hex2(m.address) + "H"},
        {"name", fieldText(m.moduleName)},
        {"modelCode", m.modelCode},
        {"typeCode", m.typeCode},
        {"formatCode", m.formatCode},
        {"firmware", fieldText(m.firmwareVersion)},
        {"faultCode", m.faultCode},
        {"errorChannels", m.errorChannels},
        {"warningChannels", m.warningChannels},
        {"channelMask", m.channelMask},
        {"channelSensorCount", m.channelSensorCount},
        {"sensorTotal", m.sensorTotal},
        {"workMode", workModeName(m.workMode)},
        {"numbersLoaded", m.numbersLoaded},
    };
    // This test and the next are independent, so a module that meets both gets both groups of
    // keys, and a reader must expect either to be absent.
    if (isIoUnitModule(m)) {
        j["channelItuCount"] = m.channelItuCount;
        j["ituTotal"] = m.ituTotal;
    }
    if (isMixedModule(m)) {
        j["ituChannelMask"] = m.ituChannelMask;
        j["sensorChannelMask"] = m.sensorChannelMask;
    }
    return j;
}

}  // namespace rxq::ctl
