/*
 * Asks a module over the bus for its digital inputs and outputs and turns the answers into watch
 * readings. The model in slot 0 of the readout's table selects one of two readers. Each finishes
 * its bus requests before it appends, so a failed request leaves no partial entries from that
 * call. The watch loop runs this right after the unit values, passing time 0, and fills in the
 * time, pass number and completeness later.
 */
#include "ctl/watch_io.h"

#include <cstdio>
#include <vector>

#include "io/io_exchanges.h"
#include "io/io_unit_lines.h"
#include "link/commands.h"
#include "sensordata/id_records.h"

namespace rxq::ctl {
namespace {

watch::Reading stateReading(const ModuleRecord& m, int channel, int index, int64_t timeMs, const std::string& bus)
{
    watch::Reading r;
    r.timeMs = timeMs;
    r.bus = bus;
    r.address = m.address;
    r.channel = channel;
    r.index = index;
    return r;
}

void addDioBytes(UnitReadout& r, watch::Pass& part, int64_t timeMs, const std::string& bus)
{
    const ModuleRecord& m = r.table->slots[0];
    const ByteReply inputs = readDioInputs(r.bus.link(), m.address);
    if (inputs.result < 0)
        return;
    const uint8_t outputs = m.channelSensorCount[1];  // as the module reported it to the parameter read
    char text[48];
    std::snprintf(text, sizeof text, "inputs %02X outputs %02X (active low)", inputs.byte, outputs);
    watch::Reading dio = stateReading(m, 0, 0, timeMs, bus);
    dio.text = text;
    dio.inputs = inputs.byte;
    dio.outputs = outputs;
    part.push_back(dio);
}

void addIoUnits(UnitReadout& r, int channel, watch::Pass& part, int64_t timeMs, const std::string& bus)
{
    const ModuleRecord& m = r.table->slots[0];
    const int count = cappedUnitCount(m.channelItuCount[static_cast<size_t>(channel)]);
    if (count == 0)
        return;
    std::vector<UnitId> ids;
    std::vector<IoUnitState> states;
    if (readIoUnitIds(r.bus.link(), m.address, channel, count, ids) < 0 ||
        readIoUnitStates(r.bus.link(), m.address, channel, count, states) < 0)
        return;
    // IDs and states come from separate requests and are paired by position, so the shorter list
    // sets the end.
    for (size_t i = 0; i < ids.size() && i < states.size(); ++i) {
        watch::Reading unit = stateReading(m, channel, static_cast<int>(i), timeMs, bus);
        unit.unitId = idHex(ids[i]);
        unit.kind = ids[i][0];
        unit.text = ioUnitStateText("", states[i].input, states[i].output);
        // A byte of FE is stored as -2 here, while addDioBytes stores an output byte of FE as 254.
        unit.inputs = static_cast<int8_t>(states[i].input);  // signed, as the IO test dialog shows them
        unit.outputs = static_cast<int8_t>(states[i].output);
        part.push_back(unit);
    }
}

}  // namespace

void addDigitalStates(UnitReadout& r, watch::Pass& part, int64_t timeMs, const std::string& bus)
{
    const ModuleRecord& m = r.table->slots[0];
    if (isHumidityIoModule(m)) {
        addDioBytes(r, part, timeMs, bus);
    } else if (isIoUnitModule(m)) {
        const bool all = r.channel >= kAllChannels;
        // With channel 1 selected the bounds are 1 and 2, one round; a channel that fails does not
        // stop the later ones.
        for (int c = all ? 0 : r.channel; c < (all ? kChannels : r.channel + 1); ++c)
            addIoUnits(r, c, part, timeMs, bus);
    }
}

}  // namespace rxq::ctl
