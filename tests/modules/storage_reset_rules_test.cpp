// The bit order of the alarm enables, the alarm texts, and the countdowns after a mode change and
// after a reset.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "modules/module_reset.h"
#include "modules/storage_mode.h"

namespace rxq {
namespace {

TEST(StorageMode, ReverseBits)
{
    // 0x06 is 00000110 and reads 01100000, or 0x60, backwards. 0xA5 is its own mirror image, so it
    // would also pass without a reversal; the uneven values are the ones that prove it.
    const struct {
        uint8_t in, out;
    } cases[] = {{0x01, 0x80}, {0x80, 0x01}, {0x00, 0x00}, {0xFF, 0xFF}, {0x0F, 0xF0}, {0xA5, 0xA5}, {0x06, 0x60}};
    // The cast makes gtest print a number; a uint8_t would be streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(reverseBits(c.in), c.out) << int(c.in);
}

TEST(StorageMode, AlarmTextsOfBothStorageKinds)
{
    ModuleRecord m;
    m.modelCode = 5786;
    m.alarms.highTempLimit = 5;
    // 0xF6 is -10 as a signed byte, which gives the text "-10" below.
    m.alarms.lowTempLimit = static_cast<int8_t>(0xF6);
    m.alarms.tempHysteresis = 2;
    m.alarms.highHumLimit = 85;
    m.alarms.lowHumLimit = 7;
    m.alarms.humHysteresis = 3;
    // The enable bytes are shown with their bits reversed: 0x01 becomes " 80" and 0x0F becomes "
    // F0". The humidity bytes follow the same rule, 0x03 becoming " C0".
    m.alarms.tempAlarmEnable = {0x01, 0x00, 0xFF, 0x0F};
    m.alarms.humAlarmEnable = {0x03, 0x80};
    const std::map<int, std::string> expected{
        {1182, "+05"}, {1183, "-10"}, {1184, "  2"}, {1185, " 85"}, {1186, "  7"}, {1187, "  3"},
        {1188, " 80"}, {1189, " 00"}, {1190, " FF"}, {1191, " F0"}, {1192, " C0"}, {1193, " 01"}};
    EXPECT_EQ(alarmParamsTexts(m), expected);

    // The same record under model 5784 has no humidity texts: those five ids show dashes instead
    // of the stored values, while the temperature texts stay.
    m.modelCode = 5784;
    const auto t = alarmParamsTexts(m);
    for (int id : {1185, 1186, 1187, 1192, 1193})
        EXPECT_EQ(t.at(id), "----") << id;
    EXPECT_EQ(t.at(1183), "-10");
}

TEST(StorageMode, CountdownAfterAModeChange)
{
    // Without sensors both directions take 8 seconds, and a single sensor already makes it 9. With
    // 100 sensors a change to search takes 18 seconds against 9 for the way back, so the direction
    // matters as well as the count.
    const struct {
        int sensors;
        bool toSearch;
        int seconds;
    } cases[] = {{100, true, 18}, {100, false, 9}, {0, true, 8}, {0, false, 8},
                 {256, true, 33}, {1600, false, 15}, {1, true, 9}, {1, false, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(modeChangeWaitSeconds(c.sensors, c.toSearch), c.seconds) << c.sensors << " " << c.toSearch;
}

TEST(ModuleReset, CountdownByTypeAndModel)
{
    // Type alone does not settle the wait: with type 0x86 and 64 sensors, model 6245 takes 13
    // seconds and model 6183 takes 6.
    const struct {
        int type, model, sensors, seconds;
    } cases[] = {
        {0x80, 5586, 64, 10}, {0x86, 6245, 64, 13}, {0x86, 6246, 0, 9}, {0x86, 6183, 64, 6},
        {0x83, 5784, 1, 7},   {0x82, 5584, 64, 8},  {0x88, 6243, 64, 6}, {0x00, 5583, 200, 6},
    };
    for (const auto& c : cases) {
        ModuleRecord m;
        m.typeCode = c.type;
        m.modelCode = c.model;
        m.sensorTotal = c.sensors;
        EXPECT_EQ(resetWaitSeconds(m), c.seconds) << std::hex << c.type << std::dec << " " << c.model;
    }
}

TEST(ModuleReset, ConfirmationNeedsTheLeadAndTheAddress)
{
    // The address must match in upper-case hex, so ">0a" is refused. The last two replies are too
    // short to hold an address and must count as unconfirmed.
    const struct {
        const char* reply;
        bool confirmed;
    } cases[] = {{">0A\r", true}, {">0a\r", false}, {"!0A\r", false}, {">05\r", false}, {">0", false}, {"", false}};
    for (const auto& c : cases) {
        const std::string s = c.reply;
        const std::vector<uint8_t> bytes(s.begin(), s.end());
        EXPECT_EQ(resetConfirmed(ReplyView(bytes), 0x0A), c.confirmed) << c.reply;
    }
}

}  // namespace
}  // namespace rxq
