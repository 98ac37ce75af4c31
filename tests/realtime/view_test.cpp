// The real-time view as painted: axis labels, the sunken frame, the buttons, and what each module
// kind shows beside the plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "realtime/view_layout.h"
#include "realtime/view_paint.h"
#include "ui/testing/raster_canvas.h"

namespace rxq {
namespace {

using ui::testing::RasterCanvas;
using ui::testing::TextRecord;

// Same size as the canvas in Painted, so the client area covers the raster exactly.
const ui::Rect kClient{0, 0, 792, 554};
const PlotRect kPlot = plotRectFor(kClient);

// Drops the positions, so that wording and order are compared in one go while single labels are
// checked for their place.
std::vector<std::string> texts(const std::vector<PlacedText>& labels)
{
    std::vector<std::string> out;
    for (const auto& l : labels)
        out.push_back(l.text);
    return out;
}

TEST(RealTimeLabels, TimeAtEverySecondGridLineForTheChosenPeriod)
{
    CurveSettings s;
    // With default settings the eleven labels run from 0 to 450 in steps of 45. Labelling each
    // second grid line puts them 60 pixels apart.
    const auto labels = timeLabels(s, kPlot);
    EXPECT_EQ(texts(labels), (std::vector<std::string>{"000", "045", "090", "135", "180", "225", "270", "315", "360",
                                                        "405", "450"}));
    EXPECT_EQ(labels[0], (PlacedText{70, 455, "000"}));
    // 70 + 10 * 60 = 670.
    EXPECT_EQ(labels[10], (PlacedText{670, 455, "450"}));
    // Index 0 is a shorter period: steps of 15 up to 150, a third of the default span.
    s.periodIndex = 0;
    EXPECT_EQ(texts(timeLabels(s, kPlot)), (std::vector<std::string>{"000", "015", "030", "045", "060", "075", "090",
                                                                      "105", "120", "135", "150"}));
}

TEST(RealTimeLabels, ValuesBottomToTopInDegreesAndPercent)
{
    CurveSettings s;
    // false asks for the temperature axis. Its default range of 15 to 35 over ten steps gives 2.00
    // per label.
    const auto temps = valueLabels(s, kPlot, false);
    EXPECT_EQ(texts(temps), (std::vector<std::string>{"+15.00", "+17.00", "+19.00", "+21.00", "+23.00", "+25.00",
                                                       "+27.00", "+29.00", "+31.00", "+33.00", "+35.00"}));
    EXPECT_EQ(temps[0], (PlacedText{20, 440, "+15.00"}));
    // Index 0 is the bottom label and each next one sits 40 pixels higher: 440 - 10 * 40 = 40.
    EXPECT_EQ(temps[10], (PlacedText{20, 40, "+35.00"}));
    // true switches to the humidity range: (95 - 5) / 10 = 9.0 per label, zero-padded and without
    // a sign.
    EXPECT_EQ(texts(valueLabels(s, kPlot, true)), (std::vector<std::string>{"005.0", "014.0", "023.0", "032.0", "041.0",
                                                                             "050.0", "059.0", "068.0", "077.0",
                                                                             "086.0", "095.0"}));
    // A range below zero shows that the sign follows the value and is no fixed plus.
    s.tempStart = -55.0f;
    s.tempEnd = -35.0f;
    EXPECT_EQ(valueLabels(s, kPlot, false)[0].text, "-55.00");
}

TEST(RealTimeButtons, FourBelowThePlotInCreationOrder)
{
    const auto b = realTimeButtons(kPlot);
    EXPECT_EQ(b[0].id, 1200);
    EXPECT_EQ(std::string(b[0].caption), "启 动");
    EXPECT_EQ(b[0].rect, (ui::Rect{100, 490, 200, 520}));
    EXPECT_EQ(b[1].id, 1201);
    EXPECT_EQ(std::string(b[1].caption), "参 数");
    EXPECT_EQ(b[1].rect, (ui::Rect{250, 490, 350, 520}));
    // The ids do not follow the array order: 1203 stands third and 1202 last, so an id cannot be
    // computed from the index.
    EXPECT_EQ(b[2].id, 1203);
    EXPECT_EQ(std::string(b[2].caption), "曲线存盘");
    EXPECT_EQ(b[2].rect, (ui::Rect{400, 490, 500, 520}));
    EXPECT_EQ(b[3].id, 1202);
    EXPECT_EQ(std::string(b[3].caption), "退 出");
    EXPECT_EQ(b[3].rect, (ui::Rect{550, 490, 650, 520}));
}

TEST(RealTimeFrame, SunkenDarkTopLeftLightBottomRightTwoRingsDeep)
{
    // The background is neither black nor white, so a pixel that no pen touched can be told from a
    // drawn one.
    RasterCanvas c(40, 40, ui::Color{9, 9, 9});
    // Depth 2 draws rings one and two pixels outside the rectangle: at 9 and 8 on the top and
    // left, at 21 and 22 on the right and bottom.
    drawSunkenFrame(c, {10, 10, 20, 20}, 2, kFrameSunken);
    EXPECT_EQ(c.pixel(9, 9), ui::kBlack);    // inner ring corner
    EXPECT_EQ(c.pixel(8, 8), ui::kBlack);    // outer ring corner
    EXPECT_EQ(c.pixel(15, 9), ui::kBlack);   // top edge
    EXPECT_EQ(c.pixel(9, 15), ui::kBlack);   // left edge
    EXPECT_EQ(c.pixel(21, 15), ui::kWhite);  // right edge
    EXPECT_EQ(c.pixel(22, 15), ui::kWhite);
    EXPECT_EQ(c.pixel(15, 21), ui::kWhite);  // bottom edge
    EXPECT_EQ(c.pixel(21, 21), ui::kWhite);  // the light pen is drawn last and owns the corner
    // The edges end one short of their end points: the top-right and bottom-left corners of a
    // ring stay as they were.
    EXPECT_EQ(c.pixel(21, 9), (ui::Color{9, 9, 9}));
    EXPECT_EQ(c.pixel(9, 21), (ui::Color{9, 9, 9}));
    EXPECT_EQ(c.pixel(23, 15), (ui::Color{9, 9, 9}));
    EXPECT_EQ(c.pixel(10, 10), (ui::Color{9, 9, 9}));  // the rectangle itself is untouched
    RasterCanvas raised(40, 40);
    drawSunkenFrame(raised, {10, 10, 20, 20}, 1, kFrameRaised);
    EXPECT_EQ(raised.pixel(15, 9), ui::kWhite);
    EXPECT_EQ(raised.pixel(15, 21), ui::kBlack);
}

// Everything one painting needs. A test changes the settings, tables or module first, then calls
// paint() and reads the canvas.
struct Painted {
    RasterCanvas canvas{792, 554};
    CurveSettings s;
    SensorTables t;
    ModuleRecord m;
    // Painting can write to the settings: a pending reset replaces curveSensor, which the tests
    // read back from s afterwards.
    void paint() { drawRealTimeView(canvas, kClient, kPlot, s, m, t); }
    // Gives the last text recorded at the point, or an empty string when there is none, so
    // comparing with "" checks that nothing was written there.
    std::string textAt(int x, int y) const
    {
        const auto at = canvas.textsAt(x, y);
        return at.empty() ? std::string() : at.back().text;
    }
};

TEST(RealTimePaint, SensorModuleShowsTheTemperatureAxisChannelAndLegend)
{
    Painted p;
    p.m.address = 0x1F;
    p.m.typeCode = 0x80;
    // Clears the pending reset; otherwise painting would replace the slots chosen below with the
    // module's defaults.
    p.s.curvesReset = 0;
    p.s.curveChannel = 3;
    // Legend rows are 20 pixels apart from y = 90, and a slot that is off leaves its row empty:
    // slot 2 lands at 90 + 2 * 20 = 130.
    p.s.curveSensor = {4, kSlotOff, 7, kSlotOff};
    p.paint();
    // This point misses the grid: 300 - 80 = 220 is no multiple of 30, and 200 - 50 = 150 is no
    // multiple of 40.
    EXPECT_EQ(p.canvas.pixel(300, 200), kPlotBrush);
    EXPECT_EQ(p.canvas.pixel(5, 5), kPanelBrush);
    EXPECT_EQ(p.canvas.pixel(80 + 30, 300), ui::kBlack);  // first vertical grid line
    EXPECT_EQ(p.canvas.pixel(300, 50 + 40), ui::kBlack);  // first horizontal grid line
    EXPECT_EQ(p.canvas.pixel(80 + 31, 301), kPlotBrush);
    EXPECT_EQ(p.canvas.textsAt(690, 50), (std::vector<TextRecord>{{690, 50, "模块:1FH", kNavy}}));
    EXPECT_EQ(p.canvas.textsAt(690, 430), (std::vector<TextRecord>{{690, 430, "秒", ui::kRed}}));
    EXPECT_EQ(p.canvas.textsAt(50, 20), (std::vector<TextRecord>{{50, 20, "℃", ui::kRed}}));
    EXPECT_EQ(p.textAt(690, 70), "通道:3");
    EXPECT_EQ(p.textAt(725, 90), "ID:04");
    EXPECT_EQ(p.textAt(725, 110), "");
    EXPECT_EQ(p.textAt(725, 130), "ID:07");
    for (int y : {100, 101, 102})
        EXPECT_EQ(p.canvas.pixel(700, y), kCurvePens[0]);
    EXPECT_EQ(p.canvas.pixel(700, 140), kCurvePens[2]);
    EXPECT_EQ(p.canvas.pixel(720, 103), kPanelBrush);
}

TEST(RealTimePaint, ResetSlotsAndWhatEachKindShows)
{
    Painted other;
    other.m.modelCode = 5583;
    other.s.curveSensor = {1, 2, 3, 0};
    other.paint();
    // The reset is still pending here, so the sensors set above are discarded; this kind has no
    // default curves.
    EXPECT_EQ(other.s.curveSensor, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(other.textAt(50, 20), "");     // no unit
    EXPECT_EQ(other.textAt(20, 440), "");    // no value labels
    EXPECT_EQ(other.textAt(690, 70), "");    // no channel
    // The total of 13 also rules out stray texts at positions not asked for above.
    EXPECT_EQ(other.canvas.texts().size(), 1u + 1u + 11u);  // module label, "秒", time labels

    Painted hum;
    hum.m.modelCode = 6183;
    hum.paint();
    // The reset gives this kind its first two slots, and the legend then names channels instead of
    // sensor ids.
    EXPECT_EQ(hum.s.curveSensor, (std::array<int, 4>{0, 1, -1, -1}));
    EXPECT_EQ(hum.textAt(50, 20), "%RH");
    EXPECT_EQ(hum.textAt(20, 440), "005.0");
    EXPECT_EQ(hum.textAt(690, 70), "");
    EXPECT_EQ(hum.textAt(725, 90), "通道:0");
    EXPECT_EQ(hum.textAt(725, 110), "通道:1");
}

TEST(RealTimePaint, MixedModuleShowsHumidityOnlyOnItsItuChannels)
{
    for (int itu : {0, 1}) {
        Painted p;
        p.m.modelCode = 6245;
        // Asks for humidity. Only an ITU channel can follow that; on the other pass the view falls
        // back to temperature.
        p.s.showTemperature = 0;
        p.s.curveChannel = 2;
        p.t.ituChannel[2] = itu;
        p.paint();
        EXPECT_EQ(p.textAt(50, 20), itu ? "%RH" : "℃") << itu;
        // The topmost axis label, so it shows the end of whichever range was chosen.
        EXPECT_EQ(p.textAt(20, 40), itu ? "095.0" : "+35.00") << itu;
    }
}

}  // namespace
}  // namespace rxq
