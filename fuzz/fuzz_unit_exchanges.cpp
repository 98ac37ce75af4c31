// The &AAn listings and the #AAn readers over the serial path, with a far end that answers every
// frame with the next piece of the input, for a module whose counts come from the input too: the
// reply's form is checked where the exchange left it, with and without the echo and the end rule.
// A reply taken as whole never shows as cut short, and the echo offset is the short frames' again
// after each exchange. Layout: flags byte (bit 0: echo, bit 1: end rule, bits 2..4: the baud rate,
// fastest first: long replies arrive in fewer reads), the module as in
// fuzz_unit_listing, channel byte (0..8), then the answers: a delay in ms and a piece each. Each
// call begins only while answers are left (whileInputLasts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "fresh_each_run.h"
#include "byte_reader.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "sensordata/id_listings.h"
#include "sensordata/reply_units.h"
#include "sensordata/value_readers.h"
#include "unit_module.h"

using fuzz::check;

namespace {

constexpr int kLongestAnswer = 4300;  // past the receive buffer: 512 IDs of 8 bytes and more

bool saysCutShort(const std::vector<std::string>& lines)
{
    static const std::string shortNote = [] {
        const std::string note = rxq::shortReplyLine(0);
        return note.substr(0, note.find(','));
    }();
    for (const std::string& line : lines)
        if (!line.empty() && line[0] == shortNote[0] && line.starts_with(shortNote))
            return true;
    return false;
}

void checkIds(int result, const rxq::IdListing& l)
{
    check(result >= 0 && result <= 3);
    if (result == 0 && !l.malformed)
        check(!saysCutShort(l.lines));
}

void checkValues(int result, const rxq::ValueListing& l)
{
    check(result >= 0 && result <= 3);
    check(l.units.size() <= static_cast<size_t>(rxq::kAllUnits));
    if (result == 0 && !l.malformed)
        check(!saysCutShort(l.notes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    rxq::ModuleTable* const table = &fuzz::freshEachRun<rxq::ModuleTable>();
    table->slots[0] = fuzz::unitModule(input);
    table->slots[0].address = 0x01;
    table->moduleCount = 1;
    const int channel = input.byte() % 9;

    fuzz::InputSerialLink serial(input, flags & 1, kLongestAnswer);
    serial.settings.baudIndex = static_cast<int>(rxq::kBaudRates.size()) - 1 - (flags >> 2) % 5;
    rxq::LinkState& state = serial.state;
    if (!serial.open(flags & 1, flags & 2))
        return 0;
    const int normalOffset = state.replyOffset;

    rxq::SensorTables* const units = &fuzz::freshEachRun<rxq::SensorTables>();
    rxq::SensorDataContext cx{serial.link, *table, *units, nullptr};
    const auto listing = [&](auto list) {
        return [&, list] {
            rxq::IdListing ids;
            checkIds(list(ids), ids);
            check(state.replyOffset == normalOffset);
        };
    };
    const auto reading = [&](auto read) {
        return [&, read] {
            rxq::ValueListing values;
            checkValues(read(values), values);
            check(state.replyOffset == normalOffset);
        };
    };
    fuzz::whileInputLasts(
        input, listing([&](rxq::IdListing& l) { return rxq::listChannelIds(cx, channel, nullptr, &l); }),
        listing([&](rxq::IdListing& l) { return rxq::listItuIds(cx, channel, nullptr, &l); }),
        listing([&](rxq::IdListing& l) { return rxq::listMixedIds(cx, nullptr, &l); }),
        reading([&](rxq::ValueListing& l) { return rxq::readSensorValues(cx, channel, nullptr, nullptr, &l); }),
        reading([&](rxq::ValueListing& l) { return rxq::readItuValues(cx, channel, nullptr, nullptr, &l); }),
        reading([&](rxq::ValueListing& l) { return rxq::readMixedValues(cx, nullptr, nullptr, &l); }));
    rxq::closeSerialLink(serial.link);
    return 0;
}
