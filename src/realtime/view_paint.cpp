/*
 * Paints the static part of the real-time view and rebuilds its buttons. paintRealTimeView draws
 * first and then replaces the buttons; drawRealTimeView lays down background, plot, frame and grid
 * before the texts, so later items stay on top. It can also change the settings: a pending curve
 * reset empties the slots before the legend reads them. Curves already sampled are painted over
 * and not redrawn.
 */
#include "realtime/view_paint.h"

#include <string>

#include "modules/format_text.h"
#include "realtime/view_layout.h"

namespace rxq {

namespace {

void legend(ui::Canvas& c, const PlotRect& plot, int slot, const std::string& text)
{
    // The swatch is three one-pixel lines in the pen colour that drawSampleStep uses for the same
    // slot, so slot must be a valid index into kCurvePens. The text starts 10 pixels higher to sit
    // beside it.
    const int x = plot.plotRight + 10;
    const int y = plot.plotTop + 50 + 20 * slot;
    for (int d = 0; d < 3; ++d)
        c.line(x, y + d, plot.plotRight + 40, y + d, kCurvePens[static_cast<size_t>(slot)]);
    c.text(plot.plotRight + 45, plot.plotTop + 40 + 20 * slot, text, kNavy);
}

void valueAxis(ui::Canvas& c, const PlotRect& plot, const CurveSettings& s, bool humidity)
{
    c.text(plot.plotLeft - 30, plot.plotTop - 30, humidity ? "%RH" : "℃", ui::kRed);
    for (const PlacedText& l : valueLabels(s, plot, humidity))
        c.text(l.x, l.y, l.text, ui::kBlack);
}

}  // namespace

void drawSunkenFrame(ui::Canvas& c, const ui::Rect& r, int depth, int style)
{
    const ui::Color first = style == kFrameRaised ? ui::kWhite : ui::kBlack;
    const ui::Color second = style == kFrameRaised ? ui::kBlack : ui::kWhite;
    // Ring k lies k + 1 pixels outside r, so depth 2 covers offsets 1 and 2 and leaves the inside
    // untouched. The right and bottom sides follow in a second pass, after the left and top of all
    // rings.
    for (int k = 0; k < depth; ++k) {
        const int l = r.left - 1 - k, t = r.top - 1 - k, rt = r.right + 1 + k, b = r.bottom + 1 + k;
        c.line(l, t, rt, t, first);
        c.line(l, t, l, b, first);
    }
    for (int k = 0; k < depth; ++k) {
        const int l = r.left - 1 - k, t = r.top - 1 - k, rt = r.right + 1 + k, b = r.bottom + 1 + k;
        c.line(rt, b, rt, t, second);
        c.line(rt, b, l, b, second);
    }
}

void drawRealTimeView(ui::Canvas& c, const ui::Rect& client, const PlotRect& plot, CurveSettings& s,
                      const ModuleRecord& m, const SensorTables& t)
{
    // The flag is read but not cleared here, so repeated paints keep resetting the slots until it
    // is cleared elsewhere.
    if (s.curvesReset) {
        if (isHumidityIoModule(m))
            s.curveSensor = {0, 1, kSlotOff, kSlotOff};
        else
            s.curveSensor.fill(kSlotOff);
    }
    c.rectangle(client, kGreyPen, kPanelBrush);
    const ui::Rect area = plotArea(plot);
    c.rectangle(area, kGreyPen, kPlotBrush);
    drawSunkenFrame(c, area, 2, kFrameSunken);

    // Skipped without a full grid, as the steps divide by both counts. Lines run from 1 to count -
    // 1 because the frame already marks the outer edges.
    if (s.gridColumns > 0 && s.gridRows > 0) {
        const int colStep = s.plotWidth / s.gridColumns;
        const int rowStep = s.plotHeight / s.gridRows;
        for (int k = 1; k < s.gridColumns; ++k)
            c.line(plot.plotLeft + k * colStep, plot.plotTop, plot.plotLeft + k * colStep, plot.plotBottom, ui::kBlack);
        for (int k = 1; k < s.gridRows; ++k)
            c.line(plot.plotLeft, plot.plotTop + k * rowStep, plot.plotRight, plot.plotTop + k * rowStep, ui::kBlack);
    }
    c.text(plot.plotRight + 10, plot.plotBottom - 20, "秒", ui::kRed);
    for (const PlacedText& l : timeLabels(s, plot))
        c.text(l.x, l.y, l.text, ui::kBlack);
    c.text(plot.plotRight + 10, plot.plotTop, formatText("模块:%02XH", unsigned(m.address)), kNavy);

    // A module of neither kind gets no value axis and no legend.
    if (isTemperatureCapable(m)) {
        valueAxis(c, plot, s, showsHumidityAxis(s, m, t));
        c.text(plot.plotRight + 10, plot.plotTop + 20, formatText("通道:%d", s.curveChannel), kNavy);
        for (int i = 0; i < kCurveSlots; ++i)
            if (s.curveSensor[static_cast<size_t>(i)] != kSlotOff)
                legend(c, plot, i, formatText("ID:%02d", s.curveSensor[static_cast<size_t>(i)]));
    } else if (isHumidityIoModule(m)) {
        valueAxis(c, plot, s, true);
        for (int i = 0; i < 2; ++i)
            if (s.curveSensor[static_cast<size_t>(i)] != kSlotOff)
                legend(c, plot, i, formatText("通道:%d", s.curveSensor[static_cast<size_t>(i)]));
    }
}

void setRealTimeButtons(ui::MainWindow& w, RealTimeView& view, bool show)
{
    const auto buttons = realTimeButtons(view.plot);
    // Old buttons go first, so repeated paints do not pile up duplicates under the same ids.
    // buttonsShown turns true once the new set is complete.
    for (const ButtonSpec& b : buttons)
        if (w.hasButton(b.id))
            w.removeButton(b.id);
    view.buttonsShown = false;
    if (!show)
        return;
    for (const ButtonSpec& b : buttons)
        w.addButton(b.id, b.caption, b.rect);
    // Since a paint recreates the buttons, it also moves the focus back to the start button.
    w.focusButton(buttons[0].id);
    view.buttonsShown = true;
}

void paintRealTimeView(ui::MainWindow& w, RealTimeView& view, CurveSettings& s, const ModuleRecord& m,
                       const SensorTables& t)
{
    drawRealTimeView(w.canvas(), w.clientRect(), view.plot, s, m, t);
    setRealTimeButtons(w, view, true);
}

}  // namespace rxq
