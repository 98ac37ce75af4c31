/*
 * Shows the input and output bytes of the current module in a modal dialog and changes the
 * outputs, either on request or by a timed patrol. Both ways run an exchange on the link, store
 * the bytes the module confirmed in its record, and redraw the controls from that record, so the
 * record and not the check boxes is the reference. The timer and patrolActive are set and cleared
 * together by startPatrol and stopPatrol. Exchanges run inside the event handler, so the dialog
 * handles no other event until they return.
 */
#include "io/dio_dialog.h"

#include "io/io_context.h"
#include "io/io_bits.h"
#include "link/commands.h"
#include "io/io_exchanges.h"
#include "io/io_texts.h"
#include "io/io_warnings.h"
#include "link/exchange.h"
#include "resources/bitmaps.h"
#include "resources/io_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

// The boxes have consecutive ids, so box i stands for channel i.
ChannelFlags checkedOutputs(const ui::Dialog& d)
{
    ChannelFlags on{};
    for (int i = 0; i < 8; ++i)
        on[static_cast<size_t>(i)] = d.isChecked(res::kDioFirstOutputBox + i);
    return on;
}

void stopPatrol(IoContext& cx, ui::Dialog& d)
{
    d.killTimer(kPatrolTimer);
    cx.io.patrolActive = false;
}

void startPatrol(IoContext& cx, ui::Dialog& d)
{
    d.setTimer(kPatrolTimer, kPatrolPeriodMs);
    cx.io.patrolActive = true;
}

}  // namespace

void showDioState(ui::Dialog& d, ModuleRecord& m)
{
    d.setText(res::kDioInputHex, hexByteText(dioInputState(m)));
    d.setText(res::kDioOutputHex, hexByteText(dioOutputState(m)));
    const ChannelFlags inputs = channelsOnActiveLow(dioInputState(m));
    const ChannelFlags outputs = channelsOnActiveLow(dioOutputState(m));
    for (int i = 0; i < 8; ++i) {
        d.show(res::kDioFirstLamp + i, inputs[static_cast<size_t>(i)]);
        d.setChecked(res::kDioFirstOutputBox + i, outputs[static_cast<size_t>(i)]);
    }
}

int writeDioOutputs(IoContext& cx, ui::Dialog& d)
{
    ModuleRecord& m = cx.modules.current();
    // With boxes 0 and 2 checked the flags give 0x05, and the active low byte sent is 0xFA.
    const uint8_t v = activeLowByte(checkedOutputs(d));
    const ByteReply written = writeDioOutputs(cx.link, m.address, v);
    // A module that answers with another byte has not taken the outputs: the operator is told.
    const bool taken = written.result >= 0 && written.byte == v;
    if (taken)
        dioOutputState(m) = v;
    // After a failed write the inputs are not asked for; the write's own result is carried on, so
    // both failures share the warning below.
    const ByteReply inputs = written.result >= 0 ? readDioInputs(cx.link, m.address) : written;
    if (inputs.result < 0) {
        exchangeWarning(cx, inputs.result, kNoAnswerText);
        resetReceive(cx.link);
        return 2;
    }
    dioInputState(m) = inputs.byte;
    // When the outputs were not taken the record still has the old byte, so this puts the boxes
    // back to it before the warning appears.
    showDioState(d, m);
    if (taken)
        return 0;
    ioWarning(cx, kOutputFailedText);
    return 2;
}

int patrolDioCycle(IoContext& cx, ui::Dialog& d)
{
    ModuleRecord& m = cx.modules.current();
    const ByteReply inputs = readDioInputs(cx.link, m.address);
    if (inputs.result < 0)
        return isLinkLost(inputs.result) ? inputs.result : 1;
    dioInputState(m) = inputs.byte;
    // The byte goes out unchanged because both sides are active low: an input that is on switches
    // on the output of the same number.
    const ByteReply written = writeDioOutputs(cx.link, m.address, inputs.byte);
    if (written.result < 0)
        return isLinkLost(written.result) ? written.result : 1;
    // A different answer leaves the stored outputs as they were and is not reported; the next
    // cycle writes again.
    if (written.byte == inputs.byte)
        dioOutputState(m) = inputs.byte;
    showDioState(d, m);
    return 0;
}

int runDioDialog(IoContext& cx)
{
    return cx.desktop.runModal(res::dioDialogTemplate(), [&cx](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            for (int i = 0; i < 8; ++i)
                d.setImage(res::kDioFirstLamp + i, res::bitmap(res::kBitmapInputLamp));
            showDioState(d, cx.modules.current());
            d.setChecked(res::kDioNormalMode, true);
            d.setChecked(res::kDioPatrolMode, false);
            d.setFocus(res::kDioRefresh);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            // Any click but "巡检模式" ends a running patrol.
            if (e.id == res::kDioPatrolMode)
                startPatrol(cx, d);
            else
                stopPatrol(cx, d);
            // A click on this button has just stopped any patrol above, so in patrol mode it
            // starts the patrol afresh with a full period.
            if (e.id == res::kDioRefresh && isHumidityIoModule(cx.modules.current())) {
                if (d.isChecked(res::kDioNormalMode))
                    writeDioOutputs(cx, d);
                else if (!cx.io.patrolActive)
                    startPatrol(cx, d);
            } else if (e.id == res::kDioExit) {
                d.end(kDioEnded);
            }
            break;
        case ui::EventKind::Timer:
            // Drops a tick that still arrives after the patrol was stopped.
            if (e.id != kPatrolTimer || !cx.io.patrolActive)
                break;
            // The timer is off during the cycle and set again after it, so a slow exchange cannot
            // pile up ticks; the period counts from the end of a cycle. A silent module keeps the
            // patrol going, and only a lost link ends it.
            d.killTimer(kPatrolTimer);
            if (const int r = patrolDioCycle(cx, d); isLinkLost(r)) {
                stopPatrol(cx, d);
                exchangeWarning(cx, r, kNoAnswerText);
            } else {
                d.setTimer(kPatrolTimer, kPatrolPeriodMs);
            }
            break;
        case ui::EventKind::Close:
            stopPatrol(cx, d);
            d.end(kDioEnded);
            break;
        case ui::EventKind::Scroll:
            break;
        }
    });
}

}  // namespace rxq
