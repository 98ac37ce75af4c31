/*
 * Checks how command frames are put together and how replies are measured, without any line or
 * clock. Frames are built from a lead character, two address digits and a tail, and compared as
 * text up to their length. The other tests cover the hex conversion, the reply offset that depends
 * on whether the converter echoes, and the reply length for each command.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "link/commands.h"

namespace rxq {
namespace {

// Cuts by the frame's length and not at a zero byte, so binary tails survive the comparison.
std::string textOf(const CommandFrame& frame)
{
    return std::string(frame.bytes.begin(), frame.bytes.begin() + frame.length);
}

TEST(CommandSet, AddressDigitsAreUpperCaseHex)
{
    const struct {
        uint8_t address;
        const char* digits;
    } cases[] = {{0x00, "00"}, {0x0A, "0A"}, {0x5C, "5C"}, {0xFF, "FF"}};
    for (const auto& c : cases) {
        auto digits = formatAddressDigits(c.address);
        EXPECT_EQ(std::string(digits.begin(), digits.end()), c.digits);
    }
}

TEST(CommandSet, HexPairValueCountsLettersFrom55)
{
    // A pair is 16 * high + low, kept to a byte, with no check for valid digits: "7e" is 16 * 7 +
    // 46 = 158.
    const struct {
        const char* pair;
        int value;
    } cases[] = {
        {"00", 0}, {"1F", 31}, {"A0", 160}, {"FF", 255},
        {"7e", 158},  // lower case is not hexadecimal: 'e' counts 101 - 55
        {"G0", 0},    // 16 * 16 reduced to a byte
        {"0:", 3},    // above '9' is "other": 58 - 55
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexPairValue(c.pair[0], c.pair[1]), c.value) << c.pair;
}

TEST(CommandSet, FramesEndWithCarriageReturn)
{
    EXPECT_EQ(textOf(shortFrame('$', 0x1F, 'M')), "$1FM\r");
    EXPECT_EQ(textOf(channelFrame('*', 0x05, 3)), "*053\r");
    EXPECT_EQ(textOf(channelFrame('&', 0x05, 8)), "&058\r");
    EXPECT_EQ(textOf(buildFrame('%', 0x01, "02080600")), "%0102080600\r");
    // A raw tail may hold zero bytes, which is why the expected string below gives its length, 7,
    // explicitly.
    const uint8_t raw[] = {'3', 0x00, 0x07};
    CommandFrame download = buildFrame('/', 0xA0, raw);
    EXPECT_EQ(download.length, 7);
    EXPECT_EQ(textOf(download), std::string("/A03\0\x07\r", 7));
}

TEST(CommandSet, OverlongTailStillEndsInFrame)
{
    // 40 characters do not fit, so the tail is cut and the last byte is kept for the carriage
    // return.
    CommandFrame frame = buildFrame('S', 0x01, std::string(40, 'x'));
    EXPECT_EQ(frame.length, kMaxFrameLength);
    EXPECT_EQ(frame.bytes[kMaxFrameLength - 1], kCarriageReturn);
}

TEST(CommandSet, EchoOffsetIsRestoredOnEveryPath)
{
    for (bool echo : {true, false}) {
        LinkState state;
        state.echoPresent = echo;
        // With an echo the reply starts after the 5 bytes of a short frame such as "$1FM" CR;
        // without one it starts at 0.
        state.replyOffset = shortFrameOffset(state);
        {
            EchoOffsetGuard guard(state, 12);
            // The guard applies its offset only when there is an echo, so callers need not test
            // for it.
            EXPECT_EQ(state.replyOffset, echo ? 12 : 0);
        }
        EXPECT_EQ(state.replyOffset, echo ? 5 : 0);
        // The guard must also put the offset back while an exception unwinds, or the next short
        // exchange would read from the wrong place.
        try {
            EchoOffsetGuard guard(state, 9);
            throw std::runtime_error("exchange failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(state.replyOffset, echo ? 5 : 0);
    }
}

TEST(CommandSet, ReplyLengthsAsPassedToTheExchange)
{
    const struct {
        Command command;
        int offset;
        int units;
        int length;
    } cases[] = {
        {Command::Probe, 5, 0, 12},   {Command::Name, 5, 0, 17},       {Command::Counts, 5, 0, 25},
        {Command::WorkMode, 0, 0, 6}, {Command::Numbering, 5, 10, 21}, {Command::Ids, 5, 3, 35},
        {Command::Values, 0, 8, 38},  {Command::Reset, 5, 0, 10},      {Command::IoUnitStates, 5, 4, 19},
    };
    // The arguments are the offset and the number of units; commands without units pass 0.
    for (const auto& c : cases)
        EXPECT_EQ(commandInfo(c.command).reply.of(c.offset, c.units), c.length) << commandInfo(c.command).frame;
}

}  // namespace
}  // namespace rxq
