/*
 * Turns one value read of a module into the pass the watch handles, with a reading for each unit.
 * Each reading gets its channel and place from the module's unit counts and is filled with the
 * decoded value, and if there is a reason to doubt it, the value is taken out again and the reason
 * becomes its text. A module that gave no answer goes through the same placing and ID steps, so
 * its failed readings carry the same kind of identity as good ones. Shared IDs are marked last,
 * since that needs the whole pass.
 */
#include "watch/module_readings.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "modules/format_text.h"
#include "sensordata/value_decoding.h"

namespace rxq::watch {
namespace {

// Two digits for each byte, zeros kept: 0A 1F 00 03 gives "0A1F0003".
std::string rawBytes(const ValueBytes& b) { return formatText("%02X%02X%02X%02X", b[0], b[1], b[2], b[3]); }

// Where unit i of the read stands: its own channel and place in it, also when all channels were
// read (the list holds the channels' units in order).
std::pair<int, int> placeOf(const UnitReadout& r, size_t i)
{
    // A read of one channel lists only that channel's units, so i is already the place.
    if (r.channel < kAllChannels)
        return {r.channel, static_cast<int>(i)};
    // Walks the channels and adds up their unit counts until i falls inside one. With counts 2, 0,
    // 3, unit 3 passes channel 0 (start becomes 2) and the empty channel 1, and lands on channel 2
    // at index 1.
    const ModuleRecord& m = r.table->slots[0];
    size_t start = 0;
    for (size_t c = 0; c < static_cast<size_t>(kChannels); ++c) {
        const size_t n = m.channelSensorCount[c];
        if (i < start + n)
            return {static_cast<int>(c), static_cast<int>(i - start)};
        start += n;
    }
    // Past the units the table counts: the read's own channel value stays and i serves as index.
    return {r.channel, static_cast<int>(i)};
}

// The readings of a module whose units list the same ID (ITU units of one kind and version) are
// told apart by their place.
void markSharedIds(Pass& pass)
{
    // Counted in full first, because the first of two equal units can be marked only once the
    // second is known. Units without an ID are never counted as sharing one.
    std::map<std::string, int> count;
    for (const Reading& reading : pass)
        if (!reading.unitId.empty())
            ++count[reading.unitId];
    for (Reading& reading : pass)
        reading.sharedId = !reading.unitId.empty() && count[reading.unitId] > 1;
}

}  // namespace

Pass readingsOf(const UnitReadout& r, const ValueListing& values, int64_t timeMs, const std::string& bus,
                const std::vector<std::string>& unconfirmed)
{
    Pass pass;
    for (size_t i = 0; i < values.units.size(); ++i) {
        const ValueLine& u = values.units[i];
        const ValueReading& v = u.reading;
        const auto [channel, index] = placeOf(r, i);
        Reading reading{.timeMs = timeMs,
                               .bus = bus,
                               .address = r.table->slots[0].address,
                               .channel = channel,
                               .index = index,
                               .unitId = unitId(r, i),
                               .kind = u.kind,
                               .text = v.text,
                               .temperature = v.temperature,
                               .humidity = v.humidity,
                               .volts = v.volts,
                               .milliamps = v.milliamps,
                               .inputs = v.inputs,
                               .outputs = v.outputs,
                               .raw = rawBytes(u.bytes)};
        // The first reason that applies wins, so a unit with a bad ID is reported for its ID even
        // if its value failed too. The size checks let either list be shorter than the units;
        // plausibility is asked only when nothing else was found.
        std::string why;
        if (i < r.ids.crcOk.size() && r.ids.crcOk[i] == false)
            why = "ID " + idHex(r.ids.records[i]) + " fails its CRC";
        else if (readingFailed(v))
            why = "failed: " + v.text;
        else if (i < unconfirmed.size() && !unconfirmed[i].empty())
            why = unconfirmed[i];
        else
            why = implausibleValue(u);
        if (!why.empty()) {
            // Nothing of it is a value: the reason and the raw bytes stay.
            reading.temperature = reading.humidity = reading.volts = reading.milliamps = std::nullopt;
            reading.inputs = reading.outputs = std::nullopt;
            reading.text = why;
            reading.failed = true;
        }
        pass.push_back(std::move(reading));
    }
    markSharedIds(pass);
    return pass;
}

Pass failedReadings(const UnitReadout& r, size_t unitCount, int64_t timeMs, const std::string& bus)
{
    Pass pass;
    // At least one reading even for a unit count of 0, so that a silent module still shows up in
    // the pass.
    for (size_t i = 0; i < std::max<size_t>(unitCount, 1); ++i) {
        Reading failed;
        failed.timeMs = timeMs;
        failed.bus = bus;
        failed.address = r.table->slots[0].address;
        // Placed as in a successful read, so a unit's failures stand under the same channel and
        // index as its values.
        std::tie(failed.channel, failed.index) = placeOf(r, i);
        failed.unitId = unitId(r, i);
        failed.text = "no answer";
        failed.failed = true;
        pass.push_back(failed);
    }
    markSharedIds(pass);
    return pass;
}

}  // namespace rxq::watch
