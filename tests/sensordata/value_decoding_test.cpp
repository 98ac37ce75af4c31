// The value texts of every unit kind, as tables of cases. Temperatures come from the families' own
// conversion tables (raw register value against degrees), not from the decoder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sensordata/value_decoding.h"

namespace rxq {
namespace {

enum class Decoder { Sensor, Itu, Mixed };

// One row of a table. The name becomes part of the test's name, so within a suite it must be
// unique and made of letters, digits and underscores. The text is compared whole, so spaces, signs
// and the number of decimals count.
struct Case {
    const char* name;
    uint8_t kind;
    int model;
    ValueBytes bytes;
    const char* text;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside Case. Without
// it a failing test would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Sends a row to one of the three decoders. The switch has no default, so a compiler can warn
// about an enumerator that is not handled; Mixed leaves it for the last return, which gives every
// path a value.
ValueReading decode(Decoder decoder, const Case& c)
{
    switch (decoder) {
    case Decoder::Sensor: return decodeSensorReading(c.kind, c.model, c.bytes);
    case Decoder::Itu: return decodeItuReading(c.kind, c.model, c.bytes);
    case Decoder::Mixed: break;
    }
    return decodeMixedReading(c.kind, c.model, c.bytes);
}

// Empty fixtures, one for each decoder: a table is bound to its test body by the fixture's name,
// so each table runs through its own decoder only.
class SensorReading : public ::testing::TestWithParam<Case> {};
class ItuReading : public ::testing::TestWithParam<Case> {};
class MixedReading : public ::testing::TestWithParam<Case> {};

TEST_P(SensorReading, Text) { EXPECT_EQ(decode(Decoder::Sensor, GetParam()).text, GetParam().text); }
TEST_P(ItuReading, Text) { EXPECT_EQ(decode(Decoder::Itu, GetParam()).text, GetParam().text); }
TEST_P(MixedReading, Text) { EXPECT_EQ(decode(Decoder::Mixed, GetParam()).text, GetParam().text); }

// Without this function the tests would be numbered, and adding a row in the middle would rename
// those after it.
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Low byte first: 0x0191 = 401 sixteenths = 25.0625, shown with three decimals as 25.062. The
// DS18S20 counts half degrees, 0x32 = 50 giving 25.0; remain 4 of 16 refines it to 25 - 0.25 +
// 12/16 = 25.50, and a count per degree of 0 leaves the plain reading. The DS2438 gives 0x1910 /
// 256 = 25.0625; its other two bytes are humidity for model 5586 but hundredths of a volt for
// 6245, 0x0145 = 325 being 3.25 V. Behind a 5786, humidity is in halves (110 is 55.0) and bit 3 of
// the last byte is the sign: 0x0830 is -(48 / 16) = -3.
INSTANTIATE_TEST_SUITE_P(
    Families, SensorReading,
    ::testing::Values(
        Case{"AllFfAnyKind", 0x28, 5586, {0xFF, 0xFF, 0xFF, 0xFF}, "(--------------)"},
        Case{"AllFfThUnit", 0x89, 5786, {0xFF, 0xFF, 0xFF, 0xFF}, "(--------------)"},
        // DS18B20 table: +125, +85, +25.0625, +10.125, +0.5, 0, -0.5, -10.125, -25.0625, -55.
        Case{"B20Plus125", 0x28, 5586, {0xD0, 0x07, 0x4B, 0x46}, "(--B20--)(+125.000)℃"},
        Case{"B20Plus85", 0x28, 5586, {0x50, 0x05, 0x4B, 0x46}, "(--B20--)(+85.000)℃"},
        Case{"B20Plus25", 0x28, 5586, {0x91, 0x01, 0x4B, 0x46}, "(--B20--)(+25.062)℃"},
        Case{"B20PlusHalf", 0x28, 5586, {0x08, 0x00, 0x4B, 0x46}, "(--B20--)(+0.500)℃"},
        Case{"B20Zero", 0x28, 5586, {0x00, 0x00, 0x4B, 0x46}, "(--B20--)(+0.000)℃"},
        Case{"B20MinusHalf", 0x28, 5586, {0xF8, 0xFF, 0x4B, 0x46}, "(--B20--)(-0.500)℃"},
        Case{"B20Minus10", 0x28, 5586, {0x5E, 0xFF, 0x4B, 0x46}, "(--B20--)(-10.125)℃"},
        Case{"B20Minus25", 0x28, 5586, {0x6F, 0xFE, 0x4B, 0x46}, "(--B20--)(-25.062)℃"},
        Case{"B20Minus55", 0x28, 5586, {0x90, 0xFC, 0x4B, 0x46}, "(--B20--)(-55.000)℃"},
        Case{"S22Plus85", 0x22, 5586, {0x50, 0x05, 0, 0}, "(--S22--)(+85.000)℃"},
        Case{"S22Minus55", 0x22, 5586, {0x90, 0xFC, 0, 0}, "(--S22--)(-55.000)℃"},
        Case{"Ea00IoByte", 0x42, 5586, {0x91, 0x01, 0xA5, 0x00}, "(-IO A5-)(+25.062)℃"},
        // DS18S20 table (half degrees, sign byte): +85, +25, +0.5, 0, -0.5, -25, -55; no count.
        Case{"S20Plus85", 0x10, 5586, {0xAA, 0x00, 0x00, 0x00}, "+85.0(+85.00)℃"},
        Case{"S20Plus25Counts", 0x10, 5586, {0x32, 0x00, 0x0C, 0x10}, "+25.0(+25.00)℃"},
        Case{"S20Plus25NoCount", 0x10, 5586, {0x32, 0x00, 0x0C, 0x00}, "+25.0(+25.00)℃"},
        Case{"S20PlusHalf", 0x10, 5586, {0x01, 0x00, 0x00, 0x00}, "+0.5(+0.50)℃"},
        Case{"S20Zero", 0x10, 5586, {0x00, 0x00, 0x00, 0x00}, "+0.0(+0.00)℃"},
        Case{"S20MinusHalf", 0x10, 5586, {0xFF, 0xFF, 0x00, 0x00}, "-0.5(-0.50)℃"},
        Case{"S20Minus25", 0x10, 5586, {0xCE, 0xFF, 0x00, 0x00}, "-25.0(-25.00)℃"},
        Case{"S20Minus55", 0x10, 5586, {0x92, 0xFF, 0x00, 0x00}, "-55.0(-55.00)℃"},
        // Counts refine the reading: 25.0 read, remain 4 of 16 -> 25 - 0.25 + 0.75.
        Case{"S20CountsRefine", 0x10, 5586, {0x32, 0x00, 0x04, 0x10}, "+25.0(+25.50)℃"},
        Case{"S20NegativeCounts", 0x10, 5586, {0xCE, 0xFF, 0x0C, 0x10}, "-25.0(-25.00)℃"},
        // DS2438 table (13 bits): +125, +25.0625, +0.5, -0.5, -10.125, -55; humidity form.
        Case{"D38Plus125", 0x26, 5586, {0x00, 0x7D, 0xFF, 0x00}, "(+125.000℃)(-----)"},
        Case{"D38Plus25", 0x26, 5586, {0x10, 0x19, 100, 150}, "(+25.062℃)(+42.4%)"},
        Case{"D38PlusHalf", 0x26, 5586, {0x80, 0x00, 100, 150}, "(+0.500℃)(+42.4%)"},
        Case{"D38MinusHalf", 0x1E, 5586, {0x80, 0xFF, 100, 150}, "(-0.500℃)(+42.4%)"},
        Case{"D38Minus10", 0x26, 5586, {0xE0, 0xF5, 100, 150}, "(-10.125℃)(+42.4%)"},
        Case{"D38Minus55", 0x26, 5586, {0x00, 0xC9, 100, 150}, "(-55.000℃)(+42.4%)"},
        Case{"D38HumidityFf", 0x26, 5586, {0x10, 0x19, 0xFF, 150}, "(+25.062℃)(-----)"},
        Case{"D38HumidityLow", 0x26, 5586, {0x10, 0x19, 0, 200}, "(+25.062℃)(+0.0%)"},
        Case{"D38HumidityHigh", 0x26, 5586, {0x10, 0x19, 250, 0}, "(+25.062℃)(+100.0%)"},
        Case{"D38VoltageClamped", 0x26, 6245, {0x10, 0x19, 0xE8, 0x03}, "(+25.062℃)(10.00V)"},
        Case{"D38Voltage", 0x26, 6245, {0x10, 0x19, 0x45, 0x01}, "(+25.062℃)(3.25V)"},
        Case{"D38VoltageZero", 0x1E, 5883, {0x10, 0x19, 0x00, 0x00}, "(+25.062℃)(0.00V)"},
        Case{"D38VoltageFf", 0x1E, 6246, {0x10, 0x19, 0x45, 0xFF}, "(+25.062℃)(-----)"},
        // 4772 units behind a 5786: humidity in b1, sign-and-magnitude temperature in b2, b3.
        Case{"ThUnit", 0x89, 5786, {0x01, 110, 0x68, 0x01}, "(+22.500℃-55.0%RH)"},
        Case{"ThUnitNegative", 0x89, 5786, {0x02, 140, 0x30, 0x08}, "(-3.000℃-70.0%RH)"},
        Case{"ThUnitTempFailed", 0x89, 5786, {0x01, 110, 0x00, 0xFF}, "(----℃-55.0%RH)"},
        Case{"ThUnitHumFailed", 0x89, 5786, {0x01, 0xFF, 0x68, 0x01}, "(+22.500℃-----%RH)"},
        Case{"UnknownKind", 0x05, 5586, {1, 2, 3, 4}, ""}),
    caseName);

// Byte 0 is not shown for most kinds. Kind 1 takes 80 / 2 = 40.0 % and 0x0150 / 16 = 21.0; 0x0950
// has the sign bit set and gives -21.0. Kind 2 counts quarters, 0x0709 = 1801 giving 450.25, and
// the top bit of byte 2 reports an open thermocouple. Kinds 3 and 11 keep the input number in the
// top three bits of byte 2 and a failure mark in bit 4: 0x43 is input 2, with 0x378 = 888
// sixteenths = 55.5. For kind 11, 0x41 after 0xFF is input 2 with 0x1FF = 511 of 1023, 2.498 V of
// 5 V or 9.990 mA of 20 mA.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ItuReading,
    ::testing::Values(
        Case{"HumidityFailed", 0, 6243, {0, 0, 0xFF, 0xFF}, "(----------)"},
        Case{"Humidity", 0, 6243, {0, 131, 0, 0}, "+65.5%RH"},
        Case{"ThFailed", 1, 6243, {0, 0xFF, 0xFF, 0xFF}, "(----------)"},
        Case{"Th", 1, 6243, {0, 80, 0x50, 0x01}, "+21.000℃(+40.0%RH)"},
        Case{"ThNegative", 1, 6243, {0, 80, 0x50, 0x09}, "-21.000℃(+40.0%RH)"},
        Case{"ThTempMissing", 1, 6243, {0, 80, 0xFF, 0xFF}, "----(+40.0%RH)"},
        Case{"ThHumMissing", 1, 6243, {0, 0xFF, 0x50, 0x01}, "+21.000℃(------%RH)"},
        Case{"Th6281", 1, 6281, {30, 100, 0x40, 0x21}, "5.0%(+20.0c-50.0%-2)"},
        Case{"Th6281Failed", 1, 6281, {0xFF, 100, 0x40, 0x21}, "(----------)"},
        Case{"HighFailed", 2, 6243, {0, 0, 0xFF, 0xFF}, "(----------)"},
        Case{"HighOpen", 2, 6243, {0, 0x5A, 0x80, 0x00}, "--热电偶开路!--"},
        Case{"High", 2, 6243, {0, 0x09, 0x07, 0x00}, "+450.25℃"},
        Case{"EightTempFailed", 3, 6243, {0, 0, 0xFF, 0xFF}, "(----------)"},
        Case{"EightTempInputFailed", 3, 6243, {0, 0xFF, 0x50, 0x00}, "CH2 --------"},
        Case{"EightTemp", 3, 6243, {0, 0x78, 0x43, 0x00}, "CH2--+55.500℃"},
        Case{"EightTempNegative", 3, 6243, {0, 0x10, 0x48, 0x00}, "CH2---1.000℃"},
        Case{"InputsFailed", 4, 6243, {0, 0xA5, 0xFF, 0xFF}, "(----------)"},
        Case{"Inputs", 4, 6243, {0, 0xA5, 0, 0}, "(8  I)1010--0101"},
        Case{"Outputs", 5, 6243, {0, 0, 0x0F, 0}, "(8O)0000--1111"},
        Case{"OutputsFailed", 5, 6243, {0, 0, 0xFF, 0xFF}, "(----------)"},
        Case{"FourInFourOut", 6, 6243, {0, 0x05, 0x0A, 0}, "(4  I)0101--1010(4O)"},
        Case{"FourFailed", 6, 6243, {0, 0x05, 0xFF, 0xFF}, "(----------)"},
        Case{"AnalogBit4Clear", 11, 6243, {0, 0xFF, 0x41, 0}, "C2- 2.498V/9.990mA"},
        Case{"AnalogInputFailed", 11, 6243, {0, 0xFF, 0x30, 0}, "CH1 --------"},
        Case{"AnalogFull", 11, 6243, {0, 0xFF, 0x03, 0}, "C0- 5.000V/20.000mA"},
        Case{"AnalogFailed", 11, 6243, {0, 0, 0xFF, 0xFF}, "(----------)"},
        Case{"Kind7", 7, 6243, {7, 1, 2, 3}, "07-01-02-03H"},
        Case{"AllFfUnknown", 9, 6243, {0xFF, 0xFF, 0xFF, 0xFF}, "FF-FF-FF-FFH"}),
    caseName);

// The top bit of the kind marks a 1-Wire family: 0xA8 is 0x28, 0xA6 is 0x26 and 0x90 is 0x10.
// Without the mark the kind is read as an ITU kind, so 4 shows eight inputs, while plain 0x28 is
// no such kind and ends as a hex dump. Four 0xFF bytes mean failure here too, even for kind 4,
// which has a failure text of its own in the ITU table.
INSTANTIATE_TEST_SUITE_P(
    Marks, MixedReading,
    ::testing::Values(
        Case{"AllFf", 4, 6245, {0xFF, 0xFF, 0xFF, 0xFF}, "(--------------)"},
        Case{"MarkedB20", 0xA8, 6245, {0x50, 0x05, 0x4B, 0x46}, "(--B20--)(+85.000)℃"},
        Case{"MarkedD38TakesVoltage", 0xA6, 6245, {0x10, 0x19, 0x45, 0x01}, "(+25.062℃)(3.25V)"},
        Case{"MarkedS20", 0x90, 6246, {0x32, 0x00, 0x0C, 0x10}, "+25.0(+25.00)℃"},
        Case{"Itu", 4, 6245, {0, 0xA5, 0, 0}, "(8  I)1010--0101"},
        Case{"UnmarkedFamily", 0x28, 6245, {0x50, 0x05, 0x4B, 0x46}, "50-05-4B-46H"}),
    caseName);

TEST(ValueNumbers, FailedReadingsCarryNoValue)
{
    // A failed unit still has a text, but its number must be absent: a zero or a stale value would
    // be taken for a real reading.
    EXPECT_FALSE(decodeSensorReading(0x28, 5586, {0xFF, 0xFF, 0xFF, 0xFF}).sortValue);
    EXPECT_FALSE(decodeSensorReading(0x89, 5786, {1, 110, 0x68, 0x01}).sortValue);  // no numbering
    const ValueReading b20 = decodeSensorReading(0x28, 5586, {0x5E, 0xFF, 0, 0});
    // 0xFF5E is -162 sixteenths. -10.125 has an exact binary form as float and as double, so both
    // fields can be compared for equality; the humidity and the analog values need a tolerance.
    EXPECT_EQ(b20.sortValue, -10.125f);
    EXPECT_EQ(b20.temperature, -10.125);
    const ValueReading d38 = decodeSensorReading(0x26, 5586, {0x10, 0x19, 100, 150});
    EXPECT_NEAR(*d38.humidity, 42.366, 0.001);
    const ValueReading analog = decodeItuReading(11, 6243, {0, 0xFF, 0x41, 0});
    // The ten-bit count is 0x1FF = 511, so 5 x 511 / 1023 = 2.4976 V and 20 x 511 / 1023 = 9.9902
    // mA.
    EXPECT_NEAR(*analog.volts, 2.4976, 0.0001);
    EXPECT_NEAR(*analog.milliamps, 9.9902, 0.0001);
    // The outputs are in byte 2; the inputs in byte 1 must not get into this field.
    EXPECT_EQ(decodeItuReading(6, 6243, {0, 0x05, 0x0A, 0}).outputs, 0x0A);
    // The top bit of byte 2 reports an open thermocouple, so there is no temperature to give
    // although the bytes are not all 0xFF.
    EXPECT_FALSE(decodeItuReading(2, 6243, {0, 0, 0x80, 0}).temperature);
}

}  // namespace
}  // namespace rxq
