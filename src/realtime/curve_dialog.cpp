/*
 * Runs a modal dialog whose handler edits the shared curve settings in place: scroll clicks, mode
 * clicks and channel changes take effect at once, while the sensor picks in the slot lists are
 * read back only on confirm. fillCurveSettings is the central refill, run on opening and after a
 * mode or channel change; it rebuilds the candidate lists, turns them into positions and fills the
 * slots. collectCurveSettings maps the picks back through the same slotPositions call, so a list
 * index and an index into that vector must keep meaning the same entry.
 */
#include "realtime/curve_dialog.h"

#include <algorithm>
#include "modules/format_text.h"
#include "realtime/curve_scroll.h"
#include "resources/curve_dialogs.h"
#include "sensordata/channel_kinds.h"

namespace rxq {

namespace res = resources;

namespace {

// The bars only step values: their thumb sits in the middle so both arrows always act.
constexpr int kBarMiddle = 50;
constexpr int kTempControls[] = {res::kCurveTempStartEdit, res::kCurveTempEndEdit, res::kCurveTempStartBar,
                                 res::kCurveTempEndBar};
constexpr int kHumControls[] = {res::kCurveHumStartEdit, res::kCurveHumEndEdit, res::kCurveHumStartBar,
                                res::kCurveHumEndBar};
constexpr int kBars[] = {res::kCurveTempStartBar, res::kCurveTempEndBar, res::kCurveHumStartBar,
                         res::kCurveHumEndBar, res::kCurvePeriodBar};

// Clamped so that the result can index the candidate tables: a currentModule of -1 gives slot 0.
int moduleSlot(const RealTimeContext& rt) { return std::clamp(rt.modules.currentModule, 0, kMaxModules - 1); }

// Only the channel is clamped here; the slot must already be in range, which moduleSlot ensures.
const CandidateList& candidates(const CandidateTable& table, int slot, int channel)
{
    return table[size_t(slot)][size_t(std::clamp(channel, 0, kChannels - 1))];
}

// Exactly one group is enabled at a time. The period controls are in neither, so they are
// unaffected by the mode.
void showMode(ui::Dialog& d, bool temperature)
{
    for (int id : kTempControls)
        d.enable(id, temperature);
    for (int id : kHumControls)
        d.enable(id, !temperature);
}

void showValues(ui::Dialog& d, const CurveSettings& s)
{
    d.setText(res::kCurveTempStartEdit, rangeText(s.tempStart));
    d.setText(res::kCurveTempEndEdit, rangeText(s.tempEnd));
    d.setText(res::kCurveHumStartEdit, rangeText(s.humStart));
    d.setText(res::kCurveHumEndEdit, rangeText(s.humEnd));
    d.setText(res::kCurvePeriodEdit, periodText(s.periodMs()));
}

void scrolled(ui::Dialog& d, CurveSettings& s, int bar, ui::ScrollCode code)
{
    switch (bar) {
    case res::kCurveTempStartBar: scrollRangeStart(s.tempStart, s.tempEnd, s.tempLowLimit, s.tempIncrement, code); break;
    case res::kCurveTempEndBar: scrollRangeEnd(s.tempStart, s.tempEnd, s.tempHighLimit, s.tempIncrement, code); break;
    case res::kCurveHumStartBar: scrollRangeStart(s.humStart, s.humEnd, s.humLowLimit, s.humIncrement, code); break;
    case res::kCurveHumEndBar: scrollRangeEnd(s.humStart, s.humEnd, s.humHighLimit, s.humIncrement, code); break;
    case res::kCurvePeriodBar: scrollPeriod(s.periodIndex, s.minPeriodIndex, s.maxPeriodIndex, code); break;
    // An id that is not one of the five bars returns before the texts are rewritten.
    default: return;
    }
    showValues(d, s);
}

// Relies on the four slot lists having consecutive ids from kCurveSlot1.
void clearSlots(ui::Dialog& d, CurveSettings& s)
{
    for (int k = 0; k < kCurveSlots; ++k)
        d.comboClear(res::kCurveSlot1 + k);
    s.curveSensor.fill(kSlotOff);
}

std::string entryText(int position) { return formatText("%2d", position); }

}  // namespace

void rebuildCandidates(RealTimeView& view, int slot, const ModuleRecord& m, const SensorTables& t, int channel)
{
    if (slot < 0 || slot >= kMaxModules || !validChannel(channel))
        return;
    const bool itu = isItuCurveChannel(m, t, channel);
    const bool humiditySensors = m.modelCode == 5884 || m.modelCode == 5886;
    const auto& kinds = t.sensorKind[size_t(channel)];
    // Keeps the positions whose kind passes, in ascending order. The list can't overflow, because
    // unitsOnChannel never exceeds kUnitsPerChannel. With kinds 1, 0, 0x26, 1 on an ITU channel,
    // humidity gets positions 0, 1, 3 and temperature gets 0, 3.
    auto rebuild = [&](CandidateList& list, auto wanted) {
        list.count = 0;
        for (int p = 0; p < unitsOnChannel(m, channel); ++p)
            if (wanted(kinds[size_t(p)]))
                list.positions[size_t(list.count++)] = uint8_t(p);
    };
    // When neither branch applies, the old list stays as it was; slotPositions doesn't read it for
    // such a channel.
    CandidateList& hum = view.humCandidates[size_t(slot)][size_t(channel)];
    if (humiditySensors)
        rebuild(hum, [](uint8_t k) { return k == 0x26; });
    else if (itu)
        rebuild(hum, [](uint8_t k) { return k == 0 || k == 1; });
    if (itu)
        rebuild(view.tempCandidates[size_t(slot)][size_t(channel)], [](uint8_t k) { return k == 1; });
}

std::vector<int> slotPositions(const ModuleRecord& m, const SensorTables& t, const CurveSettings& s,
                               const RealTimeView& view, int slot)
{
    const int channel = s.curveChannel;
    const bool itu = isItuCurveChannel(m, t, channel);
    // Staying null means no filtering: the channel's positions are then offered from 0 up.
    const CandidateList* list = nullptr;
    if (s.showTemperature != 0) {
        if (itu)
            list = &candidates(view.tempCandidates, slot, channel);
    } else if (itu || m.modelCode == 5884 || m.modelCode == 5886) {
        list = &candidates(view.humCandidates, slot, channel);
    }
    std::vector<int> out;
    if (list) {
        // The count is clamped to the array size, so the loop stays inside positions whatever the
        // record holds.
        for (int j = 0; j < std::clamp(list->count, 0, kUnitsPerChannel); ++j)
            out.push_back(list->positions[size_t(j)]);
    } else {
        // Temperature on a sensor channel, and the 5786's humidity units: every position.
        for (int p = 0; p < unitsOnChannel(m, channel); ++p)
            out.push_back(p);
    }
    return out;
}

// The order matters: the channel is clamped before it indexes anything, the mode is settled before
// the positions are chosen, and the listings refresh the kinds before the candidates are rebuilt
// from them.
void fillCurveSettings(ui::Dialog& d, RealTimeContext& rt)
{
    const ModuleRecord& m = rt.modules.current();
    CurveSettings& s = rt.curves;
    s.curveChannel = std::clamp(s.curveChannel, 0, kChannels - 1);
    const int channel = s.curveChannel;

    d.comboClear(res::kCurveChannel);
    // Entries are added in channel order, so the selected index is the channel number itself.
    for (int c = 0; c < kChannels; ++c) {
        d.comboAdd(res::kCurveChannel, formatText("CH%d", c));
    }
    d.comboSelect(res::kCurveChannel, channel);
    showValues(d, s);

    d.enable(res::kCurveShowTemp, true);
    const bool humidity = offersHumidity(m, rt.units, channel);
    d.enable(res::kCurveShowHum, humidity);
    // A channel without humidity falls back to temperature, even if the previous channel was shown
    // in humidity mode.
    if (!humidity)
        s.showTemperature = 1;
    const bool temperature = s.showTemperature != 0;
    d.setChecked(res::kCurveShowTemp, temperature);
    d.setChecked(res::kCurveShowHum, !temperature);
    showMode(d, temperature);

    const RealTimeListings& list = rt.view.listings;
    if (m.modelCode == 6243 || isMixedModule(m)) {
        if (list.listItuIds)
            list.listItuIds(channel);
    } else if (list.listChannelIds) {
        list.listChannelIds(channel);
    }
    const int slot = moduleSlot(rt);
    rebuildCandidates(rt.view, slot, m, rt.units, channel);

    // Clearing comes before the slots are filled, so that each one takes a fresh default instead
    // of a position chosen for another channel or mode.
    if (s.curvesReset)
        clearSlots(d, s);
    const std::vector<int> positions = slotPositions(m, rt.units, s, rt.view, slot);
    if (positions.empty()) {
        clearSlots(d, s);
        return;
    }
    const size_t n = std::min<size_t>(positions.size(), kCurveSlots);
    for (size_t k = 0; k < kCurveSlots; ++k) {
        const int combo = res::kCurveSlot1 + int(k);
        d.comboClear(combo);
        if (k < n) {
            for (int p : positions)
                d.comboAdd(combo, entryText(p));
            // An off slot takes the position of its own rank. After a reset, positions 0, 1, 3
            // give slots 0, 1, 3 and off, and the fourth list ends up empty and disabled.
            if (s.curveSensor[k] == kSlotOff)
                s.curveSensor[k] = positions[k];
            // The list is selected by index, not by position: position 3 in 0, 1, 3 is index 2. A
            // sensor that is no longer offered selects -1.
            const auto at = std::find(positions.begin(), positions.end(), s.curveSensor[k]);
            d.comboSelect(combo, at == positions.end() ? -1 : int(at - positions.begin()));
        }
        d.enable(combo, s.curveSensor[k] != kSlotOff);
    }
}

void collectCurveSettings(ui::Dialog& d, RealTimeContext& rt)
{
    CurveSettings& s = rt.curves;
    // The channel is stored first because slotPositions depends on it; an invalid selection keeps
    // the previous one.
    const int channel = d.comboSelection(res::kCurveChannel);
    if (validChannel(channel))
        s.curveChannel = channel;
    const std::vector<int> positions = slotPositions(rt.modules.current(), rt.units, s, rt.view, moduleSlot(rt));
    for (size_t k = 0; k < kCurveSlots; ++k) {
        if (s.curveSensor[k] == kSlotOff)
            continue;
        const int idx = d.comboSelection(res::kCurveSlot1 + int(k));
        // Index 2 of positions 0, 1, 3 stores position 3. A negative or too large index turns the
        // slot off.
        s.curveSensor[k] = idx >= 0 && size_t(idx) < positions.size() ? positions[size_t(idx)] : kSlotOff;
    }
}

int runCurveDialog(RealTimeContext& rt)
{
    CurveSettings& s = rt.curves;
    return rt.desktop.runModal(res::curveDialogTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            updateChannelKinds(rt.modules.current(), rt.units);
            // Must precede the fill, which prints the period: on a model without the fast period,
            // index 0 becomes 1 and the text reads 1.5.
            applyPeriodFloor(s, rt.modules.current().modelCode);
            for (int bar : kBars) {
                d.setScrollRange(bar, 0, 2 * kBarMiddle);
                d.setScrollPos(bar, kBarMiddle);
            }
            fillCurveSettings(d, rt);
            d.setFocus(res::kCurveConfirm);
            break;
        case ui::EventKind::Scroll:
            scrolled(d, s, e.id, e.scroll);
            d.setScrollPos(e.id, kBarMiddle);  // the thumb stays clear of both arrows
            break;
        case ui::EventKind::Command:
            if (e.id == res::kCurveShowTemp || e.id == res::kCurveShowHum) {
                if (e.code != ui::notify::kClicked)
                    break;
                s.showTemperature = e.id == res::kCurveShowTemp ? 1 : 0;
                showMode(d, s.showTemperature != 0);
                // The two modes can offer different positions, so the old picks are dropped before
                // the refill.
                s.curvesReset = 1;
                fillCurveSettings(d, rt);
            } else if (e.id == res::kCurveChannel && e.code == ui::notify::kSelChange) {
                const int chosen = d.comboSelection(res::kCurveChannel);
                // Choosing the same channel again stops here and keeps the slots.
                if (!validChannel(chosen) || chosen == s.curveChannel)
                    break;
                const ModuleRecord& m = rt.modules.current();
                // Modules of type 130 other than the 5786 are held to channel 0: choosing CH2
                // stores 0, and the refill puts the list back on CH0.
                s.curveChannel = m.typeCode == 130 && m.modelCode != 5786 ? 0 : chosen;
                s.curvesReset = 1;
                fillCurveSettings(d, rt);
            } else if (e.id == res::kCurveConfirm && e.code == ui::notify::kClicked) {
                collectCurveSettings(d, rt);
                // With the flag down, the next opening keeps the confirmed sensors instead of
                // clearing them.
                s.curvesReset = 0;
                d.end(res::kCurveConfirm);
            } else if (e.id == res::kCurveLeave && e.code == ui::notify::kClicked) {
                // Leaving skips only the collection; ranges, period, mode and channel already
                // changed stay changed.
                d.end(res::kCurveLeave);
            }
            break;
        case ui::EventKind::Close:
            d.end(res::kCurveLeave);
            break;
        case ui::EventKind::Timer:
            break;
        }
    });
}

}  // namespace rxq
