/*
 * Lists the ID records of a channel's units by asking the module, decoding the reply and writing
 * the lines to the caller's sinks. The three entry points clear the sinks first, the two channel
 * ones after a range check and before leaving early for a channel without units. They then share
 * listUnits and differ in the decoder they pass as a lambda, which also fills the kind tables in
 * cx.units.
 */
#include "sensordata/id_listings.h"

#include "link/exchange.h"
#include "sensordata/reply_units.h"
#include "sensordata/unit_exchange.h"
#include "sensordata/unit_reply_form.h"

namespace rxq {

namespace {

const ListSink kNoList{};

// Returned by reference, so the fallback has to be an object that outlives the call.
const ListSink& idList(const ListSinks* lists) { return lists ? lists->ids : kNoList; }

void startListing(const ListSinks* lists, int channel)
{
    if (lists && lists->checkChannel)
        lists->checkChannel(channel);
    if (lists && lists->ids.clear)
        lists->ids.clear();
}

int noUnits(SensorDataContext& cx, const ListSinks* lists)
{
    putLine(idList(lists), false, 0, kNoSensorsLine);
    warningBeep(cx);
    return 2;
}

template <typename Decode>
int listUnits(SensorDataContext& cx, int channel, bool channelListsSensors, const ListSinks* lists, IdListing* out,
              Decode decode)
{
    resetReceive(cx.link);
    const UnitReply reply = exchangeUnits(cx, '&', channel, kIdRecordSize);
    if (!reply.ok()) {
        resetReceive(cx.link);
        failureMessage(cx, reply, kListNoAnswerText);
        return 2;
    }
    IdListing listing = decode(reply.bytes);
    // True just for listChannelIds, whose decoder likewise takes this model's reply without
    // testing the lead byte.
    const bool anyLead = isStorageHumidityModel(cx.module().modelCode) && channelListsSensors;
    listing.malformed = channelReplyForm(cx.module(), channel, kIdRecordSize, cx.link.state.replyOffset, reply.bytes,
                                         anyLead) == UnitReplyForm::Malformed;
    for (const std::string& line : listing.lines)
        putLine(idList(lists), false, 0, line);
    // The refusal text is already among the decoded lines, so only the beep is added here.
    if (listing.result == 3)
        warningBeep(cx);
    const int result = listing.result;
    // Reached for results 0 and 3; on a return of 2 the caller's listing stays as it was.
    if (out)
        *out = std::move(listing);
    return result;
}

}  // namespace

int listChannelIds(SensorDataContext& cx, int channel, const ListSinks* lists, IdListing* out)
{
    if (channel < 0 || channel > kAllChannels)
        return 2;
    startListing(lists, channel);
    // For example, channel 3 of a 5784 ends here with 2 and nothing is sent.
    if (channelIdsEmpty(cx.module(), channel))
        return noUnits(cx, lists);
    const int offset = cx.link.state.replyOffset;
    return listUnits(cx, channel, true, lists, out, [&](std::span<const uint8_t> bytes) {
        return decodeChannelIds(cx.module(), channel, offset, bytes, cx.units);
    });
}

int listItuIds(SensorDataContext& cx, int channel, const ListSinks* lists, IdListing* out)
{
    if (channel < 0 || channel > kAllChannels)
        return 2;
    startListing(lists, channel);
    // Channel 8 skips this test, so it never indexes the per-channel counts.
    if (channel < kAllChannels && cx.module().channelSensorCount[static_cast<size_t>(channel)] == 0)
        return noUnits(cx, lists);
    const int offset = cx.link.state.replyOffset;
    return listUnits(cx, channel, false, lists, out, [&](std::span<const uint8_t> bytes) {
        return decodeItuIds(cx.module(), cx.slot(), channel, offset, bytes, cx.units);
    });
}

int listMixedIds(SensorDataContext& cx, const ListSinks* lists, IdListing* out)
{
    startListing(lists, kAllChannels);
    const int offset = cx.link.state.replyOffset;
    return listUnits(cx, kAllChannels, false, lists, out, [&](std::span<const uint8_t> bytes) {
        return decodeMixedIds(cx.module(), offset, bytes, cx.units);
    });
}

}  // namespace rxq
