// The sample decode of the real-time view (reply bytes to value, box text and row) and the drawing
// of one step.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "realtime/sample_cycles.h"
#include "realtime/sample_decode.h"
#include "realtime/view_layout.h"
#include "ui/testing/raster_canvas.h"

namespace rxq {
namespace {

// Checks the decoding on three levels with hand-made bytes. A table runs the single-value rules,
// then whole replies are decoded into the four slots with their texts and rows, and finally
// finished readings are drawn on a raster whose pixels are read back. The decoders are given the
// last temperatures by the caller and update them, so tests of repeated values must call them in
// sample order with the same array. Drawing keeps its previous rows and sample index in the view
// in the same way.
const PlotRect kPlot;  // 80, 50, 680, 450
// No row of the table decodes to 12.5 from its bytes, so getting it back proves that the previous
// value was repeated.
constexpr float kLast = 12.5f;

// Four rules over three functions: both ITU rules call ituValue and differ in its last argument,
// true for temperature and false for humidity.
enum class Rule { SensorTemp, SensorHum, ItuTemp, ItuHum };

struct DecodeCase {
    const char* name;
    Rule rule;
    // The sensor rules read this as a family code, the ITU rules as a unit kind. The two number
    // ranges are separate, so a kind has meaning only together with its rule.
    uint8_t kind;
    // In reply order, low byte first for temperatures: {0x50, 0x05} is 0x0550 = 1360 sixteenths,
    // or 85.0, and {0x5E, 0xFF} is -162 sixteenths, or -10.125.
    ValueBytes b;
    // Matters for the repeat patterns: {0xFF, 0xF8} is decoded as -112.0625 at sample 0, when
    // there is nothing to repeat, but gives the last value at sample 4.
    int sampleIndex;
    bool invalid;
    float v;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class SampleDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecode, ValueByKindAndMode)
{
    const DecodeCase& c = GetParam();
    DecodedValue d;
    switch (c.rule) {
    case Rule::SensorTemp: d = sensorTemperature(c.kind, c.b, c.sampleIndex, kLast); break;
    case Rule::SensorHum: d = sensorHumidity(c.kind, c.b); break;
    case Rule::ItuTemp: d = ituValue(c.kind, c.b, true); break;
    case Rule::ItuHum: d = ituValue(c.kind, c.b, false); break;
    }
    EXPECT_EQ(d.invalid, c.invalid);
    // An invalid reading promises no particular value, so v is not compared and the table's 0 is a
    // filler.
    if (!c.invalid) {
        EXPECT_NEAR(d.v, c.v, 1e-4);
    }
}

// The DS18S20 rows add the count registers to whole degrees: 0x32 is 50 half degrees, and 25 -
// 0.25 + (16 - 12) / 16 = 25.0. A count per degree of 0 would divide by zero, so it must come out
// invalid. Other rows use sign and magnitude: 0x0990 has bit 11 set over 0x190 = 400 sixteenths,
// hence -25.0. ITU humidity is in halves, so 80 is 40.0.
INSTANTIATE_TEST_SUITE_P(
    Rules, SampleDecode,
    ::testing::Values(
        DecodeCase{"B20Hot", Rule::SensorTemp, 0x28, {0x50, 0x05, 0, 0}, 0, false, 85.0f},
        DecodeCase{"B20Negative", Rule::SensorTemp, 0x28, {0x5E, 0xFF, 0, 0}, 0, false, -10.125f},
        DecodeCase{"S22HighBitsIgnored", Rule::SensorTemp, 0x22, {0x90, 0x71, 0, 0}, 3, false, 25.0f},
        DecodeCase{"B20RepeatPatternFirstSample", Rule::SensorTemp, 0x28, {0xFF, 0xF8, 1, 2}, 0, false, -112.0625f},
        DecodeCase{"B20RepeatPatternLater", Rule::SensorTemp, 0x28, {0xFF, 0xF8, 1, 2}, 4, false, kLast},
        DecodeCase{"S20Interpolated", Rule::SensorTemp, 0x10, {0x32, 0x00, 0x0C, 0x10}, 0, false, 25.0f},
        DecodeCase{"S20HalfDegreeBitDropped", Rule::SensorTemp, 0x10, {0x33, 0x00, 0x0C, 0x10}, 0, false, 25.0f},
        DecodeCase{"S20Negative", Rule::SensorTemp, 0x10, {0xCE, 0xFF, 0x0C, 0x10}, 0, false, -25.0f},
        DecodeCase{"S20RepeatPatternLater", Rule::SensorTemp, 0x10, {0xFF, 0xFF, 0x0C, 0x10}, 1, false, kLast},
        DecodeCase{"S20NoCountPerDegree", Rule::SensorTemp, 0x10, {0x32, 0x00, 0x0C, 0x00}, 0, true, 0},
        DecodeCase{"S38Temperature", Rule::SensorTemp, 0x26, {0x80, 0x17, 0xFF, 0xFF}, 0, false, 23.5f},
        DecodeCase{"S37Negative", Rule::SensorTemp, 0x1E, {0xF0, 0xFF, 0, 0}, 0, false, -0.0625f},
        DecodeCase{"S37NegativeEighthsFrom256", Rule::SensorTemp, 0x1E, {0xF1, 0xFF, 0, 0}, 0, false, -0.03125f},
        DecodeCase{"Th4772Negative", Rule::SensorTemp, 0x89, {0, 0, 0x90, 0x09}, 0, false, -25.0f},
        DecodeCase{"Th4772NoTemperature", Rule::SensorTemp, 0x89, {0, 0x50, 0x90, 0xFF}, 0, true, 0},
        DecodeCase{"AllOnesAnyKind", Rule::SensorTemp, 0x28, {0xFF, 0xFF, 0xFF, 0xFF}, 5, true, 0},
        DecodeCase{"EA00AsTwelveBit", Rule::SensorTemp, 0x42, {0x50, 0x05, 0x3C, 0}, 0, false, 85.0f},
        DecodeCase{"EA00Negative", Rule::SensorTemp, 0x42, {0x5E, 0xFF, 0x3C, 0}, 0, false, -10.125f},
        DecodeCase{"KindWithoutRule", Rule::SensorTemp, 0x3A, {0x50, 0x05, 0, 0}, 0, true, 0},
        DecodeCase{"S38Humidity", Rule::SensorHum, 0x26, {0, 0, 100, 150}, 0, false, 42.3658f},
        DecodeCase{"S38HumidityMissing", Rule::SensorHum, 0x26, {0, 0, 0xFF, 150}, 0, true, 0},
        DecodeCase{"S38HumidityFloor", Rule::SensorHum, 0x26, {0, 0, 0, 0xFE}, 0, false, 0.0f},
        DecodeCase{"S38HumidityCeiling", Rule::SensorHum, 0x1E, {0, 0, 0xFE, 0}, 0, false, 100.0f},
        DecodeCase{"Th4772Humidity", Rule::SensorHum, 0x89, {0, 0x6E, 0, 0}, 0, false, 55.0f},
        DecodeCase{"Th4772HumidityMissing", Rule::SensorHum, 0x89, {0, 0xFF, 0, 0}, 0, true, 0},
        DecodeCase{"B20InHumidityMode", Rule::SensorHum, 0x28, {0x50, 0x05, 0, 0}, 0, true, 0},
        DecodeCase{"Itu4772Temperature", Rule::ItuTemp, 1, {0, 80, 0x50, 0x01}, 0, false, 21.0f},
        DecodeCase{"Itu4772Humidity", Rule::ItuHum, 1, {0, 80, 0x50, 0x01}, 0, false, 40.0f},
        DecodeCase{"Itu4771HumidityCeiling", Rule::ItuHum, 0, {0, 0xD0, 0, 0}, 0, false, 100.0f},
        DecodeCase{"ItuNoReading", Rule::ItuHum, 1, {0, 80, 0xFF, 0xFF}, 0, true, 0},
        DecodeCase{"Itu4771HasNoTemperature", Rule::ItuTemp, 0, {0, 80, 0x50, 0x01}, 0, true, 0},
        DecodeCase{"ItuOtherKind", Rule::ItuTemp, 2, {0, 80, 0x50, 0x01}, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A #AAn reply (after the echo) for the given readings: 5 leading bytes, 4 per position, 1 closing.
std::vector<uint8_t> valuesReply(const std::vector<ValueBytes>& readings)
{
    // Reading p starts at byte 5 + 4p, so position 2 occupies bytes 13 to 16.
    std::vector<uint8_t> r{'>', 0, 0, 0, 0};
    for (const auto& b : readings)
        r.insert(r.end(), b.begin(), b.end());
    r.push_back(0x0D);
    return r;
}

std::array<uint8_t, kUnitsPerChannel> kindsOf(std::initializer_list<uint8_t> k)
{
    // Positions not listed stay 0. The copy does not check the length, so a list must not exceed
    // kUnitsPerChannel.
    std::array<uint8_t, kUnitsPerChannel> out{};
    std::copy(k.begin(), k.end(), out.begin());
    return out;
}

TEST(SampleSensor, BoxShowsTheLimitClampAndTheRowTheRangeClamp)
{
    CurveSettings s;
    s.curveSensor = {0, 1, 2, kSlotOff};
    std::array<float, 4> last{};
    // In sixteenths these are 0x07FF = 127.9375, 0x00A0 = 10.0 and 0x0140 = 20.0: one above both
    // limits, one below the plotted range and one inside it.
    const auto reply = valuesReply({{0xFF, 0x07, 0, 0}, {0xA0, 0x00, 0, 0}, {0x40, 0x01, 0, 0}});
    const auto kinds = kindsOf({0x28, 0x28, 0x28});
    const SampleReadings r = decodeSensorSample(reply, kinds, 3, s, kPlot, 0, last);
    EXPECT_EQ(r[0].text, "+125.000℃");  // 127.9375 shown at the limit
    EXPECT_EQ(r[0].y, 50);              // and plotted at the top edge
    EXPECT_EQ(r[1].text, "+10.000℃");
    EXPECT_EQ(r[1].y, 450);             // below the range: on the bottom edge
    EXPECT_EQ(r[2].text, "+20.000℃");
    EXPECT_EQ(r[2].y, 350);             // 450 - (20 - 15) * 400 / 20
    EXPECT_FALSE(r[3].active);
    // What is remembered is the value clamped to the range, 35 and 15 rather than 125 and 10. The
    // slot that is off keeps its old entry.
    EXPECT_EQ(last, (std::array<float, 4>{35.0f, 15.0f, 20.0f, 0.0f}));
}

TEST(SampleSensor, EachSlotRepeatsItsOwnLastTemperature)
{
    CurveSettings s;
    s.curveSensor = {0, 1, kSlotOff, kSlotOff};
    std::array<float, 4> last{};
    const auto kinds = kindsOf({0x28, 0x28});
    // This sample is decoded for its effect on last, which then holds 20.0 and 30.0 for the second
    // call to repeat.
    decodeSensorSample(valuesReply({{0x40, 0x01, 0, 0}, {0xE0, 0x01, 0, 0}}), kinds, 2, s, kPlot, 0, last);
    const SampleReadings r =
        decodeSensorSample(valuesReply({{0xFF, 0xFF, 0, 0}, {0xE0, 0x01, 0, 0}}), kinds, 2, s, kPlot, 1, last);
    EXPECT_EQ(r[0].text, "+20.000℃");  // its own 20.0, not the 30.0 of slot 2
    EXPECT_EQ(r[1].text, "+30.000℃");
}

TEST(SampleSensor, ReadingsWithoutARuleOrBeyondTheReplyAreDashes)
{
    CurveSettings s;
    s.curveSensor = {0, 1, 2, 5};
    std::array<float, 4> last{};
    auto reply = valuesReply({{0x40, 0x01, 0, 0}, {0x50, 0x05, 0, 0}, {0x40, 0x01, 0, 0}});
    // 15 bytes remain, and position 2 needs bytes 13 to 16. The three dashed slots thus fail for
    // different reasons: a kind without a rule, a reading cut short and a position past the end.
    reply.resize(5 + 4 * 2 + 2);  // the third reading only half received
    const SampleReadings r = decodeSensorSample(reply, kindsOf({0x28, 0x3A, 0x28}), 6, s, kPlot, 0, last);
    EXPECT_FALSE(r[0].invalid);
    for (int i : {1, 2, 3}) {
        EXPECT_TRUE(r[size_t(i)].invalid) << i;
        EXPECT_EQ(r[size_t(i)].text, "------℃") << i;
    }
    // From here the humidity bytes are read, and the dashes must take the unit of the mode in
    // force.
    s.showTemperature = 0;
    s.curveSensor = {0, kSlotOff, kSlotOff, kSlotOff};
    const SampleReadings h = decodeSensorSample(valuesReply({{0, 0, 0xFF, 150}}), kindsOf({0x26}), 1, s, kPlot, 0, last);
    EXPECT_EQ(h[0].text, "------%RH");
    const SampleReadings g = decodeSensorSample(valuesReply({{0, 0, 100, 150}}), kindsOf({0x26}), 1, s, kPlot, 0, last);
    EXPECT_EQ(g[0].text, "42.4%RH");
    EXPECT_EQ(g[0].y, 450 - 166);  // (42.366 - 5) * 400 / 90 = 166.07, truncated
}

TEST(SampleItu, TemperatureAndHumidityOfTheThUnits)
{
    CurveSettings s;
    // The slots are crossed, slot 1 on position 1 and slot 2 on position 0, so the bytes and the
    // kind must both be looked up by position and not by slot.
    s.curveSensor = {1, 0, kSlotOff, kSlotOff};
    const auto reply = valuesReply({{0, 90, 0xFF, 0xFF}, {0, 80, 0x50, 0x01}});
    const SampleReadings t = decodeItuSample(reply, kindsOf({0, 1}), 2, s, kPlot);
    EXPECT_EQ(t[0].text, "+21.000℃");
    // Kind 0 has no temperature, so this is invalid whatever its bytes say.
    EXPECT_TRUE(t[1].invalid);
    s.showTemperature = 0;
    const SampleReadings h = decodeItuSample(reply, kindsOf({0, 1}), 2, s, kPlot);
    EXPECT_EQ(h[0].text, "40.0%RH");
    EXPECT_TRUE(h[1].invalid);  // b2 = b3 = 0xFF: no reading at all
}

TEST(SampleHumidityModule, FiveCharactersPerChannel)
{
    CurveSettings s;
    s.curveSensor = {0, 1, kSlotOff, kSlotOff};
    // Channel 0's digits are bytes 5 to 9 and channel 1's bytes 11 to 15, a stride of six with the
    // comma. The leading zero is not shown in the box.
    const std::string text = ">0123045.3,050.1,\r";  // leading bytes, then "045.3" and "050.1"
    std::vector<uint8_t> reply(text.begin(), text.end());
    SampleReadings r = decodeHumidityModuleSample(reply, s, kPlot);
    EXPECT_EQ(r[0].text, "45.3%RH");
    EXPECT_EQ(r[0].y, 450 - 179);
    EXPECT_EQ(r[1].text, "50.1%RH");
    s.curveSensor = {kSlotOff, 1, kSlotOff, kSlotOff};
    reply.resize(12);  // channel 1's digits not received
    r = decodeHumidityModuleSample(reply, s, kPlot);
    // Off and unreadable are different states: a slot that is off is inactive, while a chosen
    // channel with missing digits stays active and shows dashes.
    EXPECT_FALSE(r[0].active);
    EXPECT_EQ(r[1].text, "------%RH");
}

TEST(SampleStep, SegmentsFromThePreviousRowAndGapsForInvalidSamples)
{
    ui::testing::RasterCanvas c(792, 554, kPlotBrush);
    CurveSettings s;
    RealTimeView view;
    SampleReadings r;
    r[0] = SlotReading{true, false, 20.0f, "+20.000℃", 350};
    drawSampleStep(c, r, s, view);
    EXPECT_EQ(c.pixel(80, 350), kCurvePens[0]);  // the first sample: flat from the left edge
    EXPECT_EQ(c.pixel(81, 350), kCurvePens[0]);
    EXPECT_EQ(c.pixel(82, 350), kPlotBrush);
    EXPECT_EQ(c.pixel(690, 200), kCurvePens[0]);  // value box outline in the curve's colour
    EXPECT_EQ(c.pixel(700, 210), kPanelBrush);
    EXPECT_EQ(c.textsAt(695, 200).back(), (ui::testing::TextRecord{695, 200, "+20.000℃", kNavy}));

    // The row 300 given here must be ignored because the reading is invalid. The sample still uses
    // up its two columns, which leaves the gap.
    r[0] = SlotReading{true, true, 0.0f, "------℃", 300};
    drawSampleStep(c, r, s, view);
    EXPECT_EQ(c.count({82, 50, 84, 450}, kCurvePens[0]), 0);
    EXPECT_EQ(view.prevCurveY[0], 350);

    // This is the third sample, so its segment starts at x 80 + 2 * 2 = 84, not where the last
    // valid one ended.
    r[0] = SlotReading{true, false, 22.0f, "+22.000℃", 310};
    drawSampleStep(c, r, s, view);
    EXPECT_EQ(c.pixel(84, 350), kCurvePens[0]);  // resumes at the last valid height
    // From row 350 up to row 310 the line sets one pixel per row and leaves out the end point,
    // which makes 40.
    EXPECT_EQ(c.count({84, 300, 87, 351}, kCurvePens[0]), 40);  // steep: the last rows reach x 86
    EXPECT_EQ(c.textsAt(695, 200), (std::vector<ui::testing::TextRecord>{{695, 200, "+22.000℃", kNavy}}));  // box redrawn
    // The invalid sample counted as well, so the time axis stays true across a gap.
    EXPECT_EQ(view.sampleIndex, 3);
    EXPECT_EQ(view.curveY[0], 310);
}

}  // namespace
}  // namespace rxq
