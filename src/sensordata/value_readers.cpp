/*
 * Reads the values of one channel or the whole module in a single exchange, decodes them and
 * passes them to the list callbacks. The three entry points share one routine and differ in the
 * reader kind they hand it. Control runs from the channel checks through the exchange and
 * decodeValueReply to the lists, then to the caller's listing. The context's unit tables must
 * already hold the kinds, since decoding looks them up there.
 */
#include "sensordata/value_readers.h"

#include "link/exchange.h"
#include "link/idle_pause.h"
#include "platform/clock.h"
#include "sensordata/id_records.h"
#include "sensordata/reply_units.h"
#include "sensordata/unit_exchange.h"
#include "sensordata/unit_reply_form.h"

namespace rxq {

namespace {

const ListSink kNoList{};

int readValues(SensorDataContext& cx, ValueReader reader, int channel, const ListSinks* lists,
               const RefreshHooks* refresh, ValueListing* out)
{
    // kAllChannels itself is accepted and means the whole module; a channel out of range returns
    // before the list is cleared or out is written.
    if (channel < 0 || channel > kAllChannels)
        return 2;
    const bool running = refresh && refresh->running;
    const ListSink& values = lists ? lists->values : kNoList;
    const ListSink& ids = lists ? lists->ids : kNoList;
    if (!running && values.clear)
        values.clear();
    bool outside = false;
    if (channelValuesEmpty(reader, cx.module(), channel, outside)) {
        putLine(values, false, 0, kNoSensorsLine);
        warningBeep(cx);
        return outside ? 2 : 1;
    }

    // Both lists stay scrolled alike: to the sensor the numbering follows, else where the values are;
    // both are scrolled after the pass, once the numbering step has moved the top line.
    int top = cx.units.sortFollow ? cx.units.sortFollowIndex : (values.topIndex ? values.topIndex() : 0);

    resetReceive(cx.link);
    idlePause(cx.link, kValueReadPauseMs, "pause before a value read");
    const UnitReply reply = exchangeUnits(cx, '#', channel, kValueRecordSize);
    if (!reply.ok()) {
        resetReceive(cx.link);
        if (refresh && refresh->stop)
            refresh->stop();
        failureMessage(cx, reply, kReadNoAnswerText);
        return 2;
    }

    ValueListing listing = decodeValueReply(reader, cx.module(), channel, cx.link.state.replyOffset, reply.bytes, cx.units);
    const bool anyLead = reader == ValueReader::Sensor && isStorageHumidityModel(cx.module().modelCode);
    // The form check does not change the result: a malformed reply that still decodes is listed
    // and returns 0 with the flag set.
    listing.malformed = channelReplyForm(cx.module(), channel, kValueRecordSize, cx.link.state.replyOffset, reply.bytes,
                                         anyLead) == UnitReplyForm::Malformed;
    if (listing.result == 3) {
        putLine(values, false, 0, kRefusedLine);
        warningBeep(cx);
    } else {
        const int count = static_cast<int>(listing.units.size());
        const bool shown = values.add || values.replace;  // else no line need be put together
        for (int i = 0; i < count; ++i) {
            const ValueLine& u = listing.units[static_cast<size_t>(i)];
            if (shown)
                putLine(values, running, i, u.text());
            // Within a single channel, i is the unit's position there; in a whole-module read it
            // counts across channels, so the output states are left alone.
            if (reader == ValueReader::Itu && channel < kAllChannels)
                cx.units.ituOutputState[static_cast<size_t>(i)] = u.bytes[2];
            if (reader == ValueReader::Sensor && running && refresh->sortStep)
                refresh->sortStep(i, u.reading.sortValue, top);
        }
        for (size_t k = 0; k < listing.notes.size(); ++k)
            putLine(values, running, count + static_cast<int>(k), listing.notes[k]);
        if (values.setTopIndex)
            values.setTopIndex(top);
        if (ids.setTopIndex)
            ids.setTopIndex(top);
    }
    const int result = listing.result;
    // A refusal gets here too, so out then holds result 3 and its note; the earlier returns leave
    // out untouched.
    if (out)
        *out = std::move(listing);
    return result;
}

}  // namespace

int readSensorValues(SensorDataContext& cx, int channel, const ListSinks* lists, const RefreshHooks* refresh,
                     ValueListing* out)
{
    return readValues(cx, ValueReader::Sensor, channel, lists, refresh, out);
}

int readItuValues(SensorDataContext& cx, int channel, const ListSinks* lists, const RefreshHooks* refresh,
                  ValueListing* out)
{
    return readValues(cx, ValueReader::Itu, channel, lists, refresh, out);
}

int readMixedValues(SensorDataContext& cx, const ListSinks* lists, const RefreshHooks* refresh, ValueListing* out)
{
    return readValues(cx, ValueReader::Mixed, kAllChannels, lists, refresh, out);
}

}  // namespace rxq
