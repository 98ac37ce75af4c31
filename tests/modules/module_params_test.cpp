// What dialog 1011 shows for each kind of module, and the configuration command it sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/module_config.h"
#include "modules/module_params.h"

namespace rxq {
namespace {

// Control ids of dialog 1011 as the tests look them up in the view.
constexpr int kName = 1104, kType = 1106, kFormat = 1108, kFirmware = 1109, kMode = 1308, kAddress = 1105;
// kChannel, kItuChannel, kSecondCount, kError and kWarning are each the first of eight consecutive
// ids, one per channel; kCount is followed by the count of channel 1.
constexpr int kChannel = 1110, kItuChannel = 1271, kCount = 1118, kSum = 1126, kSecondLabel = 1150,
              kSecondCount = 1151, kSecondSum = 1159, kFaultCode = 1170, kFaultChannels = 1171, kError = 1172,
              kWarning = 1160, kMore = 1181, kStorage = 1331;

// A module with sensors on channels 0 and 2, mask 05H, whose counts 3 and 7 make the total 10; the
// ITU counts 2 and 1 make 3. The name stays RXQ6184 whatever the model code, so a test can tell
// which of the two decides a result.
ModuleRecord moduleOf(int typeCode, int modelCode, uint8_t workMode = kWorkModeSearch)
{
    ModuleRecord m;
    m.address = 0x3C;
    m.typeCode = typeCode;
    m.formatCode = 0x06;
    m.modelCode = modelCode;
    std::memcpy(m.moduleName.data(), "RXQ6184", 7);
    std::memcpy(m.firmwareVersion.data(), "V2.10", 5);
    m.workMode = workMode;
    m.channelMask = 0x05;
    m.channelSensorCount = {3, 0, 7, 0, 0, 0, 0, 0};
    m.sensorTotal = 10;
    m.channelItuCount = {2, 0, 1, 0, 0, 0, 0, 0};
    m.ituTotal = 3;
    return m;
}

// The visible flags of eight controls from firstId; controls the view does not touch count as shown.
std::string visibility(const ModuleParamsView& v, int firstId)
{
    // Gives one character per channel, channel 0 first, so mask 05H reads "10100000", the reverse
    // of how the bits are written.
    std::string s;
    for (int i = 0; i < 8; ++i) {
        auto it = v.shown.find(firstId + i);
        s += it == v.shown.end() || it->second ? '1' : '0';
    }
    return s;
}

std::string text(const ModuleParamsView& v, int id)
{
    // The marker keeps a control the view never wrote apart from one it set to an empty text.
    auto it = v.texts.find(id);
    return it == v.texts.end() ? "<untouched>" : it->second;
}

// Follows the same rule as visibility(): a control missing from the view counts as shown.
bool shown(const ModuleParamsView& v, int id)
{
    auto it = v.shown.find(id);
    return it == v.shown.end() || it->second;
}

TEST(ModuleParams, IdentityAndBaudList)
{
    const ModuleParamsView v = fillModuleParams(moduleOf(0x80, 5586), 3);
    EXPECT_EQ(text(v, kName), "RXQ6184");
    EXPECT_EQ(text(v, kType), "80");
    EXPECT_EQ(text(v, kFormat), "06");
    EXPECT_EQ(text(v, kFirmware), "V2.10");
    EXPECT_EQ(text(v, kAddress), "3C");
    // The shorter rates are padded with a blank to five characters, which the parser of the baud
    // text has to accept.
    EXPECT_EQ(v.baudItems, (std::vector<std::string>{" 2400", " 4800", " 9600", "19200", "38400"}));
    EXPECT_EQ(v.baudSelection, 3);  // the link's rate, not the module's
}

TEST(ModuleParams, WorkModeTextsAndButtons)
{
    // The mode text depends on the work mode alone, and a value without a text of its own, such as
    // 7, reads as search mode. The two buttons depend on the model as well: in normal mode 5784
    // keeps the first button and 5586 loses it, and in search mode 5785 has the storage button
    // while 5586 has not.
    const struct {
        int model;
        uint8_t workMode;
        const char* text;
        bool more, storage;
    } cases[] = {
        {5784, kWorkModeNormal, "正常模式", true, false},
        {5784, kWorkModeStorage, "存储模式", true, true},
        {5785, kWorkModeSearch, "搜索模式", true, true},
        {5586, kWorkModeNormal, "正常模式", false, false},
        {5586, kWorkModeSearch, "搜索模式", true, false},
        {6184, 7, "搜索模式", true, false},
    };
    for (const auto& c : cases) {
        const ModuleParamsView v = fillModuleParams(moduleOf(0x83, c.model, c.workMode), 2);
        EXPECT_EQ(text(v, kMode), c.text) << c.model << " " << int(c.workMode);
        EXPECT_EQ(shown(v, kMore), c.more) << c.model << " " << int(c.workMode);
        EXPECT_EQ(shown(v, kStorage), c.storage) << c.model << " " << int(c.workMode);
    }
}

TEST(ModuleParams, ChannelIconsAndCountsByKind)
{
    // Zero masks in a row mean that the model takes its icons from the common channel mask 05H.
    // The models with two kinds use their own masks instead: 03H lights channels 0 and 1, 0CH
    // lights 2 and 3. The totals differ too: 5784 gives 3, the count of channel 0, where the
    // others give 3 + 7 = 10. 6183 hides the icons and writes its first two counts as the hex
    // bytes 03 and 00 in one box.
    const struct {
        const char* what;
        int type, model;
        uint8_t sensorMask, ituMask;
        std::string channels, ituChannels, counts01, sum;
        bool secondRow;
    } cases[] = {
        {"sensor bus", 0x80, 5586, 0, 0, "10100000", "00000000", " 3 0", " 10", false},
        {"storage 5784 sums channel 0", 0x83, 5784, 0, 0, "10100000", "00000000", " 3 0", "  3", false},
        {"6184", 0x84, 6184, 0, 0, "10100000", "00000000", " 3 0", " 10", true},
        {"6183 shows two hex bytes", 0x86, 6183, 0, 0, "00000000", "00000000", "0300", "<untouched>", false},
        {"6243", 0x88, 6243, 0, 0, "10100000", "00000000", " 3 0", " 10", false},
        {"6281", 0x88, 6281, 0, 0, "10100000", "00000000", " 3 0", " 10", false},
        {"6245 two kinds", 0x86, 6245, 0x03, 0x0C, "11000000", "00110000", " 3 0", " 10", false},
        {"6246 two kinds", 0x86, 6246, 0x81, 0x81, "10000001", "10000001", " 3 0", " 10", false},
        {"no layout keeps all icons", 0x00, 5584, 0, 0, "11111111", "00000000", "<untouched><untouched>",
         "<untouched>", false},
    };
    for (const auto& c : cases) {
        ModuleRecord m = moduleOf(c.type, c.model);
        // Set for each row, though only the two-kind models let them show.
        m.sensorChannelMask = c.sensorMask;
        m.ituChannelMask = c.ituMask;
        const ModuleParamsView v = fillModuleParams(m, 2);
        EXPECT_EQ(visibility(v, kChannel), c.channels) << c.what;
        EXPECT_EQ(visibility(v, kItuChannel), c.ituChannels) << c.what;
        // Joins the boxes of channels 0 and 1, so " 3" and " 0" read " 3 0", and a box left alone
        // shows up as the marker.
        EXPECT_EQ(text(v, kCount) + text(v, kCount + 1), c.counts01) << c.what;
        EXPECT_EQ(text(v, kSum), c.sum) << c.what;
        EXPECT_EQ(shown(v, kSecondLabel), c.secondRow) << c.what;
        EXPECT_EQ(shown(v, kSecondSum), c.secondRow) << c.what;
        // The label text is written even when the row is hidden, so it is checked in both cases.
        EXPECT_EQ(text(v, kSecondLabel), c.secondRow ? "  DIO数量:" : "  ITU数量:") << c.what;
    }
}

// For 6184 the second row is filled from the ITU counts of the record, here 2, 0 and 1 with the
// total 3.
TEST(ModuleParams, IoUnitModuleShowsItsUnitCounts)
{
    const ModuleParamsView v = fillModuleParams(moduleOf(0x84, 6184), 2);
    EXPECT_EQ(text(v, kSecondCount), " 2");
    EXPECT_EQ(text(v, kSecondCount + 2), " 1");
    EXPECT_EQ(text(v, kSecondSum), "  3");
    // All eight boxes stay visible, including those of channels with no units.
    EXPECT_EQ(visibility(v, kSecondCount), "11111111");
}

TEST(ModuleParams, FaultStatusBoxes)
{
    // kNoFault overrides the masks: the row with 01H and 02H still reads "None" and lights no
    // icon. Code 00H is a reported status and shows its zeros. In the last row errors 81H light
    // channels 0 and 7, and warnings 06H light 1 and 2.
    const struct {
        uint8_t code, errors, warnings;
        const char *codeText, *channelsText;
        std::string errorIcons, warningIcons;
    } cases[] = {
        {kNoFault, 0x01, 0x02, "None", "None", "00000000", "00000000"},
        {0x00, 0x00, 0x00, "00", "00-00", "00000000", "00000000"},
        {0x03, 0x81, 0x06, "03", "81-06", "10000001", "01100000"},
    };
    for (const auto& c : cases) {
        ModuleRecord m = moduleOf(0x80, 5586);
        m.faultCode = c.code;
        m.errorChannels = c.errors;
        m.warningChannels = c.warnings;
        const ModuleParamsView v = fillModuleParams(m, 2);
        EXPECT_EQ(text(v, kFaultCode), c.codeText) << int(c.code);
        EXPECT_EQ(text(v, kFaultChannels), c.channelsText) << int(c.code);
        EXPECT_EQ(visibility(v, kError), c.errorIcons) << int(c.code);
        EXPECT_EQ(visibility(v, kWarning), c.warningIcons) << int(c.code);
    }
}

TEST(ModuleConfig, FrameOfTheWorkedExample)
{
    // Address 01, type 80, format 00, to address 05 at 9600 baud.
    const CommandFrame f = moduleConfigCommand(0x01, 0x05, 0x80, 2, 0x00);
    // After the old and new address come type, baud code and format. The baud code is the list
    // index plus 4, so index 2 gives 06 and index 4, in the frame below, gives 08.
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.begin() + f.length), "%0105800600\r");
    const CommandFrame g = moduleConfigCommand(0xFE, 0x0A, 0x86, 4, 0x0C);
    EXPECT_EQ(std::string(g.bytes.begin(), g.bytes.begin() + g.length), "%FE0A86080C\r");
}

TEST(ModuleConfig, AddressBoxTakesExactlyTwoHexDigits)
{
    // Both cases of letter are accepted, but the length must be exactly two: a blank or a sign
    // does not count as a digit, so " 5" and "-1" are refused although they are two characters
    // long.
    const struct {
        const char* typed;
        int address;  // -1: refused
    } cases[] = {{"05", 0x05}, {"0a", 0x0A}, {"FF", 0xFF}, {"00", 0x00}, {"5", -1}, {"", -1},
                 {"123", -1},  {"0G", -1},   {" 5", -1},  {"-1", -1}};
    for (const auto& c : cases) {
        // An empty result becomes -1, which no byte can equal, so a refusal cannot be mistaken for
        // address 00.
        const auto a = parseAddressBox(c.typed);
        EXPECT_EQ(a ? int(*a) : -1, c.address) << '"' << c.typed << '"';
    }
}

TEST(ModuleConfig, BaudTextMustBeOneOfTheFiveRates)
{
    // Blanks on either side are ignored, as the list items carry them. The number must then match
    // a listed rate exactly: 9601 is not rounded to 9600, and letters O in place of zeros are
    // refused.
    const struct {
        const char* text;
        int index;
    } cases[] = {{" 2400", 0}, {"4800", 1}, {" 9600 ", 2}, {"19200", 3}, {"38400", 4},
                 {"115200", -1}, {"9601", -1}, {"", -1}, {"96OO", -1}, {"-9600", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(baudIndexOfText(c.text), c.index) << '"' << c.text << '"';
}

}  // namespace
}  // namespace rxq
