// Reply layouts of every command, model by model, as a conversation with one bus.
#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "core/onewire.h"

using namespace std::string_literals;

namespace {

// The expected replies below are worked out from these values, so a change here has to be carried
// into them.
const char* kBus = R"({
  "modules": [
    {"address": 1, "model": 5586, "type": "0x80", "firmware": "V2.10", "workMode": "search",
     "channels": [{"units": [{"family": "0x28", "temperature": 25.0}, {"family": "0x28", "temperature": -10.125}]},
                  {"units": [{"family": "0x10", "temperature": 25.0}]}]},
    {"address": "0x34", "model": 5784, "workMode": "storage",
     "alarm": {"highTemp": 45, "lowTemp": -10, "tempHysteresis": 2, "tempEnable": [1, 0, 0, 0]},
     "channels": [{"units": [{"family": "0x28"}, {"family": "0x28"}]}]},
    {"address": "0x45", "model": 5786,
     "alarm": {"highTemp": 35, "lowTemp": 2, "tempHysteresis": 1, "highHum": 85, "lowHum": 15, "humHysteresis": 3,
               "tempEnable": [255, 15, 0, 0], "humEnable": [1, 1]},
     "channels": [{"units": [{"family": "0x28"}, {"family": "0x28"}]},
                  {"units": [{"temperature": -2.5, "humidity": 55, "number": 3}]}, {"units": [{}]}]},
    {"address": "0x56", "model": 6183, "dioInputs": "0xFE",
     "channels": [{"units": [{"temperature": 23.5, "humidity": 45.3}]}, {"units": [{"humidity": 50.1}]}]},
    {"address": "0x67", "model": 6184,
     "channels": [{"units": [{"family": "0x28"}], "ioUnits": [{"inputs": 0, "outputs": 1}, {"inputs": 1, "outputs": 1}]},
                  {"ioUnits": [{}]}]},
    {"address": "0x78", "model": 6243,
     "channels": [{"units": [{"itu": 1, "number": 1, "temperature": 21.0, "humidity": 40}]},
                  {"units": [{"itu": 4, "number": 1, "inputs": "0xA5"}, {"itu": 5, "number": 2, "outputs": 0}]}]},
    {"address": "0x89", "model": 6245,
     "channels": [{"units": [{"family": "0x26", "temperature": 24.0, "voltage": 3.25}]},
                  {"itu": true, "units": [{"itu": 1, "number": 7}]}]}
  ]})";

// Strings rather than char pointers, because many replies contain zero bytes, which would cut a
// plain literal short.
struct Step {
    std::string frame;
    std::string reply;  // "" = no answer
};

TEST(Replies, EachCommandAnswersWithItsLayout)
{
    // One bus serves every step, so the order matters: a command that sets outputs changes the
    // replies read after it.
    simtest::BusFixture bus(kBus);
    // In $016 the total 03 comes before the eight channel counts. Temperature limits are sent with
    // 55 added: 45 and -10 as 0x64 and 0x2D, 35 and 2 as Z (90) and 9 (57); humidity limits go
    // unshifted, U being 85. In #451 the number 3 leads, then 0x6E = 110 halves = 55 % and 0x0828,
    // sign and 40 sixteenths, -2.5. ~670 lists input and output of each unit, so @670010 clears
    // the output of the second; unit 05 does not exist and is refused. /781015A is refused because
    // unit 01 has inputs only. #890 holds 0x1800 / 256 = 24.0 and 0x0145 = 325 hundredths, 3.25 V.
    const Step steps[] = {
        {"$012\r", "!01800600\r"},
        {"$01M\r", "!01RXQ5586\r"},
        {"$01F\r", "!01V2.10\r"},
        {"$01E\r", "!01000000\r"},
        {"$016\r", "!01030201000000000000\r"},
        {"$01R\r", "!010\r"},
        {"$01T\r", "?01\r"},
        {"*010\r", ">01\0\2\0\1\r"s},
        {"*012\r", ">01\0\0\r"s},
        {"#010\r", ">010:\x90\x01\x4B\x46\x5E\xFF\x4B\x46\r"s},
        {"#011\r", ">011:\x32\x00\x0C\x10\r"s},
        {"#018\r", ">018:\x90\x01\x4B\x46\x5E\xFF\x4B\x46\x32\x00\x0C\x10\r"s},
        {"$01X\r", ""},
        {"$01M", ""},
        {"$0aM\r", ""},
        // Storage modules: alarm parameters inside the counts reply.
        {"$346\r", "!340102642D0100000002\r"},
        {"$34R\r", "!341\r"},
        {"$456\r", "!4507\x02\x01\x01Z9U\x0F\x01\x03\xFF\x0F\x00\x00\x01\x01\r"s},
        {"#451\r", ">451:\x03\x6E\x28\x08\r"s},
        {"$45R\r", "?45\r"},
        // 6183: digital IO bytes and the humidity text.
        {"$566\r", "!56FEFF000000000000\r"},
        {"#560\r", ">56\xFE\r"s},
        {"/56\x5A\r", "!56\x5A\r"},
        {"$566\r", "!56FE5A000000000000\r"},
        {"#562\r", ">562:045.3,050.1, \r"},
        {"#563\r", ">563:\x78\x01\x4B\x46\x90\x01\x4B\x46\r"s},
        // 6184: raw counts of sensors and IO units, IO unit states and outputs.
        {"$676\r", "!6703\x01\0\0\0\0\0\0\0\x02\x01\0\0\0\0\0\0\r"s},
        {"~670\r", ">670:\x00\x01\x01\x01\r"s},
        {"@67001\r", ""},  // 7 bytes: not a command
        {"@670010\r", "!67\r"},
        {"~670\r", ">670:\x00\x01\x01\x00\r"s},
        {"@670050\r", "?67\r"},
        // ITU module: records and outputs by unit number.
        {"#780\r", ">780:\x00\x50\x50\x01\r"s},
        {"#781\r", ">781:\x00\xA5\x00\x00\x00\x00\x00\x00\r"s},
        {"/781025A\r", "!78\r"},
        {"#781\r", ">781:\x00\xA5\x00\x00\x00\x00\x5A\x00\r"s},
        {"/781015A\r", "?78\r"},
        {"&780\r", ">780:\x01\x51\x00\x00\x00\x00\x00\x00\r"s},
        // Mixed module: channel masks, voltage form of the DS2438.
        {"$89T\r", "!890201\r"},
        {"#890\r", ">890:\x00\x18\x45\x01\r"s},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(bus.ask(s.frame), s.reply);
    }
}

TEST(Replies, IdListingsCarryValidRomIdsAndItuRecords)
{
    simtest::BusFixture bus(kBus);
    const std::string all = bus.ask("&018\r");
    // Stops here on a wrong length, because the copies below reach up to byte 29 without a check
    // of their own.
    ASSERT_EQ(all.size(), 5u + 3 * 8 + 1);
    EXPECT_EQ(all.substr(0, 5), ">018:");
    for (int i = 0; i < 3; ++i) {
        sim::RomId id;
        // ID i lies in bytes 5 + 8i to 12 + 8i; the header shifts them all by five.
        std::copy(all.begin() + 5 + 8 * i, all.begin() + 13 + 8 * i, id.begin());
        EXPECT_TRUE(sim::romIdValid(id));
        // Channel order: the two DS18B20 of channel 0 come first, then the DS18S20 of channel 1.
        EXPECT_EQ(id[0], i < 2 ? 0x28 : 0x10);
        EXPECT_TRUE(std::any_of(id.begin() + 3, id.end(), [](uint8_t b) { return b != 0; }));
    }
    // Only the length is checked for IO units: two records of eight bytes in the frame.
    const std::string io = bus.ask("^670\r");
    ASSERT_EQ(io.size(), 5u + 2 * 8 + 1);
    // This unit has number 7, yet its record equals that of unit 1 on module 78, so the number is
    // not part of the record.
    EXPECT_EQ(bus.ask("&891\r"), ">891:\x01\x51\x00\x00\x00\x00\x00\x00\r"s);
}

}  // namespace
