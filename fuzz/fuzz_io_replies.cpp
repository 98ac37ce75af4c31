// The IO and ITU exchanges over the serial path with a far end that answers every frame with the
// next piece of the input: the 6183's bytes, a 6184 channel's IDs and states for any count the
// module may report, a unit's output, an ITU output and an ITU settings download. The lines are
// built from whatever came, and the normal reply offset must be back after each exchange. Each
// exchange is made while the input lasts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "byte_reader.h"
#include "input_serial_link.h"
#include "io/io_exchanges.h"
#include "io/io_unit_lines.h"
#include "link/serial_port.h"

namespace {

constexpr int kLongestAnswer = 600;  // beyond the longest reply: 64 IDs of 8 bytes

void requireNormalOffset(const rxq::LinkState& state)
{
    if (state.replyOffset != (state.echoPresent ? 5 : 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // flags (bit 0: echo), address, channel, reported count, row, then the answers: a delay in ms
    // and a piece each.
    fuzz::ByteReader input({data, size});
    const bool echo = input.byte() & 1;
    const uint8_t address = input.byte();
    const int channel = input.byte() % 9;
    const int count = input.byte();
    const int row = input.byte() % 70;

    fuzz::InputSerialLink serial(input, echo, kLongestAnswer);
    rxq::LinkContext& link = serial.link;
    rxq::LinkState& state = serial.state;
    if (rxq::openSerialLink(link) != 1)
        return 0;
    state.echoPresent = echo;
    state.replyOffset = echo ? 5 : 0;

    std::vector<rxq::UnitId> ids;
    std::vector<rxq::IoUnitState> states;
    rxq::ItuChange change;
    change.channel = channel;
    change.oldAddress = row;
    change.newAddress = count % 65;
    change.offsetCode = static_cast<uint8_t>(count);
    // The normal reply offset must be back after each exchange.
    fuzz::whileInputLasts(
        input, [&] { (void)rxq::readDioInputs(link, address); },
        [&] {
            (void)rxq::writeDioOutputs(link, address, static_cast<uint8_t>(count));
            requireNormalOffset(state);
        },
        [&] {
            if (rxq::readIoUnitIds(link, address, channel, count, ids) != 0)
                return;
            if (ids.size() > 64)
                std::abort();
            if (input.empty() || rxq::readIoUnitStates(link, address, channel, count, states) != 0)
                return;
            if (states.size() != ids.size())
                std::abort();
            for (size_t i = 0; i < ids.size(); ++i)
                (void)rxq::ioUnitStateText(rxq::ioUnitIdText(static_cast<int>(i), count, ids[i]), states[i].input,
                                           states[i].output);
        },
        [&] {
            (void)rxq::setIoUnitOutput(link, address, channel, row, count & 1);
            requireNormalOffset(state);
        },
        [&] {
            (void)rxq::sendItuOutputFrame(link, address, channel, row, static_cast<uint8_t>(count));
            requireNormalOffset(state);
        },
        [&] {
            (void)rxq::downloadItuChange(link, address, change);
            requireNormalOffset(state);
        });
    rxq::closeSerialLink(link);
    return 0;
}
