#pragma once
// What the ITU settings dialog computes: the 4772 offset between its setting byte, the scroll
// position and the code sent, and the checks of the typed addresses.
#include <cstdint>
#include <string>
#include <string_view>

namespace rxq {

inline constexpr int kOffsetPositions = 31;  // positions 0..30 show -15..+15
inline constexpr int kMaxItuAddress = 64;    // the highest number a module gives a unit

// The scroll position of a stored setting byte (bit 4 the sign, bits 0-3 the magnitude): 0 and
// 16 are no offset. Only those five bits count, so the position stays in 0..30.
int offsetPositionOfSetting(uint8_t setting);
// The code sent for a position: offset +m is 0xA0 + m, offset -m is 0xF0 + m.
uint8_t offsetCodeOfPosition(int position);
// "%+d" of the offset a position shows.
std::string offsetText(int position);

// A typed ITU address: one or two decimal digits with a value 0..64.
enum class AddressEntryKind { Empty, Valid, Refused };
struct AddressEntry {
    AddressEntryKind kind = AddressEntryKind::Refused;
    int value = 0;
};
AddressEntry parseItuAddress(std::string_view text);

}  // namespace rxq
