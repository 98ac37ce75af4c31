/*
 * Builds the command frames from fixed-width fields and reads single reply bytes behind the echo.
 * The text helpers clamp each number before formatting it, and the builders join the pieces in the
 * order the module expects.
 */
#include "io/io_frames.h"

#include <algorithm>
#include <string>

#include "modules/format_text.h"

namespace rxq {
namespace {

// Clamping keeps this to one valid channel: -1 gives '0', and a channel past the end gives the
// last one.
char channelDigit(int channel) { return static_cast<char>('0' + std::clamp(channel, 0, kChannels - 1)); }

std::string decimal2(int value)
{
    return formatText("%02d", std::clamp(value, 0, 99));
}

std::string hex2(int value)
{
    return formatText("%02X", static_cast<unsigned>(std::clamp(value, 0, 255)));
}

}  // namespace

CommandFrame dioInputsFrame(uint8_t address) { return shortFrame('#', address, '0'); }

CommandFrame dioOutputsFrame(uint8_t address, uint8_t outputs)
{
    // The outputs travel as one binary byte, not as two hex characters like the values below.
    const uint8_t raw[] = {outputs};
    return buildFrame('/', address, std::span<const uint8_t>(raw));
}

CommandFrame ioUnitIdsFrame(uint8_t address, int channel) { return shortFrame('^', address, channelDigit(channel)); }

CommandFrame ioUnitStatesFrame(uint8_t address, int channel) { return shortFrame('~', address, channelDigit(channel)); }

CommandFrame ioUnitOutputFrame(uint8_t address, int channel, int position, bool on)
{
    return buildFrame('@', address, std::string(1, channelDigit(channel)) + hex2(position) + (on ? "0" : "1"));
}

CommandFrame ituOutputFrame(uint8_t address, int channel, int number, uint8_t value)
{
    // Channel 2, number 7 and value 0xA0 give "207A0": the number is decimal, the value hex.
    return buildFrame('/', address, std::string(1, channelDigit(channel)) + decimal2(number) + hex2(value));
}

CommandFrame ituAddressFrame(uint8_t address, int channel, int oldAddress, int newAddress)
{
    // Moving unit 5 of channel 1 to 12 gives "105112".
    return buildFrame('@', address, std::string(1, channelDigit(channel)) + decimal2(oldAddress) + "1" + decimal2(newAddress));
}

CommandFrame ituOffsetFrame(uint8_t address, int channel, int unitAddress, uint8_t code)
{
    return buildFrame('@', address, std::string(1, channelDigit(channel)) + decimal2(unitAddress) + "2" + hex2(code));
}

uint8_t replyByte(const LinkState& state, int i)
{
    // The sum is checked at both ends, so a negative position also reads as 0.
    const long at = static_cast<long>(state.replyOffset) + i;
    return at >= 0 && at < kRxBufferSize ? state.rxBuffer[static_cast<size_t>(at)] : 0;
}

bool replyAccepted(const LinkState& state) { return replyByte(state, 0) == static_cast<uint8_t>(kAccepted); }

}  // namespace rxq
