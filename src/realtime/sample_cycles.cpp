/*
 * Samples the plotted channel on a timer and extends the curves step by step. realTimeTick asks
 * cyclePlan which cycles suit the module and runs them in order; a cycle exchanges one command,
 * has the reply bytes decoded into slot readings and passes those to drawSampleStep. The shared
 * state is RealTimeView: sampleIndex places the next segment and ends the sweep, and the cadence
 * fields time the next tick. A failed cycle draws nothing and hands its result code back to the
 * tick.
 */
#include "realtime/sample_cycles.h"

#include <algorithm>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/link_lost.h"
#include "platform/clock.h"
#include "realtime/view_layout.h"

namespace rxq {

namespace {

// On success bytes points into the link's rxBuffer rather than owning a copy, so decode it before
// the next exchange reuses that buffer.
struct Reply {
    int result = kCycleDone;
    std::span<const uint8_t> bytes;  // after the echo, as far as received
};

// Sends #AAc and returns the reply as received; a failed exchange leaves the receive state reset.
Reply exchangeValues(RealTimeContext& rt, int channel, int replyLength)
{
    LinkContext& link = rt.link;
    resetReceive(link);
    const CommandFrame frame = channelFrame('#', rt.modules.current().address, channel);
    const int n = exchangeCommand(link, frame.length, frame.data(), replyLength);
    if (n < 0) {
        resetReceive(link);
        return {isLinkLost(n) ? kCycleLinkLost : kCycleNoReply, {}};
    }
    // Both ends are clamped so the span stays inside rxBuffer. A reply shorter than the echo gives
    // an empty span: with offset 5 and n 3, end becomes 5 and the length 0.
    const int offset = std::clamp(link.state.replyOffset, 0, kRxBufferSize);
    const int end = std::clamp(n, offset, kRxBufferSize);
    return {kCycleDone, std::span<const uint8_t>(link.state.rxBuffer.data() + offset, size_t(end - offset))};
}

int channelReplyLength(RealTimeContext& rt, int units)
{
    return commandInfo(Command::Values).reply.of(rt.link.state.replyOffset, units);
}

// The channel is clamped before it indexes sensorKind, so an out-of-range setting reads the
// nearest valid row.
const std::array<uint8_t, kUnitsPerChannel>& channelKinds(RealTimeContext& rt)
{
    return rt.units.sensorKind[size_t(std::clamp(rt.curves.curveChannel, 0, kChannels - 1))];
}

}  // namespace

void drawSampleStep(ui::Canvas& c, const SampleReadings& readings, const CurveSettings& s, RealTimeView& view)
{
    const PlotRect& plot = view.plot;
    for (size_t i = 0; i < kCurveSlots; ++i) {
        const SlotReading& r = readings[i];
        if (!r.active)
            continue;
        const int slot = int(i);
        c.rectangle(valueBox(plot, slot), kCurvePens[i], kPanelBrush);
        const ui::Point t = valueBoxText(plot, slot);
        c.text(t.x, t.y, r.text, kNavy);
        view.curveY[i] = r.y;
        // The first sample has no predecessor, so its own row becomes the starting point and the
        // segment is drawn level.
        if (view.sampleIndex == 0)
            view.prevCurveY[i] = r.y;
        // An invalid reading still refreshes its box but leaves prevCurveY alone. The curve shows
        // a gap there, and the next valid segment starts at the last valid row.
        if (!r.invalid) {
            const int x = plot.plotLeft + view.sampleIndex * s.sampleStep;
            c.line(x, view.prevCurveY[i], x + s.sampleStep, r.y, kCurvePens[i]);
            view.prevCurveY[i] = r.y;
        }
    }
    // Advances once per call, whether or not a segment was drawn, so the slots stay on a common
    // time axis.
    ++view.sampleIndex;
}

int runSensorCycle(RealTimeContext& rt, ui::Canvas& c)
{
    const int units = unitsOnChannel(rt.modules.current(), rt.curves.curveChannel);
    const Reply reply = exchangeValues(rt, rt.curves.curveChannel, channelReplyLength(rt, units));
    if (reply.result != kCycleDone)
        return reply.result;
    const SampleReadings readings = decodeSensorSample(reply.bytes, channelKinds(rt), units, rt.curves, rt.view.plot,
                                                       rt.view.sampleIndex, rt.view.lastTemperature);
    drawSampleStep(c, readings, rt.curves, rt.view);
    return kCycleDone;
}

int runItuCycle(RealTimeContext& rt, ui::Canvas& c)
{
    const int units = unitsOnChannel(rt.modules.current(), rt.curves.curveChannel);
    const Reply reply = exchangeValues(rt, rt.curves.curveChannel, channelReplyLength(rt, units));
    if (reply.result != kCycleDone)
        return reply.result;
    drawSampleStep(c, decodeItuSample(reply.bytes, channelKinds(rt), units, rt.curves, rt.view.plot), rt.curves,
                   rt.view);
    return kCycleDone;
}

int runHumidityModuleCycle(RealTimeContext& rt, ui::Canvas& c)
{
    const Reply reply = exchangeValues(rt, 2, commandInfo(Command::Humidity6183).reply.of(rt.link.state.replyOffset));
    // This notice comes before the tick's own busy message, which the returned code still
    // triggers.
    if (reply.result == kCycleNoReply)
        rt.desktop.message({kNoAnswerText, kSampleNoticeCaption, ui::Icon::Warning, ui::Buttons::Ok});
    if (reply.result != kCycleDone)
        return reply.result;
    drawSampleStep(c, decodeHumidityModuleSample(reply.bytes, rt.curves, rt.view.plot), rt.curves, rt.view);
    return kCycleDone;
}

// The flags are not exclusive: a mixed module whose channel is marked in both tables gets the
// sensor and the ITU cycle in one tick. validChannel is tested first because the channel indexes
// those tables.
CyclePlan cyclePlan(const ModuleRecord& m, const SensorTables& t, int channel)
{
    const bool mixed = isMixedModule(m) && validChannel(channel);
    CyclePlan p;
    p.sensor = isSensorBusModule(m) || isIoUnitModule(m) || (mixed && t.sensorChannel[size_t(channel)] != 0);
    p.humidityModule = isHumidityIoModule(m);
    p.itu = m.modelCode == 6243 || (mixed && t.ituChannel[size_t(channel)] != 0);
    return p;
}

void realTimeTick(RealTimeContext& rt, ui::MainWindow& w)
{
    w.killTimer(kRefreshTimer);
    if (!rt.realTimeMode)
        return;
    RealTimeView& view = rt.view;
    // The time axis is drawn from the period: sample k sits k periods from the left edge. So ticks
    // keep the period's cadence from the sweep's first one, the exchange's time taken out of each
    // wait, rather than waiting a whole period after each cycle ends.
    platform::Clock& clock = rt.link.clock;
    const int period = rt.curves.periodMs();
    if (view.sampleIndex == 0 || view.cadencePeriodMs != period) {
        view.cadenceStartMs = clock.nowMs();
        view.cadencePeriodMs = period;
        view.cadenceTicks = 0;
    }
    ++view.cadenceTicks;
    // With a 1000 ms period and an exchange of 300 ms, the first wait is 700 ms. An exchange of
    // 1200 ms gives a wait of 0, and the following tick is still due at 2000 ms, so delays do not
    // add up.
    const auto nextWait = [&] {
        const int64_t due = view.cadenceStartMs + int64_t(view.cadenceTicks) * period;
        return int(std::clamp<int64_t>(due - clock.nowMs(), 0, period));
    };
    const CyclePlan plan = cyclePlan(rt.modules.current(), rt.units, rt.curves.curveChannel);
    using Cycle = int (*)(RealTimeContext&, ui::Canvas&);
    const std::pair<bool, Cycle> cycles[] = {
        {plan.sensor, runSensorCycle}, {plan.humidityModule, runHumidityModuleCycle}, {plan.itu, runItuCycle}};
    for (const auto& [planned, cycle] : cycles) {
        // A full sweep takes no further sample: it would draw beyond the plot.
        if (!planned || view.sampleIndex >= view.samplesPerSweep)
            continue;
        const int result = cycle(rt, w.canvas());
        if (result == kCycleDone) {
            w.setTimer(kRefreshTimer, nextWait());
            continue;
        }
        w.killTimer(kRefreshTimer);
        // Marking the sweep as full makes the block after the loop reset it, so a failure and a
        // normal end share one path.
        view.sampleIndex = view.samplesPerSweep;
        if (result == kCycleLinkLost)
            rt.desktop.message({linkLostText(rt.link), kLinkLostCaption, ui::Icon::Warning, ui::Buttons::Ok});
        else
            rt.desktop.message({kBusyText, kSampleNoticeCaption, ui::Icon::Warning, ui::Buttons::Ok});
        break;  // the rest of the tick would draw past the sweep's end
    }
    if (view.sampleIndex >= view.samplesPerSweep) {
        view.sampleIndex = 0;
        w.killTimer(kRefreshTimer);
    }
}

}  // namespace rxq
