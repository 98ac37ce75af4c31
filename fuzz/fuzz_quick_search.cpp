// The quick search over the serial path or through a gateway, with a far end that answers every
// probe and read with the next piece of the input (late, early, garbled, answers for other
// addresses, a gateway closing): what it collects is told apart by address digits, so the table
// holds each module at most once, in address order, within the addresses probed; the search
// completes or the link is lost, nothing else. Layout: flags byte (bit 0: echo, bits 1..3: the baud
// rate, fastest first, bit 4: through a gateway), the last address probed (0..15, to keep a run
// short), then the answers: serial, a delay in ms and a piece each; a gateway, as input_gateway.h.
// When they are used up, the far end goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "byte_reader.h"
#include "check.h"
#include "fresh_each_run.h"
#include "input_gateway.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "modules/quick_search.h"
#include "platform/fake_tcp.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const int lastAddress = input.byte() % 16;
    const bool gateway = flags & 0x10;
    fuzz::InputSerialLink serial(input, !gateway && (flags & 1), 64);
    serial.settings.baudIndex = static_cast<int>(rxq::kBaudRates.size()) - 1 - ((flags >> 1) & 7) % 5;
    rxq::LinkState& state = serial.state;
    platform::FakeTcpNet net(serial.clock);
    net.recordSends(false);
    fuzz::InputGateway farGateway(input, 64);
    if (gateway) {
        net.listen({10, 0, 0, 2}, 10001, &farGateway);
        serial.link.tcp = &net;
        serial.settings.converterKind = rxq::ConverterKind::NetTo485;
        state.hostEntry = "10.0.0.2";
        state.portEntry = 10001;
        if (rxq::openGatewayLink(serial.link) != 0)
            return 0;
    } else {
        if (rxq::openSerialLink(serial.link) != 1)
            return 0;
        state.echoPresent = flags & 1;
    }
    state.replyOffset = rxq::shortFrameOffset(state);

    rxq::ModuleTable* const table = &fuzz::freshEachRun<rxq::ModuleTable>();
    rxq::QuickSearchOptions options;
    options.lastAddress = lastAddress;
    // Once the input is used up the far end is gone (the line unplugged, the gateway closed) from
    // the next probe or module read on: each after it would only repeat the silent path, with its
    // careful waits and retries, that empty answers reach as well; and the search's ends at a lost
    // link are fuzzed on both paths.
    const auto goneWhenUsedUp = [&] {
        if (!input.empty())
            return;
        if (gateway) {
            if (platform::FakeTcpConnection* connection = net.lastConnection())
                connection->inject({serial.clock.nowMs(), {}, true});
        } else if (platform::FakeSerialLine* line = serial.line()) {
            line->vanish();
        }
    };
    options.onProgress = [&](const rxq::QuickSearchProgress&) { goneWhenUsedUp(); };
    options.onReadProgress = [&](int, int) { goneWhenUsedUp(); };
    const rxq::QuickSearchOutcome outcome = rxq::runQuickSearch(serial.link, *table, options);
    check(outcome.end == rxq::SearchEnd::Completed || outcome.end == rxq::SearchEnd::LinkLost);
    check(table->moduleCount >= 0 && table->moduleCount <= lastAddress + 1);
    for (int i = 0; i < table->moduleCount; ++i) {
        check(table->slots[static_cast<size_t>(i)].address <= lastAddress);
        if (i > 0)
            check(table->slots[static_cast<size_t>(i - 1)].address < table->slots[static_cast<size_t>(i)].address);
    }
    if (state.linkOpen)
        (void)(gateway ? rxq::closeGatewayLink(serial.link) : rxq::closeSerialLink(serial.link));
    return 0;
}
