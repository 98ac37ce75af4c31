/*
 * Answers questions about one unit from the tables passed in, changing none of them.
 * selectedItuPlace checks the selection first; the other lookups index with such a place and test
 * only the bounds it leaves open.
 */
#include "io/itu_unit.h"

#include "io/itu_entries.h"

namespace rxq {

std::optional<ItuPlace> selectedItuPlace(const SensorTables& units)
{
    if (units.selectedChannel < 0 || units.selectedChannel >= kChannels || units.selectedItuIndex < 0 ||
        units.selectedItuIndex >= kUnitsPerChannel)
        return std::nullopt;
    return ItuPlace{units.selectedChannel, units.selectedItuIndex};
}

std::optional<int> ituUnitNumber(const ModuleRecord& m, const ItuPlace& place)
{
    const auto ch = static_cast<size_t>(place.channel);
    if (place.index >= m.numbersRead[ch])
        return std::nullopt;
    const int number = m.sensorNumbers[ch][static_cast<size_t>(place.index)];
    if (number > kMaxItuAddress)
        return std::nullopt;
    return number;
}

std::optional<int> otherUnitWithNumber(const ModuleRecord& m, const ItuPlace& place, int number)
{
    // An unread or out-of-range number comes back as nullopt and never equals `number`, so such
    // units cannot match. A place index of -1 leaves no unit out.
    for (int i = 0; i < kMaxNumbersPerChannel; ++i)
        if (i != place.index && ituUnitNumber(m, ItuPlace{place.channel, i}) == number)
            return i;
    return std::nullopt;
}

uint8_t ituSettingOf(const SensorTables& units, int slot, const ItuPlace& place)
{
    if (slot < 0 || slot >= kMaxModules || place.index >= kItuRecordedUnits)
        return 0;
    return units.ituSetting[static_cast<size_t>(slot)][static_cast<size_t>(place.channel)]
                           [static_cast<size_t>(place.index)];
}

}  // namespace rxq
