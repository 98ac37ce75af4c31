// The pure core of the IO dialogs: active-low bytes, frames, unit lines, the 4772 offset and the
// typed ITU addresses.
#include <gtest/gtest.h>

#include <string>

#include "io/io_bits.h"
#include "link/commands.h"
#include "io/io_frames.h"
#include "io/io_unit_lines.h"
#include "io/itu_entries.h"

namespace rxq {
namespace {

// Checks the conversions and frame builders on their own, with no dialog, line or simulator. Most
// tests run a table of inputs against literal results, so a change in a format shows up as a
// difference in bytes. Frames are compared as strings with their closing CR, and this helper takes
// just the first length bytes because the frame's buffer may be longer.
std::string text(const CommandFrame& f) { return std::string(f.bytes.begin(), f.bytes.begin() + f.length); }

TEST(DioBits, ActiveLowBothWays)
{
    ChannelFlags all{};
    all.fill(true);
    EXPECT_EQ(activeLowByte(all), 0x00);
    EXPECT_EQ(activeLowByte(ChannelFlags{}), 0xFF);
    EXPECT_EQ(channelsOnActiveLow(0xFE), (ChannelFlags{true, false, false, false, false, false, false, false}));
    EXPECT_EQ(channelsOnActiveLow(0xFF), ChannelFlags{});
    // Patrol copies 0x5A: the boxes are checked exactly where its bits are 0, and give 0x5A again.
    const ChannelFlags boxes = channelsOnActiveLow(0x5A);
    // 5A is 0101 1010, with zeros at bits 0, 2, 5 and 7; the flags list channel 0 first.
    EXPECT_EQ(boxes, (ChannelFlags{true, false, true, false, false, true, false, true}));
    EXPECT_EQ(activeLowByte(boxes), 0x5A);
    EXPECT_EQ(byteOfBits(bitsSet(0xA5)), 0xA5);
    // bitsSet is the active-high reading: 0x81 turns on channels 0 and 7, where
    // channelsOnActiveLow would turn on the other six.
    EXPECT_EQ(bitsSet(0x81), (ChannelFlags{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(hexByteText(0x0A), "0A");
}

TEST(IoFrames, EveryFrameByteForByte)
{
    // In the unit output frames the channel is one hex digit and "on" is sent as 0: address AA,
    // unit 3, channel 10, on gives "@AA30A0". ITU addresses take two decimal digits, so 300
    // becomes 99 and -4 becomes 00.
    struct Case {
        CommandFrame frame;
        std::string bytes;
    } cases[] = {
        {dioInputsFrame(0x56), "#560\r"},
        {dioOutputsFrame(0x56, 0x5A), "/56\x5A\r"},
        {dioOutputsFrame(0x56, 0x0D), "/56\r\r"},  // a raw byte may look like the CR
        {ioUnitIdsFrame(0x67, 1), "^671\r"},
        {ioUnitStatesFrame(0x67, 1), "~671\r"},
        {ioUnitOutputFrame(0xAA, 3, 10, true), "@AA30A0\r"},
        {ioUnitOutputFrame(0x67, 0, 1, false), "@670011\r"},
        {ituOutputFrame(0x89, 1, 8, 0x5A), "/891085A\r"},
        {ituAddressFrame(0x89, 1, 7, 12), "@891071" "12\r"},
        {ituOffsetFrame(0x89, 1, 12, 0xF3), "@891122F3\r"},
        {ituAddressFrame(0x89, 1, 300, -4), "@891991" "00\r"},  // clamped: the frame keeps its length
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.frame), c.bytes);
}

TEST(IoFrames, ReplyBytesAfterTheEcho)
{
    LinkState state;
    const std::string reply = "/56Z\r!56Z\r";
    std::copy(reply.begin(), reply.end(), state.rxBuffer.begin());
    // The echo "/56Z\r" fills the first five bytes, so the reply starts at 5 and its byte 3 is at
    // index 8. At offset 0 the echo's '/' stands where the accepting '!' should be.
    state.replyOffset = 5;
    EXPECT_EQ(replyByte(state, 3), 'Z');
    EXPECT_TRUE(replyAccepted(state));
    state.replyOffset = 0;
    EXPECT_FALSE(replyAccepted(state));
    state.replyOffset = kRxBufferSize - 1;
    EXPECT_EQ(replyByte(state, 3), 0);  // beyond the buffer
}

TEST(IoUnitLines, PrefixIdAndSignedStates)
{
    const uint8_t id[8] = {0x3A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xC7};
    // The trailing space belongs to the text, since the state is appended directly to it. A
    // missing number is shown as "--".
    const std::string numbered = ioUnitIdText(3, 12, id);
    EXPECT_EQ(numbered, "03(12)->3A 01 02 03 04 05 06 C7 ");
    EXPECT_EQ(ioUnitIdText(10, std::nullopt, id), "10(--)->3A 01 02 03 04 05 06 C7 ");
    EXPECT_EQ(ioUnitStateText(numbered, 0, 1), numbered + "--0/1");
    // State bytes print as signed numbers: FF becomes -1, which after the "--" separator gives
    // three dashes.
    EXPECT_EQ(ioUnitStateText("x", 0xFF, 0x01), "x---1/1");
}

TEST(ItuOffset, CodesPositionsAndTexts)
{
    struct Case {
        int offset;
        uint8_t code;
        const char* text;
    } cases[] = {{+3, 0xA3, "+3"}, {-3, 0xF3, "-3"}, {0, 0xA0, "+0"}, {+15, 0xAF, "+15"}, {-15, 0xFF, "-15"},
                 {-1, 0xF1, "-1"}};
    // Positions run from 0 to 30 for offsets from -15 to +15. An offset of -3 is position 12 and
    // code F3; +3 is position 18 and code A3. Zero takes the plus code, A0.
    for (const Case& c : cases) {
        EXPECT_EQ(offsetCodeOfPosition(c.offset + 15), c.code) << c.offset;
        EXPECT_EQ(offsetText(c.offset + 15), c.text);
    }
    // Bit 4 is the sign and the low four bits the size, so 0x13 is -3 and 0x10 is plain 0. The top
    // three bits are ignored: 0xE5 reads as +5.
    struct Stored {
        uint8_t setting;
        int offset;
    } stored[] = {{0x13, -3}, {0x05, +5}, {0x00, 0}, {0x10, 0}, {0x1F, -15}, {0x0F, +15}, {0xE5, +5}};
    for (const Stored& s : stored)
        EXPECT_EQ(offsetPositionOfSetting(s.setting) - 15, s.offset) << int(s.setting);
    // Every code read back as the module stores it (bit 4 the sign) opens at the same position.
    for (int p = 0; p <= 30; ++p) {
        const uint8_t code = offsetCodeOfPosition(p);
        // Turns the code sent into the form stored: F3 becomes 0x13 and A3 becomes 0x03.
        const uint8_t setting = code >= 0xF0 ? static_cast<uint8_t>(0x10 | (code - 0xF0)) : static_cast<uint8_t>(code - 0xA0);
        EXPECT_EQ(offsetPositionOfSetting(setting), p);
    }
}

TEST(ItuAddressEntry, OneOrTwoDigitsUpTo64)
{
    struct Case {
        const char* typed;
        AddressEntryKind kind;
        int value;
    } cases[] = {
        {"12", AddressEntryKind::Valid, 12}, {"5", AddressEntryKind::Valid, 5},   {"64", AddressEntryKind::Valid, 64},
        {"00", AddressEntryKind::Valid, 0},  {"", AddressEntryKind::Empty, 0},    {"1A", AddressEntryKind::Refused, 0},
        {" 1", AddressEntryKind::Refused, 0}, {"99", AddressEntryKind::Refused, 0}, {"65", AddressEntryKind::Refused, 0},
        {"300", AddressEntryKind::Refused, 0}, {"-1", AddressEntryKind::Refused, 0},
    };
    for (const Case& c : cases) {
        const AddressEntry e = parseItuAddress(c.typed);
        EXPECT_EQ(e.kind, c.kind) << c.typed;
        // Empty and refused entries also carry 0, the value of a valid "00", so a caller must look
        // at kind before using value.
        EXPECT_EQ(e.value, c.value) << c.typed;
    }
}

}  // namespace
}  // namespace rxq
