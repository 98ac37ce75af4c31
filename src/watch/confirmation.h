#pragma once
// The watch's second look at a value that cannot be trusted as read: outside its kind's range,
// one bit from the failure form, or a step from the unit's last good value past its bound. One
// re-read of the channel decides: a plausible second value (or one that confirms a real step) is
// taken, any other stays unconfirmed and is stored as failed with its bytes.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "readout/unit_readout.h"
#include "watch/plausibility.h"

namespace rxq::watch {

// Each unit's last good value, by its place in the read, with the ID it had then.
struct LastGood {
    struct Unit {
        std::string id;
        watch::Quantities values;
    };
    std::map<size_t, Unit> units;
};

struct Confirmation {
    std::vector<std::string> unconfirmed;  // per unit: the reason its value stays unconfirmed, or empty
    bool reread = false;
    int notConfirmed = 0;
};

// Checks the values of one read of `r` and re-reads the channel once when one needs it; the units
// of `values` are replaced by their confirmed second values. `last` is updated with the good ones.
Confirmation confirmValues(UnitReadout& r, ValueListing& values, LastGood& last, const watch::StepBounds& bounds);

}  // namespace rxq::watch
