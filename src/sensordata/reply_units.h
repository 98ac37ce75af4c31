#pragma once
// How many unit records of a &AAn or #AAn reply may be read: the count the module reported, cut to
// what the tables hold and the receive buffer takes, and to what actually arrived.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "modules/module_table.h"

namespace rxq {

inline constexpr int kReplyHeader = 5;  // '>' and four bytes not examined, before the first record
inline constexpr int kIdRecordSize = 8;
inline constexpr int kValueRecordSize = 4;

// The count the module reports for channel c (0..7), or its total for 8 (ALL).
int reportedUnits(const ModuleRecord& m, int channel);

// The largest count of records of `recordSize` a request may ask for: 64 for a channel, 512 for ALL,
// and no more than the receive buffer holds behind the reply offset.
int unitCapacity(int channel, int recordSize, int replyOffset);

struct UnitSpan {
    int count = 0;         // records to read
    int limit = 0;         // records asked for: the reported count cut to the capacity
    bool capped = false;   // the module reported more than can be shown
    bool shortReply = false;  // fewer records arrived than were asked for
};

// `reply` holds the bytes received from the reply offset on.
UnitSpan replyUnits(int requested, int recordSize, std::span<const uint8_t> reply, bool capped);
// The records of channel c's reply that may be read: reported, cut to the capacity and to the reply.
UnitSpan channelReplyUnits(const ModuleRecord& m, int channel, int recordSize, int replyOffset,
                           std::span<const uint8_t> reply);

// The lines that say why fewer units are shown than the module reported.
std::string cappedLine(int shown);
std::string shortReplyLine(int shown);
// Those lines, as they apply to `s`, appended to `lines`.
void addUnitNotes(std::vector<std::string>& lines, const UnitSpan& s);

}  // namespace rxq
