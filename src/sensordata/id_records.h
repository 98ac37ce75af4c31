#pragma once
// The &AAn reply decoded: the ID-list lines and the kind, text, number and ITU tables they fill.
// Pure: the reply bytes (from the reply offset on, as many as were received) and the module record
// in, lines and tables out. A refused reply leaves the tables as they were.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

inline constexpr const char* kNoSensorsLine = "无传感器!";
inline constexpr const char* kRefusedLine = "应答错误或不支持此命令!";
inline constexpr const char* kThUnitLine = "RXQ4772-ITU温湿度模块";

struct IdListing {
    int result = 0;  // 0, or 3 when the reply was refused
    std::vector<std::string> lines;                  // units, then any note
    std::vector<std::array<uint8_t, 8>> records;     // the ID record of each unit listed
    // Per record: whether its 1-Wire CRC holds; nullopt where the record is no ROM ID (ITU units,
    // the 4772 units of a 5786).
    std::vector<std::optional<bool>> crcOk;
    bool malformed = false;  // the reply's lead, address, length or CR was wrong (set by the listings)
    // true when every ROM ID listed passes its CRC
    bool idsSound() const;
};

// The label of an ITU kind, formatted with its version and setting bytes.
std::string ituLabel(uint8_t kind, uint8_t version, uint8_t setting);
// The eight bytes of an ID as "%02X", each followed by `after`: idHex(r) gives its 16 digits.
std::string idHex(std::span<const uint8_t, 8> record, std::string_view after = {});
// The same, appended to `line`.
void appendIdHex(std::string& line, std::span<const uint8_t, 8> record, std::string_view after = {});
// A number as "%02d" formats it, appended to `line`.
void appendTwoDigits(std::string& line, int value);
// A unit's place in a list as "%02d(%02d)->" with its number, or "%02d(--)->" without one
// (number < 0), appended to `line`.
void appendIndexPrefix(std::string& line, int index, int number = -1);

// Channels that listChannelIds shows nothing for, without asking the module.
bool channelIdsEmpty(const ModuleRecord& m, int channel);

// Channels of ID-listed sensors, of the 5786 and of the sensor channels of mixed modules.
IdListing decodeChannelIds(const ModuleRecord& m, int channel, int replyOffset, std::span<const uint8_t> reply,
                           SensorTables& t);
// Channels of ITU units; `slot` is the module's place in the table (ITU versions are kept per slot).
IdListing decodeItuIds(const ModuleRecord& m, int slot, int channel, int replyOffset, std::span<const uint8_t> reply,
                       SensorTables& t);
// All units of a mixed module (channel 8).
IdListing decodeMixedIds(const ModuleRecord& m, int replyOffset, std::span<const uint8_t> reply, SensorTables& t);

}  // namespace rxq
