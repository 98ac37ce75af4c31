// The bytes of the sensor list file and the bounded reading of the IDs it lists.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sensordata/sensor_list_export.h"

namespace rxq {
namespace {

using namespace std::string_literals;

const IdRecord kId{0x28, 0xA1, 0xB2, 0xC3, 0x04, 0x00, 0x00, 0x5F};
// Each byte is two upper-case hex digits followed by a space, the last byte included, so an ID
// line ends in a space before its CR LF.
const std::string kIdText = "28 A1 B2 C3 04 00 00 5F ";
// CR LF, one space, 38 dashes, CR LF: 43 bytes. It follows the header only of a channel that has
// sensors.
const std::string kSeparator = "\r\n --------------------------------------\r\n";

// Leaves the counts at zero and the numbers unloaded, so each test sets just what it is about.
ModuleRecord moduleAt(uint8_t address, int typeCode)
{
    ModuleRecord m;
    m.address = address;
    m.typeCode = typeCode;
    return m;
}

TEST(ExportText, OneNumberedSensorOnChannelZero)
{
    ModuleRecord m = moduleAt(0x0A, 130);
    m.channelSensorCount[0] = 1;
    m.numbersLoaded = true;
    m.sensorNumbers[0][0] = 7;
    std::array<std::vector<IdRecord>, kChannels> ids{};
    ids[0] = {kId};
    // Address 0x0A appears as "10H": the digits are decimal in spite of the H. The number 7 is
    // padded to two digits.
    EXPECT_EQ(sensorListText(m, ids), "\r\n Model addr:10H, ch:0, num:1" + kSeparator + "00(07)->" + kIdText + "\r\n");
    EXPECT_EQ(kSeparator.size(), 2 + 1 + 38 + 2u);
}

TEST(ExportText, ChannelsByTypeCode)
{
    EXPECT_EQ(exportedChannels(128), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(exportedChannels(131), exportedChannels(128));
    EXPECT_EQ(exportedChannels(134), exportedChannels(128));
    EXPECT_EQ(exportedChannels(130), (std::vector<int>{0}));
    EXPECT_TRUE(exportedChannels(129).empty());
    EXPECT_EQ(sensorListText(moduleAt(1, 129), {}), "");
}

// Each header begins with CR LF and has no line end of its own. Channels 2 to 7 are empty and add
// nothing but the header, so the text stops right after "num:0" of channel 7.
TEST(ExportText, AllChannelsWithoutLoadedNumbersEndWithAnEmptyChannelsHeader)
{
    ModuleRecord m = moduleAt(0x05, 134);
    m.channelSensorCount[1] = 2;
    m.sensorNumbers[1] = {3, 4};  // not loaded: not shown
    std::array<std::vector<IdRecord>, kChannels> ids{};
    ids[1] = {kId, kId};
    std::string expected = "\r\n Model addr:05H, ch:0, num:0\r\n Model addr:05H, ch:1, num:2" + kSeparator;
    expected += "00(--)->" + kIdText + "\r\n01(--)->" + kIdText + "\r\n";
    for (int ch = 2; ch < 8; ++ch)
        expected += "\r\n Model addr:05H, ch:" + std::to_string(ch) + ", num:0";
    EXPECT_EQ(sensorListText(m, ids), expected);
    // The same numbers 3 and 4 show up once the flag is set, which proves that the flag, not the
    // values, chooses between "(--)" and the number.
    m.numbersLoaded = true;
    EXPECT_NE(sensorListText(m, ids).find("01(04)->"), std::string::npos);
}

// 0x1A is 26 and 0xC8 is 200; 5 is padded to "05", while three digits are kept whole.
TEST(ExportText, FileNameHasTheAddressInDecimal)
{
    EXPECT_EQ(exportFileName(0x1A), "model26.txt");
    EXPECT_EQ(exportFileName(0x05), "model05.txt");
    EXPECT_EQ(exportFileName(0xC8), "model200.txt");
    EXPECT_EQ(exportChannelHeader(0xC8, 3, 64), "\r\n Model addr:200H, ch:3, num:64");
}

TEST(ExportIds, TakenOnlyFromAReplyLongEnoughToHoldThem)
{
    // Echo of five bytes, then ">01" "0:" and two IDs and the CR.
    std::vector<uint8_t> buffer(64, 0xEE);
    // The ID holds zero bytes, so it is added by iterators; taken as a C string it would stop at
    // the first zero. The length is 5 echo + 5 lead + 16 ID + 1 CR = 27 bytes.
    const std::string reply = "&010\r>010:"s + std::string(kId.begin(), kId.end()) + "ABCDEFGH\r";
    std::copy(reply.begin(), reply.end(), buffer.begin());
    const int full = static_cast<int>(reply.size());
    const auto ids = idsFromReply(buffer, full, 5, 2);
    ASSERT_TRUE(ids);
    EXPECT_EQ((*ids)[0], kId);
    EXPECT_EQ((*ids)[1], (IdRecord{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    EXPECT_TRUE(idsFromReply(buffer, full - 1, 5, 2));  // the CR is not needed
    // Two IDs end at 5 + 5 + 16 = 26, so 26 received bytes are enough and 25 are not. Three IDs
    // would need 34, and the filler after the reply must not be taken for one.
    EXPECT_FALSE(idsFromReply(buffer, full - 2, 5, 2));
    EXPECT_FALSE(idsFromReply(buffer, full, 5, 3));
    EXPECT_FALSE(idsFromReply(std::span(buffer).first(10), 64, 5, 2));  // never past the buffer
    // Ten bytes are just the echo and the lead. A count of zero gives an empty list, which differs
    // from the missing result of a reply that is too short.
    EXPECT_TRUE(idsFromReply(buffer, 10, 5, 0)->empty());
}

// A count of 255 is cut to the 64 entries a channel's table holds, and channel 8, one past the
// last, gives 0 instead of reading beyond the counts.
TEST(ExportIds, CountsAreCappedAtTheTables)
{
    ModuleRecord m = moduleAt(1, 128);
    m.channelSensorCount[2] = 255;
    EXPECT_EQ(exportedSensorCount(m, 2), 64);
    EXPECT_EQ(exportedSensorCount(m, 8), 0);
}

}  // namespace
}  // namespace rxq
