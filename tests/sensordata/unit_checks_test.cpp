// What the listings and readers check before they take a reply's bytes: the 1-Wire CRC of each
// ROM ID, the reply's form, and whether a value is one the sensor's family can give.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "sensordata/id_records.h"
#include "sensordata/onewire_crc.h"
#include "sensordata/unit_reply_form.h"
#include "sensordata/value_decoding.h"

namespace rxq {
namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, 8>;

// Family code first, CRC last. The records that must fail differ from this one in a single bit, so
// it has to pass unchanged.
const Record kGood{0x28, 0x11, 0x01, 0x00, 0x00, 0x01, 0xA5, 0xEB};
const Record kGoodToo{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};

// Takes the record by value, so the shared constants stay as they are. Bit 0 is the lowest:
// flipped(kGood, 3, 5) turns byte 3 from 0x00 into 0x20.
Record flipped(Record r, int byte, int bit)
{
    r[static_cast<size_t>(byte)] ^= static_cast<uint8_t>(1 << bit);
    return r;
}

// Covers all 64 single-bit errors, those in the CRC byte included. The good IDs come first because
// a check that refused everything would pass the loop.
TEST(OnewireCrc, EveryBitFlippedInAnIdIsCaught)
{
    EXPECT_TRUE(romIdCrcOk(kGood));
    EXPECT_TRUE(romIdCrcOk(kGoodToo));
    for (int byte = 0; byte < 8; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_FALSE(romIdCrcOk(flipped(kGood, byte, bit))) << byte << "." << bit;
}

// The CRC as the 1-Wire bus defines it, bit by bit (x^8 + x^5 + x^4 + 1, least significant first).
uint8_t bitwiseCrc(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes)
        for (int bit = 0; bit < 8; ++bit, byte >>= 1)
            crc = static_cast<uint8_t>(((crc ^ byte) & 1) != 0 ? (crc >> 1) ^ 0x8C : crc >> 1);
    return crc;
}

TEST(OnewireCrc, AgreesWithTheBitwiseDefinitionForEveryStateAndByte)
{
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const uint8_t two[] = {static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
            ASSERT_EQ(onewireCrc8(two), bitwiseCrc(two)) << first << ", " << second;
        }
}

// Puts eight bytes per record between the header and the CR. The header says module 01, channel 0
// whatever the caller passes to the decoder.
Bytes listReply(const std::vector<Record>& records)
{
    Bytes b{'>', '0', '1', '0', ':'};
    for (const Record& r : records)
        b.insert(b.end(), r.begin(), r.end());
    b.push_back('\r');
    return b;
}

ModuleRecord module(int model, std::array<uint8_t, kChannels> counts)
{
    ModuleRecord m;
    m.address = 0x01;
    m.modelCode = model;
    m.typeCode = 0x80;
    m.channelSensorCount = counts;
    // Keeps the total equal to the channel counts. It adds to the value ModuleRecord starts with,
    // so that has to be zero.
    for (uint8_t c : counts)
        m.sensorTotal += c;
    return m;
}

TEST(OnewireCrc, TheListingsMarkEachRomIdAndOnlyThose)
{
    SensorTables t;
    const IdListing sensors =
        decodeChannelIds(module(5586, {2, 0, 0, 0, 0, 0, 0, 0}), 0, 0, listReply({kGood, flipped(kGood, 3, 5)}), t);
    // An entry is true, false, or nullopt for a record without a ROM ID. One false makes the
    // listing unsound, while the nullopt below does not.
    EXPECT_EQ(sensors.crcOk, (std::vector<std::optional<bool>>{true, false}));
    EXPECT_FALSE(sensors.idsSound());

    // The 4772 units of a 5786 and ITU units carry no ROM ID.
    const IdListing th = decodeChannelIds(module(5786, {0, 1, 0, 0, 0, 0, 0, 0}), 1, 0, listReply({Record{}}), t);
    // A record of zeros also satisfies the 1-Wire CRC, which starts from zero, so nullopt shows
    // that the check was skipped, not passed.
    EXPECT_EQ(th.crcOk, (std::vector<std::optional<bool>>{std::nullopt}));
    EXPECT_TRUE(th.idsSound());
    const IdListing mixed = decodeMixedIds(module(6245, {1, 1, 0, 0, 0, 0, 0, 0}), 0,
                                           listReply({Record{0x01, 0x51, 0x03, 0, 0, 0, 0, 0}, flipped(kGood, 7, 0)}), t);
    EXPECT_EQ(mixed.crcOk, (std::vector<std::optional<bool>>{std::nullopt, false}));
}

TEST(UnitReplyForm, OnlyAWholeReplyOfTheModuleIsTaken)
{
    // Five header bytes, two units of four bytes and the CR make 14 bytes, so index 13 below is
    // the CR and index 2 the second address digit.
    const Bytes whole{'>', '1', 'F', '0', ':', 1, 2, 3, 4, 5, 6, 7, 8, '\r'};
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = whole;
        b[at] = v;
        return b;
    };
    // With capped set, a reply that does not end in a CR still counts as whole. With anyLead the
    // first byte may be anything, but a wrong CR is still refused.
    struct Case {
        const char* what;
        Bytes reply;
        bool capped;
        bool anyLead;
        UnitReplyForm form;
    } cases[] = {
        {"whole", whole, false, false, UnitReplyForm::Whole},
        {"refusal", {'?', '1', 'F', '\r'}, false, false, UnitReplyForm::Refused},
        {"refusal of another module", {'?', '1', 'E', '\r'}, false, false, UnitReplyForm::Malformed},
        {"lead", with(0, '<'), false, false, UnitReplyForm::Malformed},
        {"address", with(2, 'E'), false, false, UnitReplyForm::Malformed},
        {"address in lower case", with(2, 'f'), false, false, UnitReplyForm::Malformed},
        {"CR", with(13, '\n'), false, false, UnitReplyForm::Malformed},
        {"short", Bytes(whole.begin(), whole.end() - 1), false, false, UnitReplyForm::Malformed},
        {"empty", {}, false, false, UnitReplyForm::Malformed},
        {"capped: no CR in view", with(13, 9), true, false, UnitReplyForm::Whole},
        {"5786: any lead", with(0, 0x00), false, true, UnitReplyForm::Whole},
        {"5786: still its CR", with(13, 0x00), false, true, UnitReplyForm::Malformed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitReplyForm(c.reply, 0x1F, 2, 4, c.capped, c.anyLead), c.form) << c.what;
}

TEST(ImpossibleValues, OutsideTheFamilysRangeOrWithSignBitsThatDisagree)
{
    struct Case {
        uint8_t kind;
        ValueBytes bytes;
        bool impossible;
    } cases[] = {
        {0x28, {0x50, 0x01, 0, 0}, false},  // +21.0
        {0x28, {0xD0, 0x07, 0, 0}, false},  // +125.0, the top of the range
        {0x28, {0xE0, 0x07, 0, 0}, true},   // +126.0
        {0x28, {0x90, 0xFC, 0, 0}, false},  // -55.0
        {0x28, {0x80, 0xFC, 0, 0}, true},   // -56.0
        {0x28, {0x50, 0x41, 0, 0}, true},   // one bit of the sign extension flipped
        {0xA8, {0x50, 0x41, 0, 0}, true},   // the same in a mixed list
        {0x42, {0x60, 0x05, 0, 0}, true},   // +86.0: a DS28EA00 stops at +85
        {0x26, {0x00, 0x56, 0x10, 0x20}, true},  // +86.0 on a DS2438
        {0x10, {0x2A, 0x00, 0, 0}, false},  // +21.0
        {0x10, {0x2A, 0x10, 0, 0}, true},   // a high byte that is no sign
        {0x28, {0xFF, 0xFF, 0xFF, 0xFF}, false},  // the failure form is a failure, not a wrong value
        // The DS18S20's extended resolution at the ends of its range: what the sensor gives.
        {0x10, {0x92, 0xFF, 0x10, 0x10}, false},  // -55.25
        {0x10, {0xFA, 0x00, 0x00, 0x10}, false},  // +125.75
        {0x10, {0x90, 0xFF, 0x10, 0x10}, true},   // -56.25
        {0x10, {0xFC, 0x00, 0x00, 0x10}, true},   // +126.75
        // ITU units: a humidity past 100 %RH, a temperature past the unit's range.
        {0, {0, 200, 0, 0}, false},               // 100.0 %RH
        {0, {0, 201, 0, 0}, true},                // 100.5 %RH
        {1, {0, 90, 0x68, 0x01}, false},          // +22.5, 45 %RH
        {1, {0, 90, 0xFF, 0x07}, true},           // +127.94
        {2, {0, 0x36, 0x04, 0}, false},           // +269.5, a thermocouple
        {2, {0, 0x1A, 0x45, 0}, true},            // +4422.5
        {3, {0, 0xFF, 0x47, 0}, true},            // input 2 at +127.94
        {11, {0, 0xFF, 0x63, 0}, false},          // no rule for an analog input: its formula has its range
    };
    for (const Case& c : cases) {
        const ValueReading r = c.kind <= 11            ? decodeItuReading(c.kind, 6243, c.bytes)
                               : c.kind == 0xA8        ? decodeMixedReading(c.kind, 6245, c.bytes)
                                                       : decodeSensorReading(c.kind, 5586, c.bytes);
        EXPECT_EQ(!impossibleValue(c.kind, c.bytes, r).empty(), c.impossible)
            << std::hex << int(c.kind) << " " << r.text << " " << impossibleValue(c.kind, c.bytes, r);
    }
}

TEST(ImpossibleValues, OneBitShortOfTheFailureFormIsNearIt)
{
    EXPECT_TRUE(nearFailureForm({0xFF, 0xFF, 0xBF, 0xFF}));
    EXPECT_FALSE(nearFailureForm({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(nearFailureForm({0x7F, 0xFF, 0xBF, 0xFF}));
}

}  // namespace
}  // namespace rxq
