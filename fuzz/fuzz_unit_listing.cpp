// The &AAn reply decoders of the three listings on any bytes and any counts. Layout: model byte,
// eight channel counts, 16-bit total, numbers-loaded byte, one number per channel, channel byte
// (0..8), reply offset byte, then the reply as received from the offset on.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "byte_reader.h"
#include "sensordata/id_records.h"
#include "sensordata/reply_units.h"
#include "unit_module.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every unit has a record, and at most two notes follow the units.
void checkListing(const rxq::IdListing& l, int channel)
{
    if (l.result == 3) {
        check(l.lines.size() == 1 && l.records.empty());
        return;
    }
    check(l.result == 0);
    check(l.records.size() <= static_cast<size_t>(channel == rxq::kAllChannels ? rxq::kAllUnits : rxq::kUnitsPerChannel));
    check(l.lines.size() >= l.records.size() && l.lines.size() <= l.records.size() + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    const rxq::ModuleRecord m = fuzz::unitModule(in);
    const int channel = in.byte() % 9;
    const int offset = in.byte() % 16;
    const auto reply = in.rest();
    auto tables = std::make_unique<rxq::SensorTables>();
    checkListing(rxq::decodeChannelIds(m, channel, offset, reply, *tables), channel);
    checkListing(rxq::decodeItuIds(m, 3, channel, offset, reply, *tables), channel);
    checkListing(rxq::decodeMixedIds(m, offset, reply, *tables), rxq::kAllChannels);
    return 0;
}
