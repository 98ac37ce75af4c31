/*
 * Works out how many records of a reply can be read and words the notes for any that are left out.
 * The reported count is first cut to the capacity, which gives the number requested, and then to
 * the whole records that arrived. The two cuts are flagged separately, so both notes can apply to
 * one reply.
 */
#include "sensordata/reply_units.h"

#include <algorithm>
#include <cstdio>

#include "link/link_state.h"
#include "modules/format_text.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

int reportedUnits(const ModuleRecord& m, int channel)
{
    if (channel >= 0 && channel < kChannels)
        return m.channelSensorCount[static_cast<size_t>(channel)];
    return std::max(0, m.sensorTotal);
}

int unitCapacity(int channel, int recordSize, int replyOffset)
{
    const int tables = channel == kAllChannels ? kAllUnits : kUnitsPerChannel;
    // The exchange reads one byte beyond the reply length; header and trailer are 6 bytes.
    const int buffer = (kRxBufferSize - 1 - replyOffset - (kReplyHeader + 1)) / recordSize;
    // A large reply offset can make the buffer figure negative; it then counts as no room.
    return std::max(0, std::min(tables, buffer));
}

UnitSpan replyUnits(int requested, int recordSize, std::span<const uint8_t> reply, bool capped)
{
    UnitSpan s;
    s.capped = capped;
    s.limit = requested;
    // The size test prevents an unsigned underflow on a reply shorter than the header. Only whole
    // records count: 25 bytes with 8-byte records hold (25 - 5) / 8 = 2, so a request for 3 is
    // marked short.
    const int held = reply.size() > kReplyHeader ? static_cast<int>(reply.size() - kReplyHeader) / recordSize : 0;
    s.count = std::min(requested, held);
    s.shortReply = s.count < requested;
    return s;
}

UnitSpan channelReplyUnits(const ModuleRecord& m, int channel, int recordSize, int replyOffset,
                           std::span<const uint8_t> reply)
{
    const int reported = reportedUnits(m, channel);
    const int capacity = unitCapacity(channel, recordSize, replyOffset);
    // With 70 reported and room for 64, 64 are requested and the span is marked capped.
    return replyUnits(std::min(reported, capacity), recordSize, reply, reported > capacity);
}

std::string cappedLine(int shown)
{
    return formatText("模块报告的单元数超出可显示的范围,只显示前%d个!", shown);
}

std::string shortReplyLine(int shown)
{
    return formatText("模块应答不完整,只显示收到的%d个!", shown);
}

void addUnitNotes(std::vector<std::string>& lines, const UnitSpan& s)
{
    if (s.capped)
        lines.push_back(cappedLine(s.limit));
    if (s.shortReply)
        lines.push_back(shortReplyLine(s.count));
}

}  // namespace rxq
