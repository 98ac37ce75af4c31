// The search over the serial path with a far end that answers every frame with the next piece of
// the input: the probe of one address, then the parameter read of the module it found. The
// pieces may be short, long, late or missing, and the converter may echo.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "input_serial_link.h"
#include "link/serial_port.h"
#include "modules/search.h"

namespace {

// Twice the longest reply the search reads (the numbering's: 80 bytes behind an echo), so that
// overlong answers stay common, and no longer: every byte beyond costs a run time and reaches
// nothing new (the prescribed read keeps at most 81, the end rule bounds at 4200).
constexpr int kLongestAnswer = 160;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // flags (bit 0: echo, bit 1: a table one short of full, bit 2: the end rule), baud index, address, then the
    // answers: a delay in ms and a piece each.
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const bool echo = flags & 1;
    const bool tableAlmostFull = flags & 2;
    const int baudIndex = input.byte() % 5;
    const uint8_t address = input.byte();

    fuzz::InputSerialLink serial(input, echo, kLongestAnswer);
    serial.settings.baudIndex = baudIndex;
    rxq::LinkContext& link = serial.link;
    rxq::LinkState& state = serial.state;
    if (rxq::openSerialLink(link) != 1)
        return 0;
    state.replyEndRule = flags & 4;

    rxq::ModuleTable table;
    if (tableAlmostFull)
        table.moduleCount = rxq::kMaxModules - 1;
    state.searchActive = true;
    const rxq::ProbeResult probe = rxq::probeAddress(link, table, address);
    state.searchActive = false;
    if (table.moduleCount < 0 || table.moduleCount > rxq::kMaxModules)
        std::abort();
    if (probe == rxq::ProbeResult::Found)
        (void)rxq::readModuleParams(link, table, table.moduleCount - 1);
    rxq::closeSerialLink(link);
    return 0;
}
