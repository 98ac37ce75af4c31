/*
 * Decides whether a channel has units worth asking for, and turns a reply into prefixed, decoded
 * value lines. Kinds come from the sensor tables by position, not from the reply, so the tables
 * must list the same units in the same order.
 */
#include "sensordata/value_records.h"

#include <algorithm>

#include "link/commands.h"
#include "modules/format_text.h"
#include "sensordata/id_records.h"
#include "sensordata/reply_units.h"

namespace rxq {

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

}  // namespace

bool channelValuesEmpty(ValueReader reader, const ModuleRecord& m, int c, bool& outside)
{
    outside = false;
    if (reader == ValueReader::Mixed)
        return false;
    // A whole-module read skips this count, so an ITU read of all channels goes on to the module.
    if (c < kAllChannels && reportedUnits(m, c) == 0)
        return true;
    // With units reported, the ID listing skips only the channels the storage models lack.
    if (reader == ValueReader::Sensor && channelIdsEmpty(m, c)) {
        outside = true;
        return true;
    }
    return false;
}

ValueListing decodeValueReply(ValueReader reader, const ModuleRecord& m, int c, int replyOffset,
                              std::span<const uint8_t> reply, const SensorTables& t)
{
    if (reader == ValueReader::Mixed)
        c = kAllChannels;
    const bool storage5786 = isStorageHumidityModel(m.modelCode);
    ValueListing l;
    const bool acceptAnything = reader == ValueReader::Sensor && storage5786;
    // An empty reply counts as a refusal, tested before reply[0] is touched. Sensor reads of the
    // storage humidity models skip both tests.
    if (!acceptAnything && (reply.empty() || reply[0] != static_cast<uint8_t>(kDataFollows))) {
        l.result = 3;
        l.notes.push_back(kRefusedLine);
        return l;
    }
    const UnitSpan s = channelReplyUnits(m, c, kValueRecordSize, replyOffset, reply);
    const int channel0 = m.channelSensorCount[0];

    // A negative count would turn into a huge size in the cast, hence the floor of 0.
    l.units.reserve(static_cast<size_t>(std::max(s.count, 0)));
    for (int i = 0; i < s.count; ++i) {
        ValueLine u;
        const size_t base = static_cast<size_t>(kReplyHeader + kValueRecordSize * i);
        for (size_t k = 0; k < 4; ++k)
            u.bytes[k] = reply[base + k];
        u.kind = c == kAllChannels ? t.allSensorKind[at(i)] : t.sensorKind[at(c)][at(i)];
        // In a whole-module list, units after channel 0's show their first value byte in hex: with
        // 3 units on channel 0, unit 3 with byte 0x1A gets "1a->", while units 0 to 2 show their
        // position.
        const bool ownNumber = reader == ValueReader::Sensor && storage5786 && c == kAllChannels && i >= channel0;
        if (ownNumber) {
            u.prefix = formatText("%02x->", u.bytes[0]);  // the 4772 unit's own number
        } else {
            appendTwoDigits(u.prefix, reader == ValueReader::Sensor && storage5786 && (c == 1 || c == 2) ? u.bytes[0] : i);
            u.prefix += "->";
        }
        switch (reader) {
        case ValueReader::Sensor: u.reading = decodeSensorReading(u.kind, m.modelCode, u.bytes); break;
        case ValueReader::Itu: u.reading = decodeItuReading(u.kind, m.modelCode, u.bytes); break;
        case ValueReader::Mixed: u.reading = decodeMixedReading(u.kind, m.modelCode, u.bytes); break;
        }
        l.units.push_back(std::move(u));
    }
    addUnitNotes(l.notes, s);
    return l;
}

}  // namespace rxq
