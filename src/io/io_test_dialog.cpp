/*
 * Lists the units of one channel with their IDs and states, and switches the output of the
 * selected unit. Choosing a channel first reads the IDs into the lines kept in IoState, then reads
 * the states and appends them to those lines; after a set only the states are read again.
 * idListChannel ties the kept lines to their channel, while selectedChannel and ioTestRow say
 * which unit a set addresses.
 */
#include "io/io_test_dialog.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "io/io_context.h"
#include "io/io_exchanges.h"
#include "io/io_texts.h"
#include "io/io_warnings.h"
#include "io/io_unit_lines.h"
#include "link/exchange.h"
#include "platform/clock.h"
#include "resources/io_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

// The channel is clamped to index the table, and the count is capped so that the unit arrays hold
// it.
int unitCount(const ModuleRecord& m, int channel)
{
    return cappedUnitCount(m.channelItuCount[static_cast<size_t>(std::clamp(channel, 0, kChannels - 1))]);
}

void checkChannel(ui::Dialog& d, int channel)
{
    for (int c = 0; c < kChannels; ++c)
        d.setChecked(res::kIoTestFirstChannel + c, c == channel);
}

void showChannel(IoContext& cx, ui::Dialog& d, int channel)
{
    // The listing comes first because readIoStates shows states only beside lines of the same
    // channel. Its result can be ignored: readIoStates finds an empty channel or a failed listing
    // by itself.
    cx.units.selectedChannel = channel;
    listIoUnits(cx, d, channel);
    readIoStates(cx, d, channel);
}

}  // namespace

int listIoUnits(IoContext& cx, ui::Dialog&, int channel)
{
    const ModuleRecord& m = cx.modules.current();
    const int n = unitCount(m, channel);
    // No message here: readIoStates, called next by showChannel, tells the operator.
    if (n == 0)
        return 2;
    std::vector<UnitId> ids;
    if (const int r = readIoUnitIds(cx.link, m.address, channel, n, ids); r < 0) {
        // The lines of another channel must not stand beside this channel's states.
        cx.io.idListText.fill({});
        cx.io.idListChannel = -1;
        exchangeWarning(cx, r, kNoAnswerText);
        return 2;
    }
    cx.io.idListChannel = channel;
    const auto ch = static_cast<size_t>(channel);
    for (size_t i = 0; i < ids.size(); ++i) {
        // The first ID byte is kept as the unit's kind in the shared unit tables.
        cx.units.sensorKind[ch][i] = ids[i][0];
        // Without loaded numbers the line shows dashes instead of a number.
        const std::optional<int> number =
            m.numbersLoaded ? std::optional<int>(m.sensorNumbers[ch][i]) : std::nullopt;
        cx.io.idListText[i] = ioUnitIdText(static_cast<int>(i), number, ids[i]);
    }
    return 0;
}

int readIoStates(IoContext& cx, ui::Dialog& d, int channel)
{
    const ModuleRecord& m = cx.modules.current();
    checkChannel(d, channel);
    d.listClear(res::kIoTestList);
    const int n = unitCount(m, channel);
    if (n == 0) {
        d.listAdd(res::kIoTestList, kNoSensorsText);
        cx.desktop.beep(ui::BeepKind::Warning);
        return 2;
    }
    // States without matching IDs would be put beside the wrong units, so nothing is sent.
    if (cx.io.idListChannel != channel) {
        d.listAdd(res::kIoTestList, kListingFailedText);
        return 2;
    }
    std::vector<IoUnitState> states;
    if (const int r = readIoUnitStates(cx.link, m.address, channel, n, states); r < 0) {
        exchangeWarning(cx, r, kNoAnswerText);
        return 2;
    }
    for (size_t i = 0; i < states.size(); ++i)
        d.listAdd(res::kIoTestList, ioUnitStateText(cx.io.idListText[i], states[i].input, states[i].output));
    // Filling the list anew loses the selection, so the row is selected again and scrolled to the
    // top, if this channel has that many units.
    if (cx.io.ioTestRow >= 0 && cx.io.ioTestRow < n) {
        d.listSelect(res::kIoTestList, cx.io.ioTestRow);
        d.listSetTopIndex(res::kIoTestList, cx.io.ioTestRow);
    }
    return 0;
}

int setIoOutput(IoContext& cx, ui::Dialog& d)
{
    const ModuleRecord& m = cx.modules.current();
    // The row comes from IoState, which follows the list selection. Any state of the buttons other
    // than "on" checked sends "off".
    const int result = setIoUnitOutput(cx.link, m.address, cx.units.selectedChannel, cx.io.ioTestRow,
                                       d.isChecked(res::kIoTestOn));
    if (result == 0)
        return 0;
    // A negative result means no usable reply; a positive one is a reply that does not confirm the
    // set.
    if (result < 0)
        exchangeWarning(cx, result, kNoAnswerText);
    else
        ioWarning(cx, kWrongAnswerText);
    return 2;
}

int runIoTestDialog(IoContext& cx)
{
    return cx.desktop.runModal(res::ioTestDialogTemplate(), [&cx](ui::Dialog& d, const ui::Event& e) {
        const bool ioModule = isIoUnitModule(cx.modules.current());
        switch (e.kind) {
        case ui::EventKind::Init:
            // For any other module the dialog opens empty, and channel and set clicks send
            // nothing.
            if (!ioModule)
                break;
            d.setChecked(res::kIoTestOff, true);
            d.setChecked(res::kIoTestOn, false);
            showChannel(cx, d, 0);
            break;
        case ui::EventKind::Command:
            if (e.id >= res::kIoTestFirstChannel && e.id < res::kIoTestFirstChannel + kChannels &&
                e.code == ui::notify::kClicked) {
                ui::WaitCursor wait(cx.desktop);
                if (ioModule) {
                    // The old row belongs to the previous channel, so the new one starts at its
                    // first unit.
                    cx.io.ioTestRow = 0;
                    showChannel(cx, d, e.id - res::kIoTestFirstChannel);
                }
            } else if (e.id == res::kIoTestList && e.code == ui::notify::kSelChange) {
                // With nothing selected the last row is kept.
                if (const int row = d.listSelection(res::kIoTestList); row >= 0)
                    cx.io.ioTestRow = row;
            } else if (e.id == res::kIoTestSet && e.code == ui::notify::kClicked && ioModule) {
                ui::WaitCursor wait(cx.desktop);
                if (setIoOutput(cx, d) == 0) {
                    // The pause gives the unit time to switch before its state is read back. After
                    // a failed set the list stays as it was.
                    cx.link.clock.sleepMs(kIoTestSettleMs);
                    readIoStates(cx, d, cx.units.selectedChannel);
                }
            } else if (e.id == res::kIoTestExit && e.code == ui::notify::kClicked) {
                d.end(kIoTestEnded);
            }
            break;
        case ui::EventKind::Close:
            d.end(kIoTestEnded);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
