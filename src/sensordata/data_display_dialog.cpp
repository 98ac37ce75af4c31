/*
 * Shows one module's unit IDs and values in two lists and keeps them current on a timer. An event
 * reaches the object in runDataDisplayDialog through handle, which passes it to open, command,
 * tick or close. Those choose a listing and a reading by module kind, and the exchange code writes
 * into the lists through the sinks and reports back through the refresh hooks. The unit line
 * counts recorded by listIds and readValues decide which lines may be numbered, so a listing comes
 * before the selection is shown. A stop asked for in the middle of a reading is held in a flag and
 * carried out after the handler returns.
 */
#include "sensordata/data_display_dialog.h"

#include <algorithm>
#include <optional>

#include "modules/fault_warning.h"
#include "modules/format_text.h"
#include "platform/clock.h"
#include "resources/bitmaps.h"
#include "resources/data_display_dialog_111.h"
#include "sensordata/channel_kinds.h"
#include "sensordata/id_listings.h"
#include "sensordata/module_groups.h"
#include "sensordata/numbering.h"
#include "sensordata/numbering_buttons.h"
#include "sensordata/value_readers.h"

namespace rxq {

namespace res = resources;

namespace {

// Enabled and disabled as one group. The save button is not in it, so it stays usable where
// numbering is off.
constexpr int kNumberingControls[] = {res::kDataSortSettings, res::kDataIndexEdit, res::kDataNumberEdit,
                                      res::kDataNumberSet,    res::kDataNumberCancel, res::kDataNumberDownload};

size_t at(int i) { return static_cast<size_t>(i); }

// One opening of the dialog: its state and the steps of its handlers.
class DataDisplay {
public:
    // The sinks capture this, so the object must stay at the address where it was built.
    DataDisplay(SensorDataContext& cx, const DataDisplayHooks& hooks, ui::Dialog& d) : cx_(cx), hooks_(hooks), d_(d)
    {
        lists_.ids = sinkOf(res::kDataIdList);
        lists_.values = sinkOf(res::kDataValueList);
        lists_.checkChannel = [this](int c) {
            checkedChannel_ = c;
            checkRadio(c);
        };
    }

    // The stop flag is cleared before refreshStop runs, so a request raised while that shows its
    // message is not lost but served by the next turn of the loop.
    void handle(const ui::Event& e)
    {
        switch (e.kind) {
        case ui::EventKind::Init: open(); break;
        case ui::EventKind::Command: command(e.id, e.code); break;
        case ui::EventKind::Timer: tick(e.id); break;
        case ui::EventKind::Close: close(); break;
        case ui::EventKind::Scroll: break;
        }
        // A reader that lost the module asked for the stop; it runs once the handler is done.
        while (stopRequested_) {
            stopRequested_ = false;
            refreshStop();
        }
    }

private:
    ModuleRecord& m() { return cx_.module(); }
    SensorTables& t() { return cx_.units; }
    int& channel() { return cx_.units.selectedChannel; }
    ui::Desktop& desktop() { return *cx_.desktop; }

    // Exactly one radio ends up checked for 0 to kAllChannels; a value outside that range, such as
    // the initial checkedChannel_ of -1, clears them all.
    void checkRadio(int c)
    {
        for (int i = 0; i <= kAllChannels; ++i)
            d_.setChecked(res::kDataChannel0 + i, i == c);
    }

    ListSink sinkOf(int id)
    {
        ListSink s;
        s.clear = [this, id] { d_.listClear(id); };
        s.add = [this, id](std::string_view line) { d_.listAdd(id, line); };
        s.replace = [this, id](int i, std::string_view line) {
            if (i < d_.listCount(id)) {
                d_.listDelete(id, i);
                d_.listInsert(id, i, line);
            } else {
                d_.listAdd(id, line);
            }
        };
        s.topIndex = [this, id] { return d_.listTopIndex(id); };
        s.setTopIndex = [this, id](int top) { d_.listSetTopIndex(id, top); };
        return s;
    }

    // The running flag is a copy taken when the hooks are built, so a reader sees the state from
    // the start of its pass. The stop clears timer and flag at once, which ends the refresh even
    // if refreshStop later turns back for lack of units; only re-enabling the period radios waits
    // for handle.
    RefreshHooks refreshHooks()
    {
        RefreshHooks r;
        r.running = st_.refreshRunning;
        r.stop = [this] {
            st_.refreshRunning = false;
            d_.killTimer(kDataRefreshTimer);
            stopRequested_ = true;
        };
        if (hooks_.sortStep)
            r.sortStep = [this](int unit, std::optional<float> sortValue, int& topLine) {
                // A unit without its own ID line (a short ID reply) has nothing to number.
                if (unit >= idUnitLines_)
                    sortValue.reset();
                // The scope holds references to the dialog and its state and lives for this one
                // call, so a hook must not keep it. Its stop merely raises the flag, and the
                // current pass goes on to its end.
                SortStepScope scope{d_, st_, [this] { stopRequested_ = true; }};
                hooks_.sortStep(scope, unit, sortValue, topLine);
            };
        return r;
    }

    // The lists hold unit lines first and notes after them; only unit lines are numbering targets,
    // so each listing and reading records how many unit lines its list now begins with.
    template <typename List>
    void listIds(List list)
    {
        // The count is zeroed before the exchange, so a refused or unanswered listing leaves no
        // line that could be numbered.
        IdListing out;
        idUnitLines_ = 0;
        if (list(&out) == 0)
            idUnitLines_ = static_cast<int>(out.records.size());
    }
    template <typename Read>
    void readValues(Read read)
    {
        // The running state is saved before the read because the reader may call the stop hook,
        // which clears it. A failed pass of a running refresh keeps the count of the pass before,
        // while a failed single read sets it to 0.
        const RefreshHooks r = refreshHooks();
        ValueListing out;
        const bool running = st_.refreshRunning;
        if (read(&r, &out) == 0)
            valueUnitLines_ = static_cast<int>(out.units.size());
        else if (!running)
            valueUnitLines_ = 0;
    }
    void listSensors(int c) { listIds([&](IdListing* out) { return listChannelIds(cx_, c, &lists_, out); }); }
    void readSensors(int c)
    {
        readValues([&](const RefreshHooks* r, ValueListing* out) { return readSensorValues(cx_, c, &lists_, r, out); });
    }
    void listItu(int c) { listIds([&](IdListing* out) { return listItuIds(cx_, c, &lists_, out); }); }
    void readItu(int c)
    {
        readValues([&](const RefreshHooks* r, ValueListing* out) { return readItuValues(cx_, c, &lists_, r, out); });
    }

    // The range test comes first because the channel is used as an array index.
    bool sensorChannel(int c) const { return c >= 0 && c <= kAllChannels && cx_.units.sensorChannel[at(c)] == 1; }
    bool ituChannel(int c) const { return c >= 0 && c <= kAllChannels && cx_.units.ituChannel[at(c)] == 1; }

    void showEditsZero()
    {
        d_.setText(res::kDataIndexEdit, "00");
        d_.setText(res::kDataNumberEdit, "00");
    }

    // Shows the selected channel of a mixed module by its kind: all units, sensors, ITU units, or
    // a note when it carries neither. With withList false only the values are read again and the
    // ID lines stay, which is what a timer tick needs.
    void showMixedChannel(bool withList)
    {
        const int c = channel();
        if (c == kAllChannels) {
            if (withList)
                listIds([&](IdListing* out) { return listMixedIds(cx_, &lists_, out); });
            readValues([&](const RefreshHooks* r, ValueListing* out) { return readMixedValues(cx_, &lists_, r, out); });
        } else if (sensorChannel(c)) {
            if (withList)
                listSensors(c);
            readSensors(c);
        } else if (ituChannel(c)) {
            if (withList)
                listItu(c);
            readItu(c);
        } else {
            // No listing runs on this path to report its channel, so the radio and checkedChannel_
            // are brought up to date by hand.
            lists_.checkChannel(c);
            d_.listClear(res::kDataIdList);
            d_.listClear(res::kDataValueList);
            d_.listAdd(res::kDataIdList, kNoSensorsLine);
            d_.listAdd(res::kDataValueList, kNoSensorsLine);
            idUnitLines_ = valueUnitLines_ = 0;
            desktop().beep(ui::BeepKind::Warning);
        }
    }

    // Numbering needs loaded numbers and a channel of ID-listed sensors. On a mixed module the ALL
    // entry has no sensor flag and so turns the group off; a data sensor module is not tested for
    // ALL here, which selectChannel makes up for.
    void updateNumberingControls()
    {
        const bool on = m().numbersLoaded && (isDataSensorModule(m()) || (isMixedModule(m()) && sensorChannel(channel())));
        for (int id : kNumberingControls)
            d_.enable(id, on);
    }

    // The first period is touched for fast modules only; on the others it stays disabled as open
    // left it.
    void enablePeriods(bool on)
    {
        if (isFastModule(m()))
            d_.enable(res::kDataPeriod0, on);
        d_.enable(res::kDataPeriod0 + 1, on);
        d_.enable(res::kDataPeriod0 + 2, on);
    }

    // Blocks for kGatewaySettleMs on a network converter and returns at once on any other kind.
    void gatewayPause()
    {
        if (cx_.link.settings.converterKind == ConverterKind::NetTo485)
            cx_.link.clock.sleepMs(kGatewaySettleMs);
    }

    // No ID listing runs here to supply the unit count and the kinds, so both are written by hand
    // before the reading. The count goes into the module record itself, and the selected channel
    // is forced to 3.
    void setUp6183()
    {
        m().channelSensorCount[3] = 2;
        channel() = 3;
        t().sensorKind[3][0] = t().sensorKind[3][1] = 0x28;
        readSensors(3);
    }

    // The sensor the numbering buttons act on, shown in "序号" and highlighted in the ID list
    // (no line when the index is no unit line).
    void showSelection()
    {
        const int i = std::clamp(st_.selectedIndex, 0, kUnitsPerChannel - 1);
        d_.setText(res::kDataIndexEdit, formatText("%02d", i));
        d_.listSelect(res::kDataIdList, i < idUnitLines_ ? i : -1);
    }

    // Puts the numbering back to its start: first line, no changed marks, and the next number
    // taken from the configured start.
    void clearNumbering()
    {
        st_.selectedIndex = 0;
        t().numberChanged.fill(0);
        t().sortFollowIndex = 0;
        t().nextSortNumber = t().autoSort.sortStart;
    }

    // The end is the last zero-based place: 5 numbered sensors give 4, and none gives 0 rather
    // than wrapping to 255. For ALL the old end is kept.
    void setSortEnd(int c)
    {
        if (c < kAllChannels) {
            const int count = numberedSensorCount(m(), c);
            t().autoSort.sortEnd = static_cast<uint8_t>(count > 0 ? count - 1 : 0);
        }
    }

    // ALL is judged by the module's total, a single channel by its own count; a channel number
    // outside both counts as empty.
    bool channelHasUnits()
    {
        const int c = channel();
        if (c >= 0 && c < kAllChannels)
            return m().channelSensorCount[at(c)] > 0;
        return c == kAllChannels && m().sensorTotal > 0;
    }

    bool requireUnits()
    {
        if (channelHasUnits())
            return true;
        desktop().message({kNoSensorsMessage, kNoticeCaption, ui::Icon::None, ui::Buttons::Ok});
        return false;
    }

    // Builds the first display. The channel kinds are worked out before any mark or mixed listing
    // uses them, and the refresh stays off until the start button is pressed.
    void open()
    {
        if (faultNeedsWarning(m().faultCode))
            desktop().message({faultWarningText(m().errorChannels, m().warningChannels), kNoticeCaption,
                               ui::Icon::Warning, ui::Buttons::Ok});
        const ui::Image sensorMark = res::bitmap(res::kBitmapSensorChannel);
        const ui::Image ituMark = res::bitmap(res::kBitmapItuChannel);
        for (int i = 0; i < kChannels; ++i) {
            d_.setImage(res::kDataChannelMark0 + i, sensorMark);
            d_.setImage(res::kDataItuMark0 + i, ituMark);
            d_.show(res::kDataItuMark0 + i, false);
        }
        updateChannelKinds(m(), t());
        // A channel keeps its sensor mark only if its bit in the channel mask is set: a mask of
        // 0x05 leaves the marks of channels 0 and 2.
        for (int i = 0; i < kChannels; ++i)
            if (isHumidityIoModule(m()) || !((m().channelMask >> i) & 1))
                d_.show(res::kDataChannelMark0 + i, false);
        st_.refreshRunning = false;
        channel() = 0;
        // Without the 500 ms period, a remembered index of 0 is raised to 1, which is 1500 ms.
        if (!isFastModule(m())) {
            d_.enable(res::kDataPeriod0, false);
            t().dataPeriodIndex = std::max(t().dataPeriodIndex, 1);
        }
        // The index later picks an entry of the three-element period table without another check.
        t().dataPeriodIndex = std::clamp(t().dataPeriodIndex, 0, 2);
        d_.setChecked(res::kDataPeriod0 + t().dataPeriodIndex, true);
        {
            ui::WaitCursor wait(desktop());
            if (isHumidityIoModule(m()))
                setUp6183();
            // The listing precedes the reading because it stores the sensor kinds in the tables
            // and sets idUnitLines_, which the sort step compares against.
            if (isDataSensorModule(m())) {
                channel() = firstChannelWithSensors(m());
                showEditsZero();
                listSensors(channel());
                readSensors(channel());
            }
        }
        clearNumbering();
        if (isItuModule(m())) {
            channel() = firstChannelWithSensors(m());
            listItu(channel());
            readItu(channel());
        }
        if (isMixedModule(m())) {
            // The sensor marks start visible and the ITU marks hidden, so each channel needs one
            // hidden or the other shown according to its flags.
            for (int i = 0; i < kChannels; ++i) {
                if (!sensorChannel(i))
                    d_.show(res::kDataChannelMark0 + i, false);
                if (ituChannel(i))
                    d_.show(res::kDataItuMark0 + i, true);
            }
            channel() = firstChannelWithSensors(m());
            if (sensorChannel(channel()))
                showEditsZero();
            showMixedChannel(true);
        }
        // This has to follow the listings: the highlight depends on idUnitLines_ and on lines that
        // are already in the list.
        showSelection();
        updateNumberingControls();
        d_.setFocus(res::kDataExit);
    }

    // Before the download's questions: no refresh, and the period radios usable again (the
    // 0.5 s one on a 5586, 5886 or 6246 only).
    void stopForDownload()
    {
        stopTimer();
        const int model = m().modelCode;
        if (model == 5586 || model == 5886 || model == 6246)
            d_.enable(res::kDataPeriod0, true);
        d_.enable(res::kDataPeriod0 + 1, true);
        d_.enable(res::kDataPeriod0 + 2, true);
    }

    // Clearing the flag matters as well as killing the timer: a tick that was already queued then
    // finds refreshRunning false and returns without reading.
    void stopTimer()
    {
        d_.killTimer(kDataRefreshTimer);
        st_.refreshRunning = false;
    }

    // Ends a running refresh, shows channel c and restarts the numbering. The selected channel
    // changes only inside a branch that fits the module, so comparing it with c at the end tells
    // whether the click took effect.
    void selectChannel(int c)
    {
        {
            ui::WaitCursor wait(desktop());
            if (st_.refreshRunning)
                d_.killTimer(kDataRefreshTimer);
            st_.refreshRunning = false;
            enablePeriods(true);
            if (!isFastModule(m()))
                gatewayPause();
            // This module shows channel 3 whichever radio was clicked, and its numbering range is
            // reduced to 0..0.
            if (isHumidityIoModule(m())) {
                setUp6183();
                t().autoSort.sortStart = 0;
                t().autoSort.sortEnd = 0;
            }
            // The channel is stored first because the sort hook and the numbering code look it up
            // in the shared tables rather than getting it as an argument.
            auto asSensorModule = [&] {
                channel() = c;
                listSensors(c);
                readSensors(c);
                showEditsZero();
                setSortEnd(c);
            };
            if (m().typeCode == 128 || m().typeCode == 131 || isIoUnitModel(m().modelCode))
                asSensorModule();
            if (isStorageModule(m()))
                asSensorModule();
            if (isItuModule(m())) {
                channel() = c;
                listItu(c);
                readItu(c);
                showEditsZero();
                setSortEnd(c);
            }
            if (isMixedModule(m())) {
                channel() = c;
                if (sensorChannel(c))
                    showEditsZero();
                showMixedChannel(true);
                setSortEnd(c);
            }
            if (channel() < kAllChannels)
                updateNumberingControls();
            // Needed apart from updateNumberingControls, which would leave the group enabled on
            // ALL for a data sensor module with loaded numbers.
            if (c == kAllChannels)
                for (int id : kNumberingControls)
                    d_.enable(id, false);
            // A click that did not change the channel shown (type 129 or 130, a 6183, a module in
            // no group) leaves the radios showing what the lists show.
            if (channel() != c)
                checkRadio(isHumidityIoModule(m()) ? 3 : checkedChannel_);
        }
        // Line numbers and changed marks belong to the channel that was shown before, so they are
        // dropped; the selection is drawn last, from the new list.
        t().nextSortNumber = t().autoSort.sortStart;
        t().numberChanged.fill(0);
        st_.selectedIndex = 0;
        t().sortFollowIndex = 0;
        showSelection();
    }

    // Lists and reads once in full, then arms the timer. The period radios are locked meanwhile,
    // since tick looks up the period again each time it re-arms.
    void refreshStart()
    {
        if (!requireUnits())
            return;
        enablePeriods(false);
        if (!isFastModule(m()))
            gatewayPause();
        st_.selectedIndex = 0;
        t().sortFollowIndex = 0;
        t().nextSortNumber = t().autoSort.sortStart;
        // With automatic numbering off, the marks of changed numbers survive the start of a
        // refresh.
        if (t().autoSort.autoSortEnabled)
            t().numberChanged.fill(0);
        if (isDataSensorModule(m())) {
            listSensors(channel());
            readSensors(channel());
        } else if (isItuModule(m())) {
            listItu(channel());
            readItu(channel());
        } else if (isMixedModule(m())) {
            showMixedChannel(true);
        }
        showSelection();
        // The flag is set after the first pass, so that pass counts as a single read and its hooks
        // report running as false.
        st_.refreshRunning = true;
        d_.setTimer(kDataRefreshTimer, kDataRefreshPeriods[at(t().dataPeriodIndex)]);
    }

    // Does its work only for a channel with units; otherwise the message is shown and nothing else
    // changes.
    void refreshStop()
    {
        if (!requireUnits())
            return;
        enablePeriods(true);
        stopTimer();
    }

    // One refresh pass, values only. The timer is off while the pass runs and is armed again
    // afterwards, so passes cannot pile up on a slow link: with the 500 ms period and a reading of
    // 300 ms, a new pass starts about every 800 ms.
    void tick(int id)
    {
        if (id != kDataRefreshTimer)
            return;
        d_.killTimer(kDataRefreshTimer);
        if (!st_.refreshRunning)
            return;
        if (isItuModule(m()))
            readItu(channel());
        else if (isMixedModule(m()))
            showMixedChannel(false);
        else
            readSensors(channel());
        // The pass itself may have ended the refresh through the stop hook, so the flag is tested
        // again before re-arming.
        if (st_.refreshRunning)
            d_.setTimer(kDataRefreshTimer, kDataRefreshPeriods[at(t().dataPeriodIndex)]);
    }

    // The line clicked, when it is a unit line of its list and of the ID list (the numbering
    // rewrites the ID line); notes and lines beyond the IDs are no numbering targets.
    bool selectLine(int listId)
    {
        const int line = d_.listCurrent(listId);
        const int units = listId == res::kDataIdList ? idUnitLines_ : std::min(valueUnitLines_, idUnitLines_);
        if (line < 0)
            return false;
        if (line >= units) {
            // Taken back: the selection stays on the sensor the buttons act on.
            if (listId == res::kDataIdList)
                d_.listSelect(listId, st_.selectedIndex < idUnitLines_ ? st_.selectedIndex : -1);
            else
                d_.listSetSelected(listId, line, false);
            return false;
        }
        st_.selectedIndex = line;
        d_.setText(res::kDataIndexEdit, formatText("%02d", line));
        // The ALL list can be longer than one channel, so the place is capped at the last entry of
        // a channel for the number lookup.
        d_.setText(res::kDataNumberEdit, formatText("%02d", t().editedNumbers[at(std::min(line, kUnitsPerChannel - 1))]));
        return true;
    }

    // Opens the settings or the output dialog of an ITU unit. It applies to single channels only,
    // on a 6243 or on an ITU channel of a mixed module.
    void doubleClick(int listId)
    {
        const int c = channel();
        if (c < 0 || c >= kAllChannels || !(m().modelCode == 6243 || (isMixedModule(m()) && ituChannel(c))))
            return;
        // The refresh is stopped before the list is looked at, so a double-click on a value line
        // stops it too.
        stopTimer();
        d_.enable(res::kDataPeriod0 + 1, true);
        d_.enable(res::kDataPeriod0 + 2, true);
        if (listId != res::kDataIdList)
            return;
        if (!selectLine(listId))
            return;
        const int unit = std::clamp(st_.selectedIndex, 0, kUnitsPerChannel - 1);
        // The unit and its kind are left in the shared tables because the hooks take no arguments.
        t().selectedItuIndex = unit;
        const uint8_t kind = t().sensorKind[at(c)][at(unit)];
        t().selectedItuKind = kind;
        // Versions are kept for the first 32 units only; the others count as version 0.
        const int slot = std::clamp(cx_.slot(), 0, kMaxModules - 1);
        const uint8_t version = unit < kItuRecordedUnits ? t().ituVersion[at(slot)][at(c)][at(unit)] : 0;
        // Settings open from version 0x20 for kind 2 and from 0x51 for kind 1; a kind 1 unit at
        // 0x50 opens nothing, and neither does a unit past the recorded ones, whose version counts
        // as 0.
        if ((kind == 2 && version >= 0x20) || (kind == 1 && version >= 0x51)) {
            if (hooks_.openItuSettings)
                hooks_.openItuSettings();
        } else if (kind == 5 || kind == 6) {
            if (hooks_.openItuOutput)
                hooks_.openItuOutput();
            // The values are read twice with a pause of kAfterItuOutputMs between, and the wait
            // cursor covers both reads.
            ui::WaitCursor wait(desktop());
            readItu(c);
            cx_.link.clock.sleepMs(kAfterItuOutputMs);
            readItu(c);
        }
    }

    // Radios and lists are dealt with before the general click test, because the lists report
    // selection changes and double-clicks with other codes. The channel and period ids must be
    // consecutive, since the index is the distance from the first id.
    void command(int id, int code)
    {
        if (id >= res::kDataChannel0 && id <= res::kDataChannelAll) {
            if (code == ui::notify::kClicked)
                selectChannel(id - res::kDataChannel0);
            return;
        }
        if (id >= res::kDataPeriod0 && id <= res::kDataPeriod0 + 2) {
            // Only the index is stored; it takes effect when the timer is next armed.
            if (code == ui::notify::kClicked)
                t().dataPeriodIndex = id - res::kDataPeriod0;
            return;
        }
        if (id == res::kDataIdList || id == res::kDataValueList) {
            if (code == ui::notify::kSelChange)
                selectLine(id);
            else if (code == ui::notify::kDblClick)
                doubleClick(id);
            return;
        }
        if (code != ui::notify::kClicked)
            return;
        switch (id) {
        case res::kDataRefreshStart: refreshStart(); break;
        case res::kDataRefreshStop: refreshStop(); break;
        case res::kDataExit: close(); break;
        case res::kDataNumberSet:
        case res::kDataNumberCancel:
        case res::kDataNumberDownload:
        case res::kDataSortSettings:
        case res::kDataSave:
            // The button code works on references to this dialog's state, so a changed selection
            // or table shows up here directly. The callback lets it stop the refresh at the moment
            // it chooses.
            handleNumberingButton(d_,
                                  NumberingButtons{desktop(), cx_.link, m(), t(), st_.selectedIndex,
                                                   cx_.link.state.startDirectory, [this] { stopForDownload(); }},
                                  id);
            break;
        default:
            break;
        }
    }

    // The exit button and the window's close event both end here, and the timer is gone before the
    // dialog ends.
    void close()
    {
        stopTimer();
        d_.end(kDataDialogClosed);
    }

    // The context and the hooks are held by reference and must outlive the modal run; a defaulted
    // hooks argument does, as the temporary lasts until the call returns.
    SensorDataContext& cx_;
    const DataDisplayHooks& hooks_;
    ui::Dialog& d_;
    DataDisplayState st_;
    ListSinks lists_;
    // Raised by the hooks during a reading and consumed in handle.
    bool stopRequested_ = false;
    int checkedChannel_ = -1;  // the radio the listings last checked
    int idUnitLines_ = 0;      // unit lines at the head of each list
    int valueUnitLines_ = 0;
};

}  // namespace

// A result of 0 can also mean that no channel has sensors, so callers that care check the count
// themselves, as requireUnits does.
int firstChannelWithSensors(const ModuleRecord& m)
{
    for (int i = 0; i < kChannels; ++i)
        if (m.channelSensorCount[at(i)] > 0)
            return i;
    return 0;
}

// The dialog reference first exists inside the callback, so the state is built on the first event.
// It is built in place in the optional because its sinks point back at it.
int runDataDisplayDialog(SensorDataContext& cx, const DataDisplayHooks& hooks)
{
    std::optional<DataDisplay> display;
    return cx.desktop->runModal(res::dataDisplayDialogTemplate(), [&](ui::Dialog& d, const ui::Event& e) {
        if (!display)
            display.emplace(cx, hooks, d);
        display->handle(e);
    });
}

}  // namespace rxq
