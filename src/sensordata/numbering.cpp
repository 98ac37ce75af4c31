/*
 * Turns typed text into sensor numbers and keeps the edits of the selected channel until they are
 * downloaded. Each sensor has a loaded number, an edited number and a changed flag; setting and
 * cancelling move between them, and the download code is derived from all three. The listed text
 * is never altered here, so a cancelled line can be shown again as it was.
 */
#include "sensordata/numbering.h"

#include <algorithm>
#include <cstdio>

namespace rxq {

namespace {

size_t tableIndex(int index) { return static_cast<size_t>(std::clamp(index, 0, kUnitsPerChannel - 1)); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<uint32_t> readUnsignedEntry(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // 4294967295 is still read, 4294967296 is not.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

NumberEntry readNumberEntry(std::string_view text)
{
    const std::optional<uint32_t> value = readUnsignedEntry(text);
    if (!value)
        return {NumberEntryStatus::NotANumber, 0};
    if (*value > static_cast<uint32_t>(kMaxSensorNumber))
        return {NumberEntryStatus::AboveRange, 0};
    return {NumberEntryStatus::Accepted, static_cast<uint8_t>(*value)};
}

std::string twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string numberedLineText(std::string_view idText, int number)
{
    return std::string(idText) + "--" + twoDigits(number);
}

// ALL is not a single channel and gives 0, which callers treat as having no sensors.
int numberedSensorCount(const ModuleRecord& module, int channel)
{
    if (channel < 0 || channel >= kChannels)
        return 0;
    return std::min<int>(module.channelSensorCount[static_cast<size_t>(channel)], kUnitsPerChannel);
}

std::string setNumber(SensorTables& tables, int index, uint8_t number)
{
    const size_t i = tableIndex(index);
    // Set even when the number equals the loaded one; numberCode decides later whether such an
    // entry is sent.
    tables.numberChanged[i] = 1;
    tables.editedNumbers[i] = number;
    return numberedLineText(tables.idListText[i], number);
}

std::string cancelNumber(SensorTables& tables, int index)
{
    const size_t i = tableIndex(index);
    tables.numberChanged[i] = 0;
    tables.editedNumbers[i] = tables.loadedNumbers[i];
    return tables.idListText[i];
}

void clearNumberChanges(SensorTables& tables)
{
    // The edited numbers may stay, since numberCode looks at the flag first.
    tables.numberChanged.fill(0);
}

uint8_t numberCode(const SensorTables& tables, int index, bool downloadUnchanged)
{
    if (index < 0 || index >= kUnitsPerChannel)
        return kNoChangeCode;
    const size_t i = static_cast<size_t>(index);
    if (!tables.numberChanged[i])
        return kNoChangeCode;
    const uint8_t edited = tables.editedNumbers[i];
    // With 5 loaded and 5 set again, the result is 0x15 if downloadUnchanged is true and
    // kNoChangeCode otherwise. The range limit also keeps real codes at 0x50 or below, clear of
    // the 0x88 marker, which number 120 would produce.
    if (edited != tables.loadedNumbers[i] || downloadUnchanged) {
        // A number beyond the range can only come from a module's own report: never send it back.
        return edited <= kMaxSensorNumber ? static_cast<uint8_t>(edited + kNumberOffset) : kNoChangeCode;
    }
    return kNoChangeCode;
}

}  // namespace rxq
