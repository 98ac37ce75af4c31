// The terminal's frame lengths, reply offsets, nominal reply lengths and answer texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/terminal.h"

namespace rxq {
namespace {

using namespace std::string_literals;

// Turns the reply text into the bytes a ReplyView is built on. The vector lives until the call has
// returned its own string, so the result does not depend on it.
std::string answer(const std::string& command, const std::string& reply, bool is6183 = false)
{
    const std::vector<uint8_t> bytes(reply.begin(), reply.end());
    return terminalAnswerText(command, ReplyView(bytes), is6183);
}

TEST(Terminal, FrameLengthByLeadAndModel)
{
    // The first character picks the length, and for '/' and '@' the model refines it: '@' is 10
    // bytes on a 6245 but 8 on a 6184. Unlisted leads, an empty input included, fall back to 5.
    const struct {
        char first;
        int model, length;
    } cases[] = {{'%', 5586, 12}, {'/', 6243, 9}, {'/', 6245, 9}, {'/', 6246, 9}, {'/', 6183, 5},
                 {'/', kTerminalNoModel, 5}, {'@', 6245, 10}, {'@', 6246, 10}, {'@', 6184, 8}, {'S', 0, 6},
                 {'$', 6245, 5}, {'#', 0, 5}, {'&', 0, 5}, {'\0', 0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(terminalFrameLength(c.first, c.model), c.length) << c.first << " " << c.model;
}

TEST(Terminal, ReplyStartsAfterTheWholeEcho)
{
    // A converter that echoes sends the whole frame back first, so the reply offset equals the
    // frame length. Without an echo the reply starts at 0.
    for (int n : {5, 6, 8, 9, 10, 12}) {
        EXPECT_EQ(terminalReplyOffset(n, true), n);
        EXPECT_EQ(terminalReplyOffset(n, false), 0);
    }
}

TEST(Terminal, NominalReplyLength)
{
    // For '$' the fourth character decides, from 6 bytes for 'R' to 22 for '6'. An unknown lead
    // such as 'X' gets 25.
    const struct {
        char first, fourth;
        int length;
    } cases[] = {{'#', '0', 14}, {'*', '1', 14}, {'^', '0', 14}, {'~', '0', 14}, {'$', '*', 18}, {'$', '2', 10},
                 {'$', 'E', 10}, {'$', '6', 22}, {'$', 'F', 9},  {'$', 'M', 11}, {'$', 'T', 8},  {'$', 'R', 6},
                 {'@', '0', 6},  {'%', '0', 4},  {'&', '0', 4},  {'/', '0', 4},  {'X', '0', 25}};
    for (const auto& c : cases)
        EXPECT_EQ(terminalNominalReplyLength(c.first, c.fourth), c.length) << c.first << c.fourth;
}

TEST(Terminal, AnswerTexts)
{
    // In the one-sensor replies eight bytes of identifier come before two of temperature. 0x01
    // 0x91 is 401 sixteenths, 25.0625, shown as +25.06. In 0x08 0xA2 the 0x08 marks a negative
    // value and 0xA2 is 162 sixteenths, 10.125, shown as -10.12. A reply without a CR is cut at
    // its nominal length, 6 for "$01R". Value replies show ten bytes, with zeros standing in for
    // those that did not arrive.
    const struct {
        const char* what;
        std::string command, reply;
        bool is6183;
        std::string text;
    } cases[] = {
        {"name up to its CR", "$01M\r", "!01RXQ5586\rXYZ", false, "!01RXQ5586"},
        {"no CR within the nominal length", "$01R\r", "!010ABCDEF", false, "!010AB"},
        {"values as hex", "#011\r", ">01\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\r"s, false,
         ">01--01 02 03 04 05 06 07 08 09 0A "},
        {"6183 humidity as characters", "#012\r", ">012:045.3,050.1, \r", true, ">01--045.3,050.1,"},
        {"same frame on another module", "#012\r", ">012:045.3,050.1, \r", false,
         ">01--32 3A 30 34 35 2E 33 2C 30 35 "},
        {"one sensor, negative temperature", "$01*\r",
         "!01\x28\x01\x02\x03\x04\x05\x06\x07\x08\xA2\r"s, false, "!01 2801020304050607 -10.12"},
        {"one sensor, positive temperature", "$01*\r",
         "!01\x28\x01\x02\x03\x04\x05\x06\x07\x01\x91\r"s, false, "!01 2801020304050607 +25.06"},
        {"a short reply reads as zeros", "&019\r", ">01\r", false, ">01--0D 00 00 00 00 00 00 00 00 00 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer(c.command, c.reply, c.is6183), c.text) << c.what;
}

TEST(Terminal, TypedFrameIsTrimmedAndCut)
{
    // Surrounding blanks go first, so a field of spaces gives an empty frame. What is left is cut
    // to 19 characters.
    EXPECT_EQ(terminalTypedFrame("   $01M                "), "$01M");
    EXPECT_EQ(terminalTypedFrame(std::string(50, ' ')), "");
    EXPECT_EQ(terminalTypedFrame("@01012345678901234567890"), "@010123456789012345");
}

TEST(Terminal, ResetFrameAndTargetSlot)
{
    // A reset needs both the '&' lead and a '9' in fourth place; either one alone is not enough.
    EXPECT_TRUE(isTerminalReset("&059"));
    EXPECT_FALSE(isTerminalReset("&051"));
    EXPECT_FALSE(isTerminalReset("$059"));
    ModuleTable t;
    t.moduleCount = 2;
    t.slots[0].address = 0x05;
    t.slots[1].address = 0xAB;
    t.slots[2].address = 0x77;  // beyond moduleCount
    // The digits are matched as upper-case hex within the first moduleCount slots. The leftover
    // 0x77 in slot 2 therefore gives -1, as does the lower-case "ab".
    EXPECT_EQ(moduleSlotOfDigits(t, '0', '5'), 0);
    EXPECT_EQ(moduleSlotOfDigits(t, 'A', 'B'), 1);
    EXPECT_EQ(moduleSlotOfDigits(t, '7', '7'), -1);
    EXPECT_EQ(moduleSlotOfDigits(t, 'a', 'b'), -1);
}

}  // namespace
}  // namespace rxq
