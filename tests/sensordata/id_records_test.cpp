// The &AAn and #AAn replies decoded: list lines, the kind tables, the 5786 and mixed rules, and the
// caps on what a module reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sensordata/id_records.h"
#include "sensordata/reply_units.h"
#include "sensordata/value_records.h"

namespace rxq {
namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, 8>;

// ">010:", the records, CR: a reply as the module sends it.
template <typename R>
Bytes framed(const std::vector<R>& records)
{
    Bytes b{'>', 0x30, 0x31, 0x30, ':'};
    for (const R& r : records)
        b.insert(b.end(), r.begin(), r.end());
    b.push_back('\r');
    return b;
}

Bytes reply(const std::vector<Record>& records) { return framed(records); }
Bytes values(const std::vector<ValueBytes>& records) { return framed(records); }

ModuleRecord module(int model, std::array<uint8_t, kChannels> counts, int typeCode = 0x80)
{
    ModuleRecord m;
    m.modelCode = model;
    m.typeCode = typeCode;
    m.channelSensorCount = counts;
    m.sensorTotal = 0;
    for (uint8_t c : counts)
        m.sensorTotal += c;
    return m;
}

const Record kB20a{0x28, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const Record kB20b{0x28, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
const Record kTh{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(ChannelIds, NumberedAndUnnumberedLines)
{
    ModuleRecord m = module(5586, {2, 0, 0, 0, 0, 0, 0, 0});
    m.numbersLoaded = true;
    m.sensorNumbers[0][0] = 12;
    m.sensorNumbers[0][1] = 3;
    SensorTables t;
    const IdListing l = decodeChannelIds(m, 0, 0, reply({kB20a, kB20b}), t);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0], "00(12)->28 11 22 33 44 55 66 77 ");
    EXPECT_EQ(t.idListText[1], "01(03)->28 AA BB CC DD EE FF 01 ");
    EXPECT_EQ(t.loadedNumbers[0], 12);
    EXPECT_EQ(t.editedNumbers[1], 3);
    EXPECT_EQ(t.sensorKind[0][1], 0x28);

    // Numbers not loaded: "(--)" and the edited numbers keep what they held.
    m.numbersLoaded = false;
    t.editedNumbers[0] = 40;
    const IdListing plain = decodeChannelIds(m, 0, 0, reply({kB20a, kB20b}), t);
    EXPECT_EQ(plain.lines[0], "00(--)->28 11 22 33 44 55 66 77 ");
    EXPECT_EQ(t.editedNumbers[0], 40);
}

TEST(IdHex, EveryDigitUpperCaseEachByteFollowedBySeparator)
{
    const Record id{0x00, 0x0D, 0x28, 0x9A, 0xBC, 0xDE, 0xF1, 0xFF};
    EXPECT_EQ(idHex(id), "000D289ABCDEF1FF");
    EXPECT_EQ(idHex(id, " "), "00 0D 28 9A BC DE F1 FF ");
    EXPECT_EQ(idHex(id, "-:"), "00-:0D-:28-:9A-:BC-:DE-:F1-:FF-:");
}

// The list lines' places are formatted by hand: the same as printf gives them, for every place
// of a 512-unit list and every number (and the signs printf would give).
TEST(IndexPrefix, AsPrintfFormatsIt)
{
    for (int index = -12; index <= 600; ++index) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d(--)->", index);
        std::string line = "x";
        appendIndexPrefix(line, index);
        ASSERT_EQ(line, std::string("x") + expected) << index;
        std::snprintf(expected, sizeof expected, "%02d", index);
        line.clear();
        appendTwoDigits(line, index);
        ASSERT_EQ(line, expected) << index;
        for (int number : {0, 7, 10, 99, 100, 255}) {
            std::snprintf(expected, sizeof expected, "%02d(%02d)->", index, number);
            line.clear();
            appendIndexPrefix(line, index, number);
            ASSERT_EQ(line, expected) << index << ", " << number;
        }
    }
}

TEST(ChannelIds, RefusedReplyLeavesTheTables)
{
    const ModuleRecord m = module(5586, {1, 0, 0, 0, 0, 0, 0, 0});
    SensorTables t;
    t.sensorKind[0][0] = 0x10;
    Bytes r = reply({kB20a});
    r[0] = '?';
    const IdListing l = decodeChannelIds(m, 0, 0, r, t);
    EXPECT_EQ(l.result, 3);
    EXPECT_EQ(l.lines, std::vector<std::string>{"应答错误或不支持此命令!"});
    EXPECT_EQ(t.sensorKind[0][0], 0x10);
}

TEST(ChannelIds, Storage5786Channels)
{
    const ModuleRecord m = module(5786, {2, 3, 0, 0, 4, 0, 0, 0});
    SensorTables t;
    Bytes r = reply({kTh, kTh, kTh});
    r[0] = '?';  // a 5786's reply is taken as it comes
    const IdListing ch1 = decodeChannelIds(m, 1, 0, r, t);
    EXPECT_EQ(ch1.lines, std::vector<std::string>(3, "RXQ4772-ITU温湿度模块"));
    EXPECT_EQ(t.sensorKind[1][2], kItuThKind);
    EXPECT_TRUE(channelIdsEmpty(m, 4));  // units reported there are never asked for
    EXPECT_FALSE(channelIdsEmpty(m, 0));

    // ALL: channel 0's two sensors by ID, then the 4772 units; the total here is 9 but 5 arrive.
    ModuleRecord all = module(5786, {2, 3, 0, 0, 0, 0, 0, 0});
    t.allSensorKind.fill(0);
    const IdListing l = decodeChannelIds(all, kAllChannels, 0, reply({kB20a, {0x10, 1, 2, 3, 4, 5, 6, 7}, kTh, kTh, kTh}), t);
    ASSERT_EQ(l.lines.size(), 5u);
    EXPECT_EQ(l.lines[1], "01(--)->10 01 02 03 04 05 06 07 ");
    EXPECT_EQ(l.lines[2], "RXQ4772-ITU温湿度模块");
    const std::vector<uint8_t> kinds(t.allSensorKind.begin(), t.allSensorKind.begin() + 5);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{0x28, 0x10, 0x89, 0x89, 0x89}));
}

TEST(ItuIds, LabelsVersionsAndUnknownKinds)
{
    ModuleRecord m = module(6245, {0, 3, 0, 0, 0, 0, 0, 0}, 0x86);
    m.sensorNumbers[1][0] = 7;
    SensorTables t;
    const IdListing l = decodeItuIds(m, 5, 1, 0, reply({{1, 0x51, 0x03, 0, 0, 0, 0, 0}, {7, 0x12, 0x34, 0, 0, 0, 0, 0},
                                                        {11, 0x20, 0x00, 0, 0, 0, 0, 0}}), t);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0], "00(07)->4772温湿度ITU---51-03 ");
    EXPECT_EQ(l.lines[1], "01(00)->(07 ]未知ITU---12-34 ");
    EXPECT_EQ(l.lines[2], "02(00)->4782-4模拟量ITU---20-00 ");
    EXPECT_EQ(t.ituVersion[5][1][0], 0x51);
    EXPECT_EQ(t.ituSetting[5][1][1], 0x34);
    EXPECT_EQ(t.sensorKind[1][1], 7);

    // Not a mixed module: the versions stay unrecorded.
    SensorTables plain;
    decodeItuIds(module(6243, {0, 1, 0, 0, 0, 0, 0, 0}, 0x88), 5, 1, 0, reply({{1, 0x51, 3, 0, 0, 0, 0, 0}}), plain);
    EXPECT_EQ(plain.ituVersion[5][1][0], 0);
}

TEST(MixedIds, MarkedSensorsAndItuUnits)
{
    const ModuleRecord m = module(6245, {1, 3, 0, 0, 0, 0, 0, 0}, 0x86);
    SensorTables t;
    const IdListing l = decodeMixedIds(m, 0, reply({kB20a, {0x28, 1, 2, 0, 0, 0, 0, 0}, {0x28, 1, 2, 3, 1, 0, 0, 0},
                                                  {4, 0x10, 0x20, 0, 0, 0, 0, 0}}), t);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[0], "00(--)->28 11 22 33 44 55 66 77 ");
    EXPECT_EQ(l.lines[1], "01(--)->(28 ]未知ITU---01-02 ");
    EXPECT_EQ(l.lines[2], "02(--)->28 01 02 03 01 00 00 00 ");
    EXPECT_EQ(l.lines[3], "03(--)->4775-8输入ITU---10-20 ");
    const std::vector<uint8_t> kinds(t.allSensorKind.begin(), t.allSensorKind.begin() + 4);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{0xA8, 0x28, 0xA8, 0x04}));
}

TEST(ReplyCaps, CountsBeyondTheTablesAndShortReplies)
{
    // 200 sensors reported on one channel: 64 are asked for and shown, with one line saying so.
    ModuleRecord m = module(5586, {200, 0, 0, 0, 0, 0, 0, 0});
    SensorTables t;
    const IdListing big = decodeChannelIds(m, 0, 0, reply(std::vector<Record>(64, kB20a)), t);
    ASSERT_EQ(big.lines.size(), 65u);
    EXPECT_EQ(big.lines.back(), "模块报告的单元数超出可显示的范围,只显示前64个!");

    // Three reported, one and a half arrive: one shown and the short-reply line.
    m = module(5586, {3, 0, 0, 0, 0, 0, 0, 0});
    Bytes r = reply({kB20a, kB20b});
    r.resize(5 + 8 + 4);
    const IdListing cut = decodeChannelIds(m, 0, 0, r, t);
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"00(--)->28 11 22 33 44 55 66 77 ", "模块应答不完整,只显示收到的1个!"}));

    // A reply of nothing but the lead on a 5786 is decoded as holding no units.
    const ModuleRecord s = module(5786, {2, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(decodeChannelIds(s, 0, 0, Bytes{}, t).lines, std::vector<std::string>{"模块应答不完整,只显示收到的0个!"});

    // The all-channels total is capped at 512.
    EXPECT_EQ(unitCapacity(kAllChannels, kIdRecordSize, 5), 512);
    EXPECT_EQ(unitCapacity(0, kValueRecordSize, 5), 64);
}

TEST(ValueReply, PrefixesByReaderAndModule)
{
    SensorTables t;
    t.allSensorKind[0] = 0x28;
    t.allSensorKind[1] = kItuThKind;
    const ModuleRecord s = module(5786, {1, 1, 0, 0, 0, 0, 0, 0});
    Bytes r = values({{0x50, 0x05, 0x4B, 0x46}, {0x1A, 110, 0x68, 0x01}});
    r[0] = 'x';  // still decoded on a 5786
    const ValueListing all = decodeValueReply(ValueReader::Sensor, s, kAllChannels, 0, r, t);
    ASSERT_EQ(all.units.size(), 2u);
    EXPECT_EQ(all.units[0].text(), "00->(--B20--)(+85.000)℃");
    EXPECT_EQ(all.units[1].text(), "1a->(+22.500℃-55.0%RH)");

    t.sensorKind[1][0] = kItuThKind;
    const ValueListing ch1 = decodeValueReply(ValueReader::Sensor, s, 1, 0, values({{0x1A, 110, 0x68, 0x01}}), t);
    EXPECT_EQ(ch1.units[0].text(), "26->(+22.500℃-55.0%RH)");

    bool outside = false;
    EXPECT_TRUE(channelValuesEmpty(ValueReader::Sensor, module(5784, {1, 1, 0, 0, 0, 0, 0, 0}), 1, outside));
    EXPECT_TRUE(outside);
    EXPECT_FALSE(channelValuesEmpty(ValueReader::Itu, module(5784, {1, 1, 0, 0, 0, 0, 0, 0}), 1, outside));

    // The ITU reader refuses a reply without '>' on any module.
    const ValueListing refused = decodeValueReply(ValueReader::Itu, s, 0, 0, r, t);
    EXPECT_EQ(refused.result, 3);
    EXPECT_EQ(refused.notes, std::vector<std::string>{"应答错误或不支持此命令!"});
}

}  // namespace
}  // namespace rxq
