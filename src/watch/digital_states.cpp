/*
 * Turns a module's digital states into readings appended to the pass's part. The module record in
 * slot 0 picks the path: a humidity IO module gives one reading for its input and output bytes, an
 * IO unit module one per unit of each chosen channel, from an ID listing and then a state read
 * over the link. A read that fails still appends its readings, marked failed with a reason, so
 * their number follows the module record and not the link. The IDs in DigitalUnits carry over from
 * call to call.
 */
#include "watch/digital_states.h"

#include <cstdio>
#include <vector>

#include "io/io_exchanges.h"
#include "io/io_unit_lines.h"
#include "link/commands.h"
#include "link/exchange.h"
#include "modules/format_text.h"
#include "sensordata/id_records.h"
#include "sensordata/onewire_crc.h"

namespace rxq::watch {
namespace {

watch::Reading stateReading(const ModuleRecord& m, int channel, int index, const std::string& bus)
{
    watch::Reading r;
    r.bus = bus;
    r.address = m.address;
    r.channel = channel;
    r.index = index;
    return r;
}

void fail(watch::Reading& reading, std::string reason)
{
    reading.failed = true;
    reading.text = std::move(reason);
}

// The reason a read gave nothing, the malformed ones counted with the module's others.
std::string noReading(UnitReadout& r, int result)
{
    if (result == kReplyOutOfForm) {
        ++r.malformedReplies;
        return "malformed reply";
    }
    return isLinkLost(result) ? "link lost" : "no answer";
}

void addDioBytes(UnitReadout& r, watch::Pass& part, const std::string& bus, bool read)
{
    const ModuleRecord& m = r.table->slots[0];
    watch::Reading dio = stateReading(m, 0, 0, bus);
    // With `read` unset nothing goes over the link: the result of -1 leads into the failure branch
    // below, which then skips noReading and its count of malformed replies.
    const ByteReply inputs = read ? readDioInputs(r.bus.link(), m.address) : ByteReply{-1, 0};
    if (inputs.result < 0) {
        fail(dio, read ? noReading(r, inputs.result) : "no answer");
        part.push_back(dio);
        return;
    }
    const uint8_t outputs = m.channelSensorCount[1];  // as the module reported it to the parameter read
    char text[48];
    std::snprintf(text, sizeof text, "inputs %02X outputs %02X (active low)", inputs.byte, outputs);
    dio.text = text;
    dio.inputs = inputs.byte;
    dio.outputs = outputs;
    part.push_back(dio);
}

bool allSound(const std::vector<UnitId>& ids)
{
    for (const UnitId& id : ids)
        if (!romIdCrcOk(id))
            return false;
    return true;
}

void addIoUnits(UnitReadout& r, DigitalUnits& known, int channel, watch::Pass& part, const std::string& bus, bool read)
{
    const ModuleRecord& m = r.table->slots[0];
    const int count = cappedUnitCount(m.channelItuCount[static_cast<size_t>(channel)]);
    std::vector<std::string>& knownIds = known.ioIds[static_cast<size_t>(channel)];
    // Resizing keeps the IDs already known and adds empty ones, so knownIds[i] is valid for each
    // unit below even when no listing succeeds.
    knownIds.resize(static_cast<size_t>(count));
    if (count == 0)
        return;
    std::vector<UnitId> ids;
    std::vector<IoUnitState> states;
    std::string reason = "no answer";
    bool listed = false;
    if (read) {
        int result = -1;
        for (int n = 0; n < kListingReads; ++n) {
            result = readIoUnitIds(r.bus.link(), m.address, channel, count, ids);
            if (result < 0)
                reason = noReading(r, result);
            // A malformed reply or an ID with a bad CRC goes round again, up to kListingReads;
            // other failures end the loop at once. If the last listing still holds a bad ID,
            // result is 0 and the states are read all the same, so the sound units keep their
            // values.
            if ((result < 0 && result != kReplyOutOfForm) || (result == 0 && allSound(ids)))
                break;
        }
        if (result == 0) {
            result = readIoUnitStates(r.bus.link(), m.address, channel, count, states);
            listed = result == 0;
            if (!listed)
                reason = noReading(r, result);
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        watch::Reading unit = stateReading(m, channel, static_cast<int>(i), bus);
        // IDs and states are paired by position, and each unit is judged alone: one bad CRC fails
        // that unit only.
        if (listed && i < ids.size() && i < states.size() && romIdCrcOk(ids[i])) {
            unit.unitId = knownIds[i] = idHex(ids[i]);
            unit.kind = ids[i][0];
            unit.text = ioUnitStateText("", states[i].input, states[i].output);
            // A byte of 0xFF is stored here as -1, while addDioBytes stores an output byte of 0xFF
            // as 255.
            unit.inputs = static_cast<int8_t>(states[i].input);  // signed, as the IO test dialog shows them
            unit.outputs = static_cast<int8_t>(states[i].output);
        } else {
            unit.unitId = knownIds[i];  // the unit as last listed soundly, if ever
            if (listed && i < ids.size()) {
                fail(unit, "ID " + idHex(ids[i]) + " fails its CRC");
                // The bytes are kept as hex only, input first (0x0F and 0xF0 give "0FF0"); inputs
                // and outputs stay unset.
                if (i < states.size())
                    unit.raw = formatText("%02X%02X", states[i].input, states[i].output);
            } else {
                fail(unit, reason);
            }
        }
        part.push_back(unit);
    }
}

}  // namespace

void addDigitalStates(UnitReadout& r, DigitalUnits& known, watch::Pass& part, const std::string& bus, bool read)
{
    const ModuleRecord& m = r.table->slots[0];
    if (isHumidityIoModule(m)) {
        addDioBytes(r, part, bus, read);
    } else if (isIoUnitModule(m)) {
        const bool all = r.channel >= kAllChannels;
        // Channel 2 alone runs the loop once, with c = 2; kAllChannels or above runs it from 0 to
        // kChannels - 1.
        for (int c = all ? 0 : r.channel; c < (all ? kChannels : r.channel + 1); ++c)
            addIoUnits(r, known, c, part, bus, read);
    }
}

}  // namespace rxq::watch
