#pragma once
// What a double click on an ITU unit in the data display's ID list opens, once selectedChannel,
// selectedItuIndex and selectedItuKind name the unit.
#include <functional>

#include "io/itu_unit.h"

namespace rxq {

struct App;

inline constexpr int kItuRereadPauseMs = 1000;

// The settings dialog for a 4772 from version 0x51 or a 4773 from 0x20; the output dialog for the
// output units, after which, under the wait cursor, the channel's values are read twice
// (readValues), 1000 ms apart, so the list shows the outputs as the unit took them. Which dialog
// ran.
ItuDialog openItuUnitDialog(App& app, const std::function<void()>& readValues);

}  // namespace rxq
