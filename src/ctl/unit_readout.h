#pragma once
// What `rxqctl ids` and `rxqctl values` share: the module read first, the listing and reader that
// suit the module and channel (as the data display chooses them), and the JSON and CSV forms.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "ctl/bus_link.h"
#include "sensordata/id_records.h"
#include "sensordata/list_sinks.h"
#include "sensordata/value_records.h"

namespace rxq::ctl {

// "0".."7" or "all" (8); nullopt otherwise.
std::optional<int> parseChannel(const std::string& text);

struct UnitReadout {
    CtlBus bus;
    std::unique_ptr<ModuleTable> table = std::make_unique<ModuleTable>();
    std::unique_ptr<SensorTables> units = std::make_unique<SensorTables>();
    SensorDataContext cx{bus.link(), *table, *units, nullptr};
    int channel = 0;
    IdListing ids;
};

// Opens the bus and reads the module's parameters; an exit code (0 ok) with the stderr line printed.
int openReadout(const CtlOptions& options, const std::string& gateway, int address, UnitReadout& r);
// Lists the IDs of the channel (the 6183's two fixed sensors need no listing); an exit code.
int listUnits(UnitReadout& r);
// One value read of the channel into `out`; an exit code.
int readUnits(UnitReadout& r, ValueListing& out);

// The number shown for unit i, or -1 where the list shows none.
int unitNumber(const UnitReadout& r, int index);
nlohmann::json idsJson(const UnitReadout& r);
nlohmann::json valuesJson(const UnitReadout& r, const ValueListing& values);

// One CSV row per unit: time, address, channel, index, ID, kind, text and the value columns.
std::string csvHeader();
std::string csvRows(const UnitReadout& r, const ValueListing& values, const std::string& isoTime);
// Local time with milliseconds and the UTC offset: 2026-12-24T08:15:02.125+01:00.
std::string isoLocalTime(int64_t epochMs);

}  // namespace rxq::ctl
