// The quick search over the serial path, with a far end that answers every probe and read with the
// next piece of the input (late, early, garbled, answers for other addresses): what it collects is
// told apart by address digits, so the table holds each module at most once, in address order,
// within the addresses probed; the search completes or the link is lost, nothing else. Layout:
// flags byte (bit 0: echo, bit 1..3: the baud rate, fastest first), the last address probed
// (0..15, to keep a run short), then the answers: a delay in ms and a piece each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "byte_reader.h"
#include "check.h"
#include "fresh_each_run.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "modules/quick_search.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const int lastAddress = input.byte() % 16;
    fuzz::InputSerialLink serial(input, flags & 1, 64);
    serial.settings.baudIndex = static_cast<int>(rxq::kBaudRates.size()) - 1 - (flags >> 1) % 5;
    rxq::LinkState& state = serial.state;
    if (rxq::openSerialLink(serial.link) != 1)
        return 0;
    state.echoPresent = flags & 1;
    state.replyOffset = rxq::shortFrameOffset(state);

    rxq::ModuleTable* const table = &fuzz::freshEachRun<rxq::ModuleTable>();
    rxq::QuickSearchOptions options;
    options.lastAddress = lastAddress;
    const rxq::QuickSearchOutcome outcome = rxq::runQuickSearch(serial.link, *table, options);
    check(outcome.end == rxq::SearchEnd::Completed || outcome.end == rxq::SearchEnd::LinkLost);
    check(table->moduleCount >= 0 && table->moduleCount <= lastAddress + 1);
    for (int i = 0; i < table->moduleCount; ++i) {
        check(table->slots[static_cast<size_t>(i)].address <= lastAddress);
        if (i > 0)
            check(table->slots[static_cast<size_t>(i - 1)].address < table->slots[static_cast<size_t>(i)].address);
    }
    if (state.linkOpen)
        rxq::closeSerialLink(serial.link);
    return 0;
}
