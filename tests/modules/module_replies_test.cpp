/*
 * Feeds hand-written replies to the module reply functions and checks the fields they leave in a
 * ModuleRecord, the form checks that accept or refuse a reply, and the list of numbering reads a
 * module needs. Text becomes bytes through Reply and goes to a decoder as a view. The type and
 * model codes choose the layout that decodeCounts, paramReplyInForm and numberingReads apply, so
 * they have to be in the record before those calls. Many tests fill fields with a marker value
 * first, to tell a field that was written from one left alone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "link/commands.h"
#include "modules/module_replies.h"

namespace rxq {
namespace {

using namespace std::string_literals;

// Holds the bytes of one reply. A temporary Reply lives until the end of the full expression, so
// its view can be passed straight to a decoder; a view kept in a variable would need a named Reply
// beside it.
struct Reply {
    std::vector<uint8_t> bytes;
    // A std::string argument keeps zero bytes inside the reply, which is why binary replies carry
    // the s suffix. A plain literal converted here would end at its first zero byte. Going through
    // uint8_t also makes '\xC8' count as 200 where char is signed.
    explicit Reply(const std::string& text) : bytes(text.begin(), text.end()) {}
    ReplyView view() const { return ReplyView(bytes); }
};

// Sets just the two codes that select a layout. The address keeps the record's initial value, so a
// test that checks the sender must set it itself.
ModuleRecord moduleOf(int typeCode, int modelCode)
{
    ModuleRecord m;
    m.typeCode = typeCode;
    m.modelCode = modelCode;
    return m;
}

TEST(ModuleReplies, ModelCodeFromNameWithFallbacks)
{
    // The four characters after "RXQ" are summed by place, which gives 5*1000 + 5*100 + 17*10 + 4
    // = 5674 for "55A4". The result must lie strictly between 5583 and 6583; otherwise, as with an
    // empty name, the code is 5583.
    const struct {
        const char* name;
        int model;
    } cases[] = {
        {"RXQ6184", 6184}, {"RXQ5584", 5584}, {"RXQ6582", 6582},
        {"RXQ5583", 5583},  // not greater than 5583
        {"RXQ6583", 5583},  // not less than 6583
        {"RXQ55A4", 5674},  // 'A' counts 17 as a digit: the code lands in range
        {"RXQ-123", 5583}, {"", 5583},
    };
    for (const auto& c : cases) {
        ModuleRecord m;
        // The name starts at character 3, after the lead and the two address digits. For the empty
        // name the reply is just "!01" and CR.
        decodeName(m, Reply("!01"s + c.name + "\r").view());
        EXPECT_EQ(m.modelCode, c.model) << c.name;
    }
}

// One record passes through three decoders, as each fills its own fields. The type reply holds hex
// pairs from character 3: "81" is the type code and "0A", at characters 7 and 8, the format code.
TEST(ModuleReplies, IdentityReplies)
{
    ModuleRecord m;
    decodeTypeCodes(m, Reply("!0181060A\r").view());
    decodeName(m, Reply("!01RXQ6245\r").view());
    decodeFirmware(m, Reply("!01V2.13\r").view());
    EXPECT_EQ(m.typeCode, 0x81);
    EXPECT_EQ(m.formatCode, 0x0A);
    // EXPECT_STREQ reads up to a zero byte, so this also requires the stored name to be terminated
    // and to leave out the CR.
    EXPECT_STREQ(m.moduleName.data(), "RXQ6245");
    EXPECT_EQ(m.modelCode, 6245);
    EXPECT_STREQ(m.firmwareVersion.data(), "V2.13");
}

TEST(ModuleReplies, FaultsOnlyFromAnAcceptedReply)
{
    ModuleRecord m;
    decodeFaults(m, Reply("!0103F00A\r").view());
    EXPECT_EQ(m.faultCode, 0x03);
    EXPECT_EQ(m.errorChannels, 0xF0);
    EXPECT_EQ(m.warningChannels, 0x0A);
    // The same record is used again on purpose: a refused reply must wipe the fault and both masks
    // from the accepted one, not leave them standing.
    decodeFaults(m, Reply("?0103F00A\r").view());
    EXPECT_EQ(m.faultCode, kNoFault);
    EXPECT_EQ(m.errorChannels, 0);
    EXPECT_EQ(m.warningChannels, 0);
}

TEST(ModuleReplies, WorkMode)
{
    const struct {
        const char* reply;
        uint8_t mode;
    } cases[] = {{"!010\r", kWorkModeSearch}, {"!011\r", kWorkModeStorage}, {"!012\r", kWorkModeNormal},
                 {"?011\r", kWorkModeNormal}, {"", kWorkModeNormal}};
    for (const auto& c : cases) {
        ModuleRecord m;
        // 0x55 is none of the expected modes, so the cases that end in the normal mode show that
        // decodeWorkMode wrote it, even for an empty reply.
        m.workMode = 0x55;
        decodeWorkMode(m, Reply(c.reply).view());
        EXPECT_EQ(m.workMode, c.mode) << c.reply;
    }
}

TEST(ModuleReplies, ChannelMasksOfMixedModules)
{
    ModuleRecord m = moduleOf(0, 6245);
    decodeChannelMasks(m, Reply("!010C03\r").view());
    EXPECT_EQ(m.ituChannelMask, 0x0C);
    EXPECT_EQ(m.sensorChannelMask, 0x03);
    // Decoding into the record that already holds 0x0C and 0x03 shows that a refused reply sets
    // both masks to zero.
    decodeChannelMasks(m, Reply("?010C03\r").view());
    EXPECT_EQ(m.ituChannelMask, 0);
    EXPECT_EQ(m.sensorChannelMask, 0);
}

// One reply with the codes that select its layout and the result expected. The total is the sum of
// the eight counts, for example 0x40 + 0x10 = 80 in the 0x83 case.
struct CountsCase {
    const char* what;
    int typeCode;
    int modelCode;
    // A std::string and not a char pointer, because the raw layouts contain zero bytes that would
    // cut a C string short.
    std::string reply;
    std::array<uint8_t, 8> counts;
    int total;
};

// Test lists show the case's name, not its bytes.
void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.what; }

// Needs no state of its own; it ties the parameter type to the tests instantiated below.
class CountLayouts : public ::testing::TestWithParam<CountsCase> {};

TEST_P(CountLayouts, DecodeByModel)
{
    const CountsCase& c = GetParam();
    ModuleRecord m = moduleOf(c.typeCode, c.modelCode);
    m.channelSensorCount.fill(0x77);  // stale values must not survive
    decodeCounts(m, Reply(c.reply).view());
    // The mask is expected from characters 3 and 4 in every layout. For the 6183 the same pair is
    // also the first count, 0x03, and the unknown layout still gets its mask 0xFF although its
    // counts are zero. A new case therefore needs a reply of at least five characters.
    EXPECT_EQ(m.channelMask, hexPairValue(c.reply[3], c.reply[4]));
    EXPECT_EQ(m.channelSensorCount, c.counts);
    EXPECT_EQ(m.sensorTotal, c.total);
}

// Type 0x80 appears with both 5583 and 6183, which pins the order of the rules: the model 6183
// must win over the type. In the 5784 case only the pair "10" is a count, 16; the pairs after it
// are alarm settings and must not show up as channels.
INSTANTIATE_TEST_SUITE_P(
    Models, CountLayouts,
    ::testing::Values(
        CountsCase{"sensor bus", 0x80, 5583, "!01FF0102030405060708\r", {1, 2, 3, 4, 5, 6, 7, 8}, 36},
        CountsCase{"sensor bus 0x83", 0x83, 5884, "!010340100000000000000\r", {0x40, 0x10, 0, 0, 0, 0, 0, 0}, 80},
        CountsCase{"ITU range", 0x00, 6260, "!010F0A0B0C0D00000000\r", {10, 11, 12, 13, 0, 0, 0, 0}, 46},
        // 6183 reads its pairs from character 3, before the sensor-bus rule
        CountsCase{"6183", 0x80, 6183, "!0103A5000000000000\r", {0x03, 0xA5, 0, 0, 0, 0, 0, 0}, 0xA8},
        // 6184: raw bytes, sensors from character 5, units from character 13
        CountsCase{"6184", 0x00, 6184, "!01FF\x05\x00\x02\x00\x00\x00\x00\x01\x03\x03\x00\x00\x00\x00\x00\x00\r"s,
                   {5, 0, 2, 0, 0, 0, 0, 1}, 8},
        CountsCase{"5786", 0x00, 5786, "!0107\x04\x02\x01UA\x5A\x14\x02\x05\x01\x02\x03\x04\x01\x00\r"s,
                   {4, 2, 1, 0, 0, 0, 0, 0}, 7},
        CountsCase{"5784", 0x00, 5784, "!0101105F3C0F00FF0103\r", {0x10, 0, 0, 0, 0, 0, 0, 0}, 16},
        // a model without a defined count layout has no channels
        CountsCase{"unknown layout", 0x00, 5584, "!01FF0102030405060708\r", {0, 0, 0, 0, 0, 0, 0, 0}, 0}),
    [](const auto& info) {
        // googletest refuses parameter names with spaces and needs them unique within the suite,
        // so two descriptions must not differ in punctuation alone. "sensor bus 0x83" becomes
        // "sensor_bus_0x83".
        std::string name = info.param.what;
        // The reference lets the loop change the name in place. The cast matters because isalnum
        // is undefined for a negative char other than EOF.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ModuleReplies, IoUnitModuleCountsItsUnits)
{
    // Characters 5 to 12 are the sensor counts and 13 to 20 the unit counts. The 9 in the last
    // place shows that all eight unit bytes are read: 3 + 3 + 9 = 15.
    ModuleRecord m = moduleOf(0, 6184);
    decodeCounts(m, Reply("!01FF\x05\x00\x02\x00\x00\x00\x00\x01\x03\x03\x00\x00\x00\x00\x00\x09\r"s).view());
    EXPECT_EQ(m.channelItuCount, (std::array<uint8_t, 8>{3, 3, 0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(m.ituTotal, 15);
}

TEST(ModuleReplies, StorageAlarmsOfTheHumidityModel)
{
    // In this raw layout three counts stand at characters 5 to 7, the temperature limits at 8 and
    // 9, the humidity limits at 10 and 11, the two hystereses at 12 and 13, and the enables from
    // 14 to 19.
    ModuleRecord m = moduleOf(0, 5786);
    // A reference, so the checks below see what decodeCounts writes into the record later; a copy
    // would keep the old values.
    const StorageAlarmParams& a = m.alarms;
    // 'U' = 85 and 'A' = 65: limits 30 and 10 degrees
    decodeCounts(m, Reply("!0107\x04\x02\x01UA\x5A\x14\x02\x05\x01\x02\x03\x04\x01\x00\r"s).view());
    // Temperature limits travel with 55 added, so 85 - 55 = 30 and 65 - 55 = 10. Humidity limits
    // have no such offset: 0x5A is simply 90.
    EXPECT_EQ(a.highTempLimit, 30);
    EXPECT_EQ(a.lowTempLimit, 10);
    EXPECT_EQ(a.highHumLimit, 90);
    EXPECT_EQ(a.lowHumLimit, 20);
    EXPECT_EQ(a.tempHysteresis, 2);
    EXPECT_EQ(a.humHysteresis, 5);
    EXPECT_EQ(a.tempAlarmEnable, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(a.humAlarmEnable, (std::array<uint8_t, 2>{1, 0}));
}

TEST(ModuleReplies, StorageAlarmsFromThePairs)
{
    ModuleRecord m = moduleOf(0, 5785);
    StorageAlarmParams& a = m.alarms;
    // The pair layout carries no humidity settings. These leftovers must come back as zero, so
    // that limits from an earlier decode do not stay in force.
    a.highHumLimit = 99;
    a.humAlarmEnable = {7, 7};
    // pairs: count 0x10, high 0x5F - 55 = 40, low 0x2D - 55 = -10, enables 0F 00 FF 01, hysteresis 03
    decodeCounts(m, Reply("!0101105F2D0F00FF0103\r").view());
    EXPECT_EQ(a.highTempLimit, 40);
    // The offset of 55 allows limits below zero, so the field has to be signed.
    EXPECT_EQ(a.lowTempLimit, -10);
    EXPECT_EQ(a.tempAlarmEnable, (std::array<uint8_t, 4>{0x0F, 0x00, 0xFF, 0x01}));
    EXPECT_EQ(a.tempHysteresis, 3);
    EXPECT_EQ(a.highHumLimit, 0);
    EXPECT_EQ(a.humAlarmEnable, (std::array<uint8_t, 2>{0, 0}));
}

TEST(ModuleReplies, NumberingAcceptedAndRejected)
{
    // Character 3 must be 0x00, character 4 is the count and the numbers follow from character 5.
    // The fourth expected value tells the outcomes apart: three numbers leave it at 0x55, a count
    // of zero clears it, and a refused reply touches none of the four.
    const struct {
        const char* what;
        std::string reply;
        bool accepted;
        std::array<uint8_t, 4> first;
    } cases[] = {
        {"three numbers", ">01\x00\x03\x09\x08\x07\r"s, true, {9, 8, 7, 0x55}},
        {"no numbers zeroes the channel", ">01\x00\x00\r"s, true, {0, 0, 0, 0}},
        {"character 3 not 0x00", ">01\x01\x03\x09\x08\x07\r"s, false, {0x55, 0x55, 0x55, 0x55}},
        {"not a data reply", "!01\x00\x03\x09\x08\x07\r"s, false, {0x55, 0x55, 0x55, 0x55}},
    };
    for (const auto& c : cases) {
        ModuleRecord m;
        m.sensorNumbers[2].fill(0x55);
        EXPECT_EQ(decodeNumbering(m, 2, Reply(c.reply).view()), c.accepted) << c.what;
        // An accepted reply with no numbers still marks the numbers as loaded; a refused one
        // leaves the mark unset.
        EXPECT_EQ(m.numbersLoaded, c.accepted) << c.what;
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), m.sensorNumbers[2].begin())) << c.what;
    }
}

TEST(ModuleReplies, NumberingCountIsBoundedByChannelAndReply)
{
    // A count of 200 fills the 64 places of the channel and nothing beyond it.
    std::string reply = ">01\x00\xC8"s + std::string(200, '\x21') + "\r";
    ModuleRecord m;
    // The next channel's row serves as a guard: a copy running past the 64 places of channel 3
    // would overwrite its first 0x55.
    m.sensorNumbers[4].fill(0x55);
    ASSERT_TRUE(decodeNumbering(m, 3, Reply(reply).view()));
    EXPECT_TRUE(std::all_of(m.sensorNumbers[3].begin(), m.sensorNumbers[3].end(), [](uint8_t b) { return b == 0x21; }));
    EXPECT_EQ(m.sensorNumbers[4][0], 0x55);
    // The stored count is what was kept, 64, not the 200 the reply announced.
    EXPECT_EQ(m.numbersRead[3], 64);

    // A count that lies about a reply at the end of the buffer copies only what is there.
    std::array<uint8_t, kRxBufferSize> buffer{};
    const std::string tail = ">01\x00\xFF\x01\x02"s;
    std::copy(tail.begin(), tail.end(), buffer.end() - static_cast<long>(tail.size()));
    LinkState state;
    state.rxBuffer = buffer;
    // The reply takes the last seven bytes of the buffer. After lead, address, character 3 and
    // count only two bytes are left, although the count says 255.
    state.replyOffset = kRxBufferSize - static_cast<int>(tail.size());
    ModuleRecord n;
    n.sensorNumbers[0].fill(0x55);
    // There is no CR in this reply and it is still accepted: decodeNumbering does not check the
    // whole form, which is the work of the separate form checks.
    ASSERT_TRUE(decodeNumbering(n, 0, replyIn(state)));
    EXPECT_EQ(n.sensorNumbers[0][0], 1);
    EXPECT_EQ(n.sensorNumbers[0][1], 2);
    EXPECT_EQ(n.sensorNumbers[0][2], 0x55);
    EXPECT_EQ(n.numbersRead[0], 2);  // only these two numbers are known
}

TEST(ModuleReplies, ReadsPastTheBufferGiveZero)
{
    LinkState state;
    // A mark in the very last byte: if the offset were clamped to the last byte instead of the
    // end, at(0) would return '!' and not 0.
    state.rxBuffer.back() = '!';
    state.replyOffset = kRxBufferSize + 40;  // clamped to the end of the buffer
    ReplyView reply = replyIn(state);
    EXPECT_EQ(reply.size(), 0u);
    EXPECT_EQ(reply.at(0), 0);
    // A pair past the end must give what two zero characters give, so hexPair needs no length
    // check by its caller.
    EXPECT_EQ(reply.hexPair(3), hexPairValue(0, 0));
}

TEST(ModuleReplies, ReplyFormTakesOnlyAWholeReplyOfTheModule)
{
    // The expected length of 5 is the lead, two address digits, one data byte and CR. The CR is
    // looked for at the fifth place and not searched for, so a data byte of 0x0D does not end the
    // reply early.
    const struct {
        std::string bytes;
        int received;
        bool inForm;
    } cases[] = {
        {"!56\x7E\r", 5, true},
        {"!56\x0D\r", 5, true},    // a data byte that happens to be CR
        {"\"56\x7E\r", 5, false},  // lead with one bit flipped
        {">56\x7E\r", 5, false},   // another lead
        {"!57\x7E\r", 5, false},   // another module's address
        {"!5V\x7E\r", 5, false},
        {"!56\x7E\x0C", 5, false}, // CR flipped
        {"!56\x7E", 4, false},      // cut short: the fill byte where CR belongs
        {"!56\r", 4, false},        // the byte missing
        {"!56\x7E\r\x01", 6, false}, // noise after the CR
        {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replyInForm(Reply(c.bytes).view(), c.received, '!', 0x56, 5), c.inForm) << ::testing::PrintToString(c.bytes);
}

TEST(ModuleReplies, TypeCodesOnlyInForm)
{
    // Ten characters: lead, two address digits, three hex pairs and CR. The result is empty when
    // the form fails, so a caller has to test it before using the codes.
    EXPECT_EQ(typeCodesInForm(Reply("!0180060A\r").view(), 10, 0x01), (TypeCodes{0x80, 0x06, 0x0A}));
    // Each of these breaks one rule: a lower-case digit, a character that is no hex digit, LF for
    // CR, another address, another lead, and a missing CR.
    for (const std::string bad : {"!0180060a\r", "!01800G0A\r", "!0180060A\n", "!02800600\r", "?01800600\r",
                                  "!01800600"})
        EXPECT_FALSE(typeCodesInForm(Reply(bad).view(), static_cast<int>(bad.size()), 0x01)) << bad;
    // A flipped bit in the format code still has the form: only a second read can tell.
    EXPECT_EQ(typeCodesInForm(Reply("!01800680\r").view(), 10, 0x01)->formatCode, 0x80);
}

TEST(ModuleReplies, ParameterRepliesInFormByCommandAndLayout)
{
    // The raw 5786 reply is 21 bytes long and the raw 6184 reply 22. Their bytes can hold any
    // value, so length, lead, address and CR are what can be checked.
    const std::string raw5786 = "!0107\x02\x01\x00\x50\x28\x5A\x0A\x02\x03\x01\x01\x00\x00\x01\x00\r"s;
    const std::string raw6184 = "!01FF\x02\x01\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\r"s;
    // What counts as a whole reply depends on the command. Faults, ChannelMasks and WorkMode
    // accept a short reply with another lead, since their decoders turn it into defaults, while
    // Counts refuses "?01". An eight-pair count reply has 3 + 2 + 16 + 1 = 22 characters; the
    // 6183's has no separate mask and so 20.
    const struct {
        Command which;
        int typeCode;
        int modelCode;
        std::string bytes;
        // Where the reply began in the receive buffer, nonzero behind an echo. With 5, a count
        // reply of 21 characters passes without its CR; the same 21 with offset 0 fail, and so do
        // 20 with offset 5.
        int replyOffset;
        bool inForm;
    } cases[] = {
        {Command::TypeCodes, 0x80, 5586, "!01800600\r", 0, true},
        {Command::Name, 0x80, 5586, "!01RXQ5586\r", 0, true},
        {Command::Name, 0x80, 5586, "!01RXQ558\r", 0, false},
        {Command::Name, 0x80, 5586, "!02RXQ5586\r", 0, false},
        {Command::Firmware, 0x80, 5586, "!01V2.10\r", 0, true},
        {Command::Firmware, 0x80, 5586, "!01V2.10 \r", 0, false},
        {Command::Faults, 0x80, 5586, "!01010300\r", 0, true},
        {Command::Faults, 0x80, 5586, "?01\r", 0, true},  // a module without fault information
        // A reply not beginning "!" is no fault information, whatever its lead; from the module.
        {Command::Faults, 0x80, 5586, ">01\r", 0, true},
        {Command::Faults, 0x80, 5586, ">02\r", 0, false},
        {Command::Faults, 0x80, 5586, ">01", 0, false},
        {Command::Faults, 0x80, 5586, "!01\r", 0, false},  // "!", and the pairs it reads are not there
        {Command::Faults, 0x80, 5586, " 01010300\r", 0, false},  // a damaged "!" would read as no fault
        {Command::ChannelMasks, 0x00, 6245, ">01\r", 0, true},
        {Command::ChannelMasks, 0x00, 6245, "?02\r", 0, false},
        {Command::Faults, 0x80, 5586, "!01010300", 0, false},
        {Command::Faults, 0x80, 5586, "!01010s00\r", 0, false},
        {Command::ChannelMasks, 0x00, 6245, "!010C03\r", 0, true},
        {Command::ChannelMasks, 0x00, 6245, "!010C0\r", 0, false},
        {Command::WorkMode, 0x80, 5586, "!010\r", 0, true},
        {Command::WorkMode, 0x80, 5586, "?01\r", 0, true},
        // Character 3 neither "0" nor "1", or no "!": the normal work mode.
        {Command::WorkMode, 0x80, 5586, "!01\r", 0, true},
        {Command::WorkMode, 0x80, 5586, "!012\r", 0, true},
        {Command::WorkMode, 0x80, 5586, ">01\r", 0, true},
        {Command::WorkMode, 0x80, 5586, "!02\r", 0, false},
        {Command::WorkMode, 0x80, 5586, "!011", 0, false},
        {Command::WorkMode, 0x80, 5586, "!0111\r", 0, false},
        // Eight count pairs after the mask.
        {Command::Counts, 0x80, 5586, "!01FF0403020100000000\r", 0, true},
        {Command::Counts, 0x80, 5586, "!01FF04030201000000:0\r", 0, false},
        {Command::Counts, 0x80, 5586, "!01FF040302010000000\r", 0, false},
        {Command::Counts, 0x80, 5586, "!01FF0403020100000000\r\r", 0, false},
        {Command::Counts, 0x80, 5586, "?01\r", 0, false},
        // Behind an echo the fixed read length cuts the CR off, and only that.
        {Command::Counts, 0x80, 5586, "!01FF0403020100000000", 5, true},
        {Command::Counts, 0x80, 5586, "!01FF0403020100000000", 0, false},
        {Command::Counts, 0x80, 5586, "!01FF040302010000000", 5, false},
        {Command::Counts, 0x80, 5586, "!01FF04030201000000:0", 5, false},
        // The 6183's pairs start at once; the raw layouts are told by their length.
        {Command::Counts, 0x00, 6183, "!010102000000000000\r", 0, true},
        {Command::Counts, 0x00, 6183, "!01FF0403020100000000\r", 0, false},
        {Command::Counts, 0x00, 5786, raw5786, 0, true},
        {Command::Counts, 0x00, 5786, raw5786.substr(0, 20), 0, false},
        {Command::Counts, 0x00, 6184, raw6184, 0, true},
        {Command::Counts, 0x00, 6184, raw5786, 0, false},
        // A layout without counts takes any whole reply of the module.
        {Command::Counts, 0x00, 5583, "!01FF\r", 0, true},
        {Command::Counts, 0x00, 5583, "!02FF\r", 0, false},
    };
    for (const auto& c : cases) {
        ModuleRecord m = moduleOf(c.typeCode, c.modelCode);
        // The form checks compare characters 1 and 2 with this address, so the "!02" replies can
        // fail only once it is set.
        m.address = 0x01;
        EXPECT_EQ(paramReplyInForm(c.which, Reply(c.bytes).view(), static_cast<int>(c.bytes.size()), m, c.replyOffset),
                  c.inForm)
            << ::testing::PrintToString(c.bytes) << " model " << c.modelCode << " offset " << c.replyOffset;
    }
}

TEST(ModuleReplies, NumberingReadsByKind)
{
    // Type and model each add reads, in that order: type 0x82 alone gives one read of 1 channel,
    // and with model 6245 a second read of 8 follows. Type 0x81 with 5583, or type 0x00 with 6260,
    // gives none, so an empty list is a normal result.
    const struct {
        int typeCode;
        int modelCode;
        std::vector<int> channels;
        std::vector<bool> clears;
    } cases[] = {
        {0x80, 5583, {8}, {false}}, {0x81, 5583, {}, {}},       {0x82, 5583, {1}, {false}},
        {0x83, 5583, {8}, {false}}, {0x00, 6184, {8}, {false}}, {0x00, 6243, {8}, {true}},
        {0x00, 6281, {8}, {true}},  {0x00, 6246, {8}, {false}}, {0x82, 6245, {1, 8}, {false, false}},
        {0x00, 6260, {}, {}},
    };
    for (const auto& c : cases) {
        auto reads = numberingReads(moduleOf(c.typeCode, c.modelCode));
        // Splitting the reads into two plain vectors lets one comparison check their number, order
        // and values, and lets googletest print them on failure.
        std::vector<int> channels;
        std::vector<bool> clears;
        for (const auto& r : reads) {
            channels.push_back(r.channels);
            clears.push_back(r.clearsLoaded);
        }
        EXPECT_EQ(channels, c.channels) << c.typeCode << " " << c.modelCode;
        EXPECT_EQ(clears, c.clears) << c.typeCode << " " << c.modelCode;
    }
}

}  // namespace
}  // namespace rxq
