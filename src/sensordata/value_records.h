#pragma once
// The #AAn reply decoded into the value-list lines of each reader: per unit its prefix, kind,
// bytes and reading. Pure: reply bytes (from the reply offset on, as received), module and kinds in.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"
#include "sensordata/value_decoding.h"

namespace rxq {

enum class ValueReader { Sensor, Itu, Mixed };

struct ValueLine {
    std::string prefix;
    uint8_t kind = 0;
    ValueBytes bytes{};
    ValueReading reading;
    std::string text() const { return prefix + reading.text; }
};

struct ValueListing {
    int result = 0;                  // 0, or 3 when the reply was refused
    std::vector<ValueLine> units;
    std::vector<std::string> notes;  // after the units: the refusal, too many units, a short reply
    bool malformed = false;          // the reply's lead, address, length or CR was wrong (set by the readers)
};

// Channels the reader shows "无传感器!" for without asking the module; `outside` tells the sensor
// reader's channels a 5784, 5785 or 5786 does not have (result 2 instead of 1).
bool channelValuesEmpty(ValueReader reader, const ModuleRecord& m, int channel, bool& outside);

ValueListing decodeValueReply(ValueReader reader, const ModuleRecord& m, int channel, int replyOffset,
                              std::span<const uint8_t> reply, const SensorTables& t);

}  // namespace rxq
