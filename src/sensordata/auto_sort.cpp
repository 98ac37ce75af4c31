/*
 * Hands out sensor numbers in the order in which values pass a trigger temperature, and checks the
 * settings for it. startSortRefresh must run before the passes of a refresh; autoSortStep then
 * takes one unit at a time and keeps its progress in SensorTables. The functions for the dialog
 * change or check AutoSortSettings and report by return value, without touching a window.
 */
#include "sensordata/auto_sort.h"

#include <algorithm>
#include <cstdio>

#include "sensordata/numbering.h"

namespace rxq {

bool autoSortApplies(const ModuleRecord& module, const SensorTables& tables)
{
    const int ch = tables.selectedChannel;
    // This also turns away the entry for all channels, which lies beyond the eight real ones,
    // before ch is used as an index.
    if (ch < 0 || ch >= kChannels)
        return false;
    const bool sensorChannel =
        isSensorBusModule(module) || (isMixedModule(module) && tables.sensorChannel[static_cast<size_t>(ch)] == 1);
    if (!sensorChannel)
        return false;
    if (isStorageHumidityModel(module.modelCode) && (ch == 1 || ch == 2))
        return false;
    return tables.autoSort.autoSortEnabled;
}

void startSortRefresh(SensorTables& tables)
{
    tables.nextSortNumber = tables.autoSort.sortStart;
    if (tables.autoSort.autoSortEnabled)
        clearNumberChanges(tables);
}

AutoSortOutcome autoSortStep(SensorTables& tables, int index, std::optional<float> sortValue, int topLine)
{
    AutoSortOutcome out;
    out.topLine = topLine;
    const AutoSortSettings& s = tables.autoSort;
    // Both comparisons are strict: a value equal to the threshold does not trigger.
    const bool triggered = sortValue && index >= 0 && index < kUnitsPerChannel &&
                           (s.sortDirection == 1 ? *sortValue > s.sortThreshold : *sortValue < s.sortThreshold);
    if (!triggered) {
        tables.sortFollow = false;
        tables.sortFollowIndex = topLine;
        return out;
    }
    out.triggered = true;
    out.topLine = index;
    tables.sortFollow = true;
    tables.sortFollowIndex = index;

    const size_t i = static_cast<size_t>(index);
    // A sensor gets at most one number per refresh, and lines before sortStart get none. They
    // still count as triggered, so the list follows them.
    if (tables.numberChanged[i] || index < s.sortStart || tables.nextSortNumber > s.sortEnd)
        return out;
    const auto number = static_cast<uint8_t>(std::clamp(tables.nextSortNumber, 0, kMaxSensorNumber));
    tables.numberChanged[i] = 1;
    tables.editedNumbers[i] = number;
    out.number = number;
    ++tables.nextSortNumber;
    // With the range 5 to 6 the first sensor gets 5 and the second 6; the next number is then 7,
    // and the refresh is asked to stop.
    out.stopRefresh = tables.nextSortNumber > s.sortEnd;
    return out;
}

std::string thresholdText(float threshold)
{
    char text[32];
    // The width of four includes sign and decimals: 5 gives "+5.0" and -12 gives "-12.0".
    std::snprintf(text, sizeof text, "%+04.1f", static_cast<double>(threshold));
    return std::string(text) + "℃";
}

float raiseThreshold(float threshold)
{
    return threshold < kSortThresholdMax ? threshold + kSortThresholdStep : threshold;
}

float lowerThreshold(float threshold)
{
    return threshold > kSortThresholdMin ? threshold - kSortThresholdStep : threshold;
}

AutoSortConfirm confirmAutoSort(AutoSortSettings& settings, const AutoSortEntries& entries, int sensorCount)
{
    settings.sortDirection = entries.rising ? 1 : 0;
    settings.autoSortEnabled = entries.enabled;
    const int count = std::clamp(sensorCount, 0, kUnitsPerChannel);

    const std::optional<uint32_t> start = readUnsignedEntry(entries.startText);
    if (!start)
        return {AutoSortCheck::StartNotANumber, {}, {}};
    // A count of 0 fails here for every start, so count - 1 below cannot be negative. Testing
    // against the end in force keeps start and end in order if the new end is refused later.
    if (*start >= static_cast<uint32_t>(count) || *start > settings.sortEnd)
        return {AutoSortCheck::StartOutOfRange, {}, {}};
    settings.sortStart = static_cast<uint8_t>(*start);

    const std::optional<uint32_t> end = readUnsignedEntry(entries.endText);
    if (!end)
        return {AutoSortCheck::EndNotANumber, settings.sortStart, {}};
    if (*end >= static_cast<uint32_t>(count)) {
        // With 16 sensors, an end of 20 becomes 15. It cannot fall below the start, which was just
        // found to be less than the count.
        settings.sortEnd = static_cast<uint8_t>(count - 1);
        return {AutoSortCheck::EndOutOfRange, settings.sortStart, settings.sortEnd};
    }
    if (*end < settings.sortStart)
        return {AutoSortCheck::EndBelowStart, settings.sortStart, {}};
    settings.sortEnd = static_cast<uint8_t>(*end);
    return {AutoSortCheck::Confirmed, settings.sortStart, settings.sortEnd};
}

std::string_view autoSortCheckMessage(AutoSortCheck check)
{
    switch (check) {
    case AutoSortCheck::Confirmed:
        return "";
    case AutoSortCheck::StartNotANumber:
    case AutoSortCheck::EndNotANumber:
        return kNumberNotANumber;
    case AutoSortCheck::StartOutOfRange:
        return " 起始序号输入超范围!";
    case AutoSortCheck::EndOutOfRange:
        return " 终止序号输入超范围!,系统将设定其为: 终止序号!";
    case AutoSortCheck::EndBelowStart:
        return " 终止序号输入 < 起始序号!";
    }
    return "";
}

}  // namespace rxq
