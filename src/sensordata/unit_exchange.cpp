/*
 * Sends one channel command, trims the answer to a view into the link's receive buffer, and gives
 * the list and message helpers used around it. The result is also kept in the context for later
 * steps. Sounds and messages are skipped when the context has no desktop.
 */
#include "sensordata/unit_exchange.h"

#include <algorithm>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/link_lost.h"
#include "sensordata/reply_units.h"

namespace rxq {

UnitReply exchangeUnits(SensorDataContext& cx, char lead, int channel, int recordSize)
{
    LinkState& st = cx.link.state;
    const int offset = std::clamp(st.replyOffset, 0, kRxBufferSize - 1);
    const int units = std::min(reportedUnits(cx.module(), channel), unitCapacity(channel, recordSize, offset));
    const CommandFrame frame = channelFrame(lead, cx.module().address, channel);
    UnitReply r;
    r.result = exchangeCommand(cx.link, frame.length, frame.data(), offset + recordSize * units + kReplyHeader + 1);
    cx.lastExchange = r.result;
    // A result at or below the offset, negative ones included, leaves the view empty, so the
    // length cannot go below zero: offset 2 with 10 bytes gives 8.
    if (r.result > offset)
        r.bytes = std::span<const uint8_t>(st.rxBuffer).subspan(static_cast<size_t>(offset),
                                                                 static_cast<size_t>(std::min(r.result, kRxBufferSize) - offset));
    return r;
}

void putLine(const ListSink& sink, bool inPlace, int index, std::string_view line)
{
    // A sink without replace falls back to appending, even during a refresh.
    if (inPlace && sink.replace)
        sink.replace(index, line);
    else if (sink.add)
        sink.add(line);
}

void warningBeep(SensorDataContext& cx)
{
    if (cx.desktop)
        cx.desktop->beep(ui::BeepKind::Warning);
}

void warningMessage(SensorDataContext& cx, const char* text)
{
    if (cx.desktop)
        cx.desktop->message({text, kNoticeCaption, ui::Icon::Warning, ui::Buttons::Ok});
}

void failureMessage(SensorDataContext& cx, const UnitReply& reply, const char* noAnswerText)
{
    if (!isLinkLost(reply.result)) {
        warningMessage(cx, noAnswerText);
        return;
    }
    if (cx.desktop)
        cx.desktop->message({linkLostText(cx.link), kLinkLostCaption, ui::Icon::Warning, ui::Buttons::Ok});
}

}  // namespace rxq
