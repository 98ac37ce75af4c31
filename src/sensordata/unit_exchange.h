#pragma once
// The one exchange of the listings and readers: &AAn or #AAn with a reply length for the units of
// the channel (capped as the tables and the receive buffer require), and the bytes received.
#include <cstdint>
#include <span>

#include "sensordata/list_sinks.h"

namespace rxq {

struct UnitReply {
    int result = 0;                   // exchangeCommand's
    std::span<const uint8_t> bytes;   // received, from the reply offset on
    bool ok() const { return result >= 0; }
};

UnitReply exchangeUnits(SensorDataContext& cx, char lead, int channel, int recordSize);

// The lines of a list replaced in place while a refresh runs, else appended.
void putLine(const ListSink& sink, bool inPlace, int index, std::string_view line);
void warningBeep(SensorDataContext& cx);
void warningMessage(SensorDataContext& cx, const char* text);
// After a failed exchange: the link's own words when the link is gone, else `noAnswerText`.
void failureMessage(SensorDataContext& cx, const UnitReply& reply, const char* noAnswerText);

}  // namespace rxq
