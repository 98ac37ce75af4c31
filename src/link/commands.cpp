/*
 * Builds the frames sent to the modules and holds the table of commands with their request and
 * reply lengths. The text and channel builders all end in the byte version of buildFrame, which
 * alone places the address digits and the CR and limits the length. EchoOffsetGuard adjusts the
 * shared LinkState around a frame that is not five bytes long, so that the exchange code can tell
 * the echo from the reply.
 */
#include "link/commands.h"

#include <algorithm>

namespace rxq {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int digitValue(char c)
{
    // Unsigned, so that a byte from 0x80 up takes the letter branch instead of comparing as a
    // negative number.
    auto code = static_cast<unsigned char>(c);
    return code <= '9' ? code - '0' : code - 55;
}

constexpr ReplyLength fixed(int base) { return {base, false, 0}; }
// The echo offset is added when the length is worked out: Ids for 3 units with offset 5 gives 6 +
// 5 + 8 * 3 = 35.
constexpr ReplyLength afterOffset(int base, int perUnit = 0) { return {base, true, perUnit}; }

// Probe has to stay first, since commandInfo falls back on the front entry.
constexpr std::array<CommandInfo, 25> kCommands{{
    {Command::Probe, "$AAM", 5, fixed(12), '!'},
    {Command::TypeCodes, "$AA2", 5, afterOffset(12), '!'},
    {Command::Name, "$AAM", 5, afterOffset(12), '!'},
    {Command::Firmware, "$AAF", 5, afterOffset(12), '!'},
    {Command::Faults, "$AAE", 5, afterOffset(12), '!'},
    {Command::Counts, "$AA6", 5, fixed(25), '!'},
    {Command::ChannelMasks, "$AAT", 5, afterOffset(12), '!'},
    {Command::WorkMode, "$AAR", 5, afterOffset(6), '!'},
    {Command::Numbering, "*AAn", 5, afterOffset(6, 1), '>'},
    {Command::Configure, "%AANNTTCCFF", 12, afterOffset(6), '!'},
    {Command::StorageMode, "$AAW", 5, afterOffset(6), '!'},
    {Command::SearchMode, "$AAN", 5, afterOffset(6), '!'},
    {Command::Reset, "&AA9", 5, fixed(10), '>'},
    {Command::Ids, "&AAn", 5, afterOffset(6, 8), '>'},
    {Command::Values, "#AAn", 5, afterOffset(6, 4), '>'},
    {Command::DownloadNumber, "/AAn", 7, afterOffset(5), '!'},
    {Command::Humidity6183, "#AA2", 5, afterOffset(19), 0},
    {Command::Inputs6183, "#AA0", 5, afterOffset(6), 0},
    {Command::Outputs6183, "/AA", 5, afterOffset(6), 0},
    {Command::IoUnitIds, "^AAn", 5, afterOffset(6, 8), 0},
    {Command::IoUnitStates, "~AAn", 5, afterOffset(6, 2), 0},
    {Command::IoUnitOutput, "@AAnUUs", 8, afterOffset(6), '!'},
    {Command::ItuOutput, "/AAnNNVV", 9, afterOffset(5), '!'},
    {Command::ItuAddress, "@AAnOO1NN", 10, afterOffset(5), '!'},
    {Command::ItuOffset, "@AAnUU2CC", 10, afterOffset(5), '!'},
}};

}  // namespace

std::array<char, 2> formatAddressDigits(uint8_t address)
{
    return {kHexDigits[address >> 4], kHexDigits[address & 0x0F]};
}

// Keeps the low byte only: 0x1A3 gives "A3" and -1 gives "FF".
std::string hexByteText(int value)
{
    const auto digits = formatAddressDigits(static_cast<uint8_t>(value & 0xFF));
    return std::string(digits.begin(), digits.end());
}

// '1' and 'F' give 1 * 16 + 15 = 31. Characters are not checked, and a result beyond a byte wraps.
uint8_t hexPairValue(char high, char low)
{
    return static_cast<uint8_t>(digitValue(high) * 16 + digitValue(low));
}

CommandFrame buildFrame(char lead, uint8_t address, std::span<const uint8_t> tail)
{
    CommandFrame frame;
    auto digits = formatAddressDigits(address);
    frame.bytes[0] = static_cast<uint8_t>(lead);
    frame.bytes[1] = static_cast<uint8_t>(digits[0]);
    frame.bytes[2] = static_cast<uint8_t>(digits[1]);
    // 12 bytes are left for the tail. A tail of 20 is cut to 12, which puts the CR in the last
    // place, index 15, and makes the length 16.
    size_t room = frame.bytes.size() - 4;  // lead, two digits and the CR
    size_t count = std::min(tail.size(), room);
    std::copy_n(tail.begin(), count, frame.bytes.begin() + 3);
    frame.bytes[3 + count] = kCarriageReturn;
    frame.length = static_cast<int>(count) + 4;
    return frame;
}

CommandFrame buildFrame(char lead, uint8_t address, std::string_view tail)
{
    return buildFrame(lead, address, std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
}

// The view points at the parameter itself, which is enough because buildFrame copies the tail
// before returning.
CommandFrame shortFrame(char lead, uint8_t address, char command)
{
    return buildFrame(lead, address, std::string_view(&command, 1));
}

// A channel outside 0..8 is clamped, so the frame keeps its five bytes; 9 becomes '8', which
// addresses every channel.
CommandFrame channelFrame(char lead, uint8_t address, int channel)
{
    return shortFrame(lead, address, static_cast<char>('0' + std::clamp(channel, 0, kAllChannels)));
}

// sendAndWait takes anything beyond replyOffset as a reply. With the offset left at 5, the echo of
// a nine-byte frame would already pass for one.
EchoOffsetGuard::EchoOffsetGuard(LinkState& state, int frameLength) : state_(state)
{
    state_.replyOffset = state_.echoPresent ? frameLength : 0;
}

// Works the offset out afresh from echoPresent rather than restoring a saved value, so an inner
// guard that ends does not bring back an outer guard's offset.
EchoOffsetGuard::~EchoOffsetGuard()
{
    state_.replyOffset = shortFrameOffset(state_);
}

std::span<const CommandInfo> commandList()
{
    return kCommands;
}

const CommandInfo& commandInfo(Command command)
{
    for (const CommandInfo& info : kCommands)
        if (info.command == command)
            return info;
    return kCommands.front();
}

}  // namespace rxq
