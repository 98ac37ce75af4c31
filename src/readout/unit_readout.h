#pragma once
// What `rxqctl ids`, `rxqctl values` and the watch share: the module read first, then the listing
// and reader that suit the module and channel (as the data display chooses them).
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "readout/readout_bus.h"
#include "sensordata/id_records.h"
#include "sensordata/list_sinks.h"
#include "sensordata/value_records.h"

namespace rxq {

// "0".."7" or "all" (8); nullopt otherwise.
std::optional<int> parseChannel(const std::string& text);

// One module and channel as read; a watch of several modules shares one bus among them.
struct UnitReadout {
    explicit UnitReadout(ReadoutBus& shared) : bus(shared) {}
    ReadoutBus& bus;
    std::unique_ptr<ModuleTable> table = std::make_unique<ModuleTable>();
    std::unique_ptr<SensorTables> units = std::make_unique<SensorTables>();
    SensorDataContext cx{bus.link(), *table, *units, nullptr};
    int channel = 0;
    IdListing ids;
    long malformedReplies = 0;  // replies whose form was wrong: parameter reads, listings and value reads alike
};

// How often a listing whose reply is malformed or holds an ID failing its CRC is read in all.
inline constexpr int kListingReads = 3;

// Reads the module's parameters over a bus already open; an exit code with the stderr line printed.
// Each reply is taken only in form, and those that decide the model and the unit counts ($AA2,
// $AAM, $AA6) only when two reads in form agree, three reads at most; else the module counts as
// not answering.
int readModule(int address, UnitReadout& r);
// readModule until the module answers, kListingReads times at most (a reply lost on a noisy bus
// does not end a long watch before it begins) or until `stop` is set; an exit code.
int readModuleRetrying(int address, UnitReadout& r, const std::atomic<bool>& stop);
// Takes a module a search has read already.
void adoptModule(UnitReadout& r, const ModuleRecord& m);
// Whether the module has channels of listed units (a 6183 has two fixed sensors instead).
bool hasSensorChannels(const UnitReadout& r);
// Lists the IDs of the channel (the 6183's two fixed sensors need no listing); an exit code. A
// malformed reply, or an ID that fails its CRC, is read again up to kListingReads in all; an ID
// still failing is said on stderr (the listing is kept, the exit code is kExitNoAnswer).
int listUnits(UnitReadout& r);
// After listUnits gave kExitNoAnswer: whether the units were listed and only IDs failed their CRC.
inline bool onlyIdsFailed(const UnitReadout& r) { return !r.ids.records.empty() && !r.ids.idsSound(); }
// One value read of the channel into `out`; an exit code. A reply of the wrong form is said to be
// malformed and gives nothing; a "?" reply is a refusal.
int readUnits(UnitReadout& r, ValueListing& out);

// Why the value cannot be taken as read: outside what the unit's kind gives, or one bit from the
// failure form; empty when it can (or it is no value).
std::string implausibleValue(const ValueLine& u);

// The number shown for unit i, or -1 where the list shows none.
int unitNumber(const UnitReadout& r, int index);
// The ID of unit i as stored and published: none where the module lists none or it fails its CRC.
std::string unitId(const UnitReadout& r, size_t i);
// The kind the value decoding goes by: the tables the listing filled.
uint8_t decodedKind(const UnitReadout& r, size_t i);

}  // namespace rxq
