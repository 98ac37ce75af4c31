#pragma once
// The form check of a &AAn or #AAn reply against what the decoders make of the same bytes: a reply
// taken as whole holds every record asked for and its CR, and a refusal is exactly "?AA" and CR.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "modules/module_table.h"
#include "sensordata/reply_units.h"
#include "sensordata/unit_reply_form.h"

namespace fuzz {

inline void checkUnitReplyForm(const rxq::ModuleRecord& m, int channel, int recordSize, int offset,
                               std::span<const uint8_t> reply)
{
    const rxq::UnitSpan s = rxq::channelReplyUnits(m, channel, recordSize, offset, reply);
    for (bool anyLead : {false, true}) {
        const rxq::UnitReplyForm form = rxq::channelReplyForm(m, channel, recordSize, offset, reply, anyLead);
        if (form == rxq::UnitReplyForm::Whole &&
            (s.shortReply || reply.size() < static_cast<size_t>(rxq::kReplyHeader + recordSize * s.limit + 1)))
            std::abort();
        if (form == rxq::UnitReplyForm::Refused && (anyLead || reply.size() != 4 || reply[0] != '?'))
            std::abort();
    }
}

}  // namespace fuzz
