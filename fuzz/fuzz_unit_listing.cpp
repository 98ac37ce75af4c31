// The &AAn reply decoders of the three listings and the reply's form check on any bytes and any
// counts; the 1-Wire CRC of every ID listed. Layout: model byte, eight channel counts, 16-bit total,
// numbers-loaded byte, one number per channel, channel byte (channel 0..8 modulo 9, and the module's
// address as it is), reply offset byte, then the reply as received from the offset on.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "check.h"
#include "byte_reader.h"
#include "fresh_each_run.h"
#include "sensordata/id_records.h"
#include "sensordata/onewire_crc.h"
#include "sensordata/reply_units.h"
#include "unit_module.h"
#include "unit_reply_form_check.h"

using fuzz::check;

namespace {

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
    check(l.crcOk.size() == l.records.size());
    for (size_t i = 0; i < l.records.size(); ++i) {
        // The CRC of an ID followed by its own CRC is 0: a record that passes must pass this too.
        if (l.crcOk[i] == true)
            check(rxq::onewireCrc8(l.records[i]) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    rxq::ModuleRecord m = fuzz::unitModule(in);
    const uint8_t channelByte = in.byte();
    const int channel = channelByte % 9;
    m.address = channelByte;
    const int offset = in.byte() % 16;
    const auto reply = in.rest();
    rxq::SensorTables* const tables = &fuzz::freshEachRun<rxq::SensorTables>();
    checkListing(rxq::decodeChannelIds(m, channel, offset, reply, *tables), channel);
    checkListing(rxq::decodeItuIds(m, 3, channel, offset, reply, *tables), channel);
    checkListing(rxq::decodeMixedIds(m, offset, reply, *tables), rxq::kAllChannels);
    fuzz::checkUnitReplyForm(m, channel, rxq::kIdRecordSize, offset, reply);
    fuzz::checkUnitReplyForm(m, rxq::kAllChannels, rxq::kIdRecordSize, offset, reply);
    return 0;
}
