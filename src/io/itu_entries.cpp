/*
 * Converts without keeping state: a stored setting byte to a scroll position, a position to the
 * code sent or the text shown, and typed text to a checked address.
 */
#include "io/itu_entries.h"

#include <algorithm>

#include "io/io_state.h"
#include "modules/format_text.h"

namespace rxq {

int offsetPositionOfSetting(uint8_t setting)
{
    const int c = setting & 0x1F;
    if (c == 0 || c == 16)
        return kOffsetCentre;
    // Setting 0x03 gives position 18, shown as +3; 0x11 has c = 17 and gives 14, shown as -1.
    return c < 16 ? c + kOffsetCentre : 31 - c;
}

uint8_t offsetCodeOfPosition(int position)
{
    const int p = std::clamp(position, 0, kOffsetPositions - 1);
    // Position 18 gives 163 (0xA3), position 14 gives 241 (0xF1).
    return static_cast<uint8_t>(p > 14 ? (p - 111 + 256) % 256 : 255 - p);
}

std::string offsetText(int position)
{
    return formatText("%+d", position - kOffsetCentre);
}

AddressEntry parseItuAddress(std::string_view text)
{
    if (text.empty())
        return {AddressEntryKind::Empty, 0};
    if (text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {AddressEntryKind::Refused, 0};
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    if (value > kMaxItuAddress)
        return {AddressEntryKind::Refused, 0};
    return {AddressEntryKind::Valid, value};
}

}  // namespace rxq
