// The value decoders of every unit kind on any four bytes, and the #AAn reply of the three readers
// and its form check on any bytes and counts. Layout: kind byte, four value bytes, then the module
// as in fuzz_unit_listing, channel byte (channel modulo 9, and the module's address as it is), reply
// offset byte, 64 kinds for the channel, and the reply.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "check.h"
#include "byte_reader.h"
#include "fresh_each_run.h"
#include "json_check.h"
#include "sensordata/value_decoding.h"
#include "sensordata/value_records.h"
#include "unit_module.h"
#include "unit_reply_form_check.h"

using fuzz::check;

namespace {

// The text goes on into the watch's JSON and CSV as it is: it must be whole UTF-8.
void checkReading(const rxq::ValueReading& r)
{
    check(r.text.size() < 128 && fuzz::wholeUtf8(r.text));
    if (r.sortValue)
        check(r.temperature.has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    const uint8_t kind = in.byte();
    const rxq::ValueBytes b{in.byte(), in.byte(), in.byte(), in.byte()};
    rxq::ModuleRecord m = fuzz::unitModule(in);
    checkReading(rxq::decodeSensorReading(kind, m.modelCode, b));
    checkReading(rxq::decodeItuReading(kind, m.modelCode, b));
    checkReading(rxq::decodeMixedReading(kind, m.modelCode, b));

    const uint8_t channelByte = in.byte();
    const int channel = channelByte % 9;
    m.address = channelByte;
    const int offset = in.byte() % 16;
    rxq::SensorTables* const tables = &fuzz::freshEachRun<rxq::SensorTables>();
    for (int i = 0; i < rxq::kUnitsPerChannel; ++i) {
        const uint8_t k = in.byte();
        tables->allSensorKind[static_cast<size_t>(i)] = k;
        for (auto& ch : tables->sensorKind)
            ch[static_cast<size_t>(i)] = k;
    }
    const auto reply = in.rest();
    fuzz::checkUnitReplyForm(m, channel, rxq::kValueRecordSize, offset, reply);
    fuzz::checkUnitReplyForm(m, rxq::kAllChannels, rxq::kValueRecordSize, offset, reply);
    for (rxq::ValueReader reader : {rxq::ValueReader::Sensor, rxq::ValueReader::Itu, rxq::ValueReader::Mixed}) {
        const rxq::ValueListing l = rxq::decodeValueReply(reader, m, channel, offset, reply, *tables);
        check(l.units.size() * 4 + 5 <= reply.size() || l.units.empty());
        check(l.units.size() <= static_cast<size_t>(rxq::kAllUnits));
        for (const auto& u : l.units)
            checkReading(u.reading);
    }
    return 0;
}
