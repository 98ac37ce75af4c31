#pragma once
// Numbering of the sensors of the selected channel by hand: reading the number typed, the ID-list
// line that shows a new number, and the code each sensor travels with in a download.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

inline constexpr int kMaxSensorNumber = 64;
inline constexpr uint8_t kNumberOffset = 0x10;  // index and number codes both start here
inline constexpr uint8_t kNoChangeCode = 0x88;  // nothing is sent for this sensor

inline constexpr std::string_view kNumberNotANumber = " 字符输入错误!";
inline constexpr std::string_view kNumberAboveRange = " 字符输入超范围(0~64)! ";

// An edit read as an unsigned decimal number, as the window system reads one: blanks around the
// digits are allowed, anything else (a sign, letters, nothing, more than 32 bits) is no number.
std::optional<uint32_t> readUnsignedEntry(std::string_view text);

enum class NumberEntryStatus { Accepted, NotANumber, AboveRange };
struct NumberEntry {
    NumberEntryStatus status = NumberEntryStatus::NotANumber;
    uint8_t number = 0;  // when accepted: 0..64
};
NumberEntry readNumberEntry(std::string_view text);

// "%02d"
std::string twoDigits(int value);
// An ID-list line with its new number: the listed text and "--%02d".
std::string numberedLineText(std::string_view idText, int number);

// How many sensors of a channel the numbering works on: the module's count, capped at the tables.
int numberedSensorCount(const ModuleRecord& module, int channel);

// Gives sensor `index` a new number; the ID-list line to show for it.
std::string setNumber(SensorTables& tables, int index, uint8_t number);
// Takes the new number back (the module's number again); the plain ID-list line.
std::string cancelNumber(SensorTables& tables, int index);
void clearNumberChanges(SensorTables& tables);

// The code sensor `index` is downloaded with: kNoChangeCode when nothing is to be sent, else
// kNumberOffset + the number (0x10..0x50).
uint8_t numberCode(const SensorTables& tables, int index, bool downloadUnchanged);

}  // namespace rxq
