#include "sensordata/unit_reply_form.h"

#include <algorithm>

#include "link/link_state.h"
#include "sensordata/reply_units.h"

namespace rxq {

namespace {

constexpr uint8_t hexDigit(int v) { return static_cast<uint8_t>(v < 10 ? '0' + v : 'A' + v - 10); }

bool fromModule(std::span<const uint8_t> reply, uint8_t address)
{
    return reply.size() >= 3 && reply[1] == hexDigit(address >> 4) && reply[2] == hexDigit(address & 0x0F);
}

}  // namespace

UnitReplyForm unitReplyForm(std::span<const uint8_t> reply, uint8_t address, int records, int recordSize, bool capped,
                        bool anyLead)
{
    // "?AA" and CR: the module's own refusal.
    if (!anyLead && reply.size() == 4 && reply[0] == '?' && fromModule(reply, address) && reply[3] == '\r')
        return UnitReplyForm::Refused;
    if (records < 0 || recordSize <= 0)
        return UnitReplyForm::Malformed;
    const size_t length = static_cast<size_t>(kReplyHeader + recordSize * records + 1);
    if (reply.size() < length)
        return UnitReplyForm::Malformed;
    if (!anyLead && (reply[0] != '>' || !fromModule(reply, address)))
        return UnitReplyForm::Malformed;
    if (!capped && reply[length - 1] != '\r')
        return UnitReplyForm::Malformed;
    return UnitReplyForm::Whole;
}

UnitReplyForm channelReplyForm(const ModuleRecord& m, int channel, int recordSize, int replyOffset,
                           std::span<const uint8_t> reply, bool anyLead)
{
    const int offset = std::clamp(replyOffset, 0, kRxBufferSize - 1);
    const int reported = reportedUnits(m, channel);
    const int asked = std::min(reported, unitCapacity(channel, recordSize, offset));
    return unitReplyForm(reply, m.address, asked, recordSize, reported > asked, anyLead);
}

}  // namespace rxq
