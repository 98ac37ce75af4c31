/*
 * Shows the stored output byte of the selected ITU unit as hex text and check boxes, and sends a
 * new byte when the operator asks for it. The boxes are packed into one byte, which is written to
 * the tables in cx.units and then passed to sendItuOutput. The selection held in cx.units decides
 * both which stored byte is shown and which unit the frame is addressed to.
 */
#include "io/itu_output_dialog.h"

#include "io/io_context.h"
#include "io/io_bits.h"
#include "link/commands.h"
#include "io/io_exchanges.h"
#include "io/io_texts.h"
#include "io/io_warnings.h"
#include "io/itu_unit.h"
#include "link/exchange.h"
#include "resources/io_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

constexpr const char* kNoNumberText = "此ITU编号未读取,请重新查找模块!";

void notice(IoContext& cx, const char* text)
{
    cx.desktop.message({text, kIoCaption, ui::Icon::None, ui::Buttons::Ok});
}

// Returns a reference into the unit tables, so the set button stores its byte by assigning to the
// result.
uint8_t& shownOutputs(IoContext& cx)
{
    const auto place = selectedItuPlace(cx.units);
    return cx.units.ituOutputState[static_cast<size_t>(place ? place->index : 0)];
}

void showState(IoContext& cx, ui::Dialog& d)
{
    const uint8_t value = shownOutputs(cx);
    d.setText(res::kItuOutputHex, hexByteText(value));
    const int boxes = cx.units.selectedItuKind == 6 ? 4 : cx.units.selectedItuKind == 5 ? 8 : 0;
    if (boxes == 0)
        return;  // not an output unit: the boxes stay as they are
    const ChannelFlags bits = bitsSet(value);
    // Runs over all eight boxes even for a unit with four outputs, so that boxes 4 to 7 get
    // hidden.
    for (int i = 0; i < 8; ++i) {
        d.show(res::kItuOutputFirstBox + i, i < boxes);
        if (i < boxes)
            d.setChecked(res::kItuOutputFirstBox + i, bits[static_cast<size_t>(i)]);
    }
}

}  // namespace

int sendItuOutput(IoContext& cx, uint8_t value)
{
    const ModuleRecord& m = cx.modules.current();
    const auto place = selectedItuPlace(cx.units);
    // The place is tested first because its channel indexes the counts. The index is zero-based:
    // with 3 units, indexes 0 to 2 pass and 3 is turned away.
    if (!place || cappedUnitCount(m.channelSensorCount[static_cast<size_t>(place->channel)]) <= place->index) {
        notice(cx, kNoSensorsText);
        return 1;
    }
    // Without its number the frame would reach whichever unit has number 00.
    const auto number = ituUnitNumber(m, *place);
    if (!number) {
        notice(cx, kNoNumberText);
        return 1;
    }
    const int result = sendItuOutputFrame(cx.link, m.address, place->channel, *number, value);
    // Only a lost link gets its own message here; the dialog adds its general failure text for
    // every result other than 0.
    if (isLinkLost(result))
        exchangeWarning(cx, result, kNoAnswerText);
    // Folds the exchange's results: negative gives 1, and a positive one, a reply that does not
    // confirm, gives 3.
    return result < 0 ? 1 : result == 0 ? 0 : 3;
}

int runItuOutputDialog(IoContext& cx)
{
    return cx.desktop.runModal(res::ituOutputDialogTemplate(), [&cx](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            showState(cx, d);
            d.setFocus(res::kItuOutputExit);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kItuOutputSet) {
                ChannelFlags set{};
                for (int i = 0; i < 8; ++i)
                    set[static_cast<size_t>(i)] = d.isChecked(res::kItuOutputFirstBox + i);
                const uint8_t value = byteOfBits(set);
                shownOutputs(cx) = value;
                if (sendItuOutput(cx, value) != 0)
                    notice(cx, kOutputFailedText);
                showState(cx, d);
            } else if (e.id == res::kItuOutputExit) {
                d.end(kItuOutputEnded);
            }
            break;
        case ui::EventKind::Close:
            d.end(kItuOutputEnded);
            break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
