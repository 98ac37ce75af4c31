/*
 * Judges a received reply in two steps: the channel form works out how many records were asked
 * for, then the general form checks the bytes against that count. A refusal is tested first
 * because it would otherwise fail the length check and count as malformed.
 */
#include "sensordata/unit_reply_form.h"

#include <algorithm>

#include "link/link_state.h"
#include "modules/module_replies.h"
#include "sensordata/reply_units.h"

namespace rxq {

UnitReplyForm unitReplyForm(std::span<const uint8_t> reply, uint8_t address, int records, int recordSize, bool capped,
                        bool anyLead)
{
    // "?AA" and CR: the module's own refusal.
    const ReplyView view(reply);
    if (!anyLead && refusalInForm(view, static_cast<int>(reply.size()), address))
        return UnitReplyForm::Refused;
    if (records < 0 || recordSize <= 0)
        return UnitReplyForm::Malformed;
    // Header, records and CR: 3 records of 4 bytes need kReplyHeader + 13 bytes.
    const size_t length = static_cast<size_t>(kReplyHeader + recordSize * records + 1);
    if (reply.size() < length)
        return UnitReplyForm::Malformed;
    if (!anyLead && !replyFrom(view, '>', address))
        return UnitReplyForm::Malformed;
    if (!capped && reply[length - 1] != '\r')
        return UnitReplyForm::Malformed;
    return UnitReplyForm::Whole;
}

UnitReplyForm channelReplyForm(const ModuleRecord& m, int channel, int recordSize, int replyOffset,
                           std::span<const uint8_t> reply, bool anyLead)
{
    // Must use the same clamp and cap as exchangeUnits, or whole replies would be measured against
    // the wrong length.
    const int offset = std::clamp(replyOffset, 0, kRxBufferSize - 1);
    const int reported = reportedUnits(m, channel);
    const int asked = std::min(reported, unitCapacity(channel, recordSize, offset));
    return unitReplyForm(reply, m.address, asked, recordSize, reported > asked, anyLead);
}

}  // namespace rxq
