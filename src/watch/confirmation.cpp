#include "watch/confirmation.h"

#include "readout/exit_code.h"
#include "sensordata/value_decoding.h"

namespace rxq::watch {
namespace {

watch::Quantities quantitiesOf(const ValueReading& v) { return {v.temperature, v.humidity, v.volts, v.milliamps}; }

std::string idOf(const UnitReadout& r, size_t i) { return i < r.ids.records.size() ? idHex(r.ids.records[i]) : std::string(); }

// The unit's last good value, when the unit is still the one it was.
const watch::Quantities* lastOf(const UnitReadout& r, const LastGood& last, size_t i)
{
    const auto it = last.units.find(i);
    return it != last.units.end() && it->second.id == idOf(r, i) ? &it->second.values : nullptr;
}

// Why a value read cannot be stored as good without a second look; empty when it can (or it is
// no value at all: a failure form is stored as failed anyway).
std::string doubt(const ValueLine& u, const watch::Quantities* last, const watch::StepBounds& bounds)
{
    if (readingFailed(u.reading))
        return {};
    if (std::string why = implausibleValue(u); !why.empty())
        return why;
    return last ? watch::stepPastBound(*last, quantitiesOf(u.reading), bounds) : std::string();
}

}  // namespace

Confirmation confirmValues(UnitReadout& r, ValueListing& values, LastGood& last, const watch::StepBounds& bounds)
{
    Confirmation c;
    const size_t n = values.units.size();
    c.unconfirmed.assign(n, {});
    std::vector<std::string> doubts(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        doubts[i] = doubt(values.units[i], lastOf(r, last, i), bounds);
        any = any || !doubts[i].empty();
    }
    if (any) {
        c.reread = true;
        ValueListing second;
        const bool answered = readUnits(r, second) == kExitOk && second.units.size() == n;
        for (size_t i = 0; i < n; ++i) {
            if (doubts[i].empty())
                continue;
            const ValueLine& first = values.units[i];
            bool taken = false;
            if (answered && second.units[i].kind == first.kind && !readingFailed(second.units[i].reading)) {
                const ValueLine& again = second.units[i];
                // Plausible by itself, or a real step: the first value in range and the second one
                // close to it.
                const bool plausible = doubt(again, lastOf(r, last, i), bounds).empty();
                const bool step = implausibleValue(first).empty() && implausibleValue(again).empty() &&
                                  watch::stepPastBound(quantitiesOf(first.reading), quantitiesOf(again.reading), bounds)
                                      .empty();
                taken = plausible || step;
            }
            if (taken) {
                values.units[i] = second.units[i];
            } else {
                c.unconfirmed[i] = doubts[i] + ", not confirmed by a second read";
                ++c.notConfirmed;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (c.unconfirmed[i].empty() && !readingFailed(values.units[i].reading) && implausibleValue(values.units[i]).empty())
            last.units[i] = {idOf(r, i), quantitiesOf(values.units[i].reading)};
    return c;
}

}  // namespace rxq::watch
