// The watch's reading formats over any reading a pass could hold: its time (any epoch), address,
// channel, index, text (any bytes), values (any double, NaN and infinities too) and the hex of its
// ID and raw bytes. The CSV row is one record of 17 fields ending in a line end, the payload valid
// JSON with the reading's own pass number, the topic under its prefix. Layout: a 64-bit time, three
// bytes (address, channel, index), the flags byte (failed, complete, which values are there), four
// doubles, two ints, the ID's and the raw bytes' lengths, then the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "byte_reader.h"
#include "json_check.h"
#include "watch/reading.h"

using fuzz::check;

namespace {

double doubleOf(fuzz::ByteReader& in)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | in.byte();
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string hexOf(fuzz::ByteReader& in, size_t n)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : in.bytes(n)) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

// The fields of one CSV record: commas outside double quotes, doubled quotes inside them.
size_t csvFields(const std::string& row)
{
    size_t fields = 1;
    bool quoted = false;
    for (char c : row) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            ++fields;
    }
    check(!quoted);
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    rxq::watch::Reading r;
    uint64_t time = 0;
    for (int i = 0; i < 8; ++i)
        time = (time << 8) | input.byte();
    r.timeMs = static_cast<int64_t>(time);
    r.bus = "hall1";
    r.address = input.byte();
    r.channel = input.byte() % 9;
    r.index = input.byte();
    const uint8_t flags = input.byte();
    r.failed = flags & 1;
    r.complete = flags & 2;
    r.kind = input.byte();
    const double values[4] = {doubleOf(input), doubleOf(input), doubleOf(input), doubleOf(input)};
    if (flags & 4)
        r.temperature = values[0];
    if (flags & 8)
        r.humidity = values[1];
    if (flags & 16)
        r.volts = values[2];
    if (flags & 32)
        r.milliamps = values[3];
    if (flags & 64)
        r.inputs = input.byte();
    if (flags & 128)
        r.outputs = input.byte();
    r.unitId = hexOf(input, input.byte() % 9);
    r.raw = hexOf(input, input.byte() % 9);
    r.pass = input.word();
    const auto rest = input.rest();
    r.text.assign(rest.begin(), rest.end());

    const std::string row = rxq::watch::csvRow(r);
    check(!row.empty() && row.back() == '\n');
    check(csvFields(row) == csvFields(rxq::watch::csvHeader()));
    const fuzz::TopMembers payload = fuzz::topMembers(rxq::watch::readingPayload(r));
    check(payload.object && payload.pass == r.pass && payload.failed == r.failed);
    check(rxq::watch::readingTopic("rxq5300", r).starts_with("rxq5300/hall1/"));
    return 0;
}
