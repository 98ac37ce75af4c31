#pragma once
// What `rxqctl ids` and `rxqctl values` share: the module read first, the listing and reader that
// suit the module and channel (as the data display chooses them), and the JSON and CSV forms.
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "sensordata/id_records.h"
#include "sensordata/list_sinks.h"
#include "sensordata/value_records.h"
#include "watch/reading.h"

namespace rxq::ctl {

// "0".."7" or "all" (8); nullopt otherwise.
std::optional<int> parseChannel(const std::string& text);

// One module and channel as read; a watch of several modules shares one bus among them.
struct UnitReadout {
    UnitReadout() : own(std::make_unique<CtlBus>()), bus(*own) {}
    explicit UnitReadout(CtlBus& shared) : bus(shared) {}
    std::unique_ptr<CtlBus> own;
    CtlBus& bus;
    std::unique_ptr<ModuleTable> table = std::make_unique<ModuleTable>();
    std::unique_ptr<SensorTables> units = std::make_unique<SensorTables>();
    SensorDataContext cx{bus.link(), *table, *units, nullptr};
    int channel = 0;
    IdListing ids;
    long malformedReplies = 0;  // replies whose form was wrong: parameter reads, listings and value reads alike
};

// How often a listing whose reply is malformed or holds an ID failing its CRC is read in all.
inline constexpr int kListingReads = 3;

// Opens the bus and reads the module's parameters; an exit code (0 ok) with the stderr line printed.
int openReadout(const CtlOptions& options, const std::string& gateway, int address, UnitReadout& r);
// Reads the module's parameters over a bus already open; an exit code with the stderr line printed.
// Each reply is taken only in form, and those that decide the model and the unit counts ($AA2,
// $AAM, $AA6) only when two reads in form agree, three reads at most; else the module counts as
// not answering.
int readModule(const CtlOptions& options, int address, UnitReadout& r);
// readModule until the module answers, kListingReads times at most (a reply lost on a noisy bus
// does not end a long watch before it begins) or until `stop` is set; an exit code.
int readModuleRetrying(const CtlOptions& options, int address, UnitReadout& r, const std::atomic<bool>& stop);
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
nlohmann::json idsJson(const UnitReadout& r);
nlohmann::json valuesJson(const UnitReadout& r, const ValueListing& values,
                          const std::vector<std::string>* doubts = nullptr);
// The value lines and notes, or the JSON document, on standard output. An implausible value
// (`doubts`: the reason per unit, else implausibleValue) is marked after its line and in the JSON's
// "implausible".
void printValues(const UnitReadout& r, const ValueListing& values, bool json,
                 const std::vector<std::string>* doubts = nullptr);

// The readings of one value read, or of a module that did not answer (one per unit it had). A unit
// whose ID fails its CRC, that shows its failure form, or whose value that family cannot give is a
// failed reading with the reason as its text and the raw bytes kept; a bad ID is never its unit ID.
// `unconfirmed`: per unit, the reason a value the watch read again stays unconfirmed (failed too).
watch::Pass readingsOf(const UnitReadout& r, const ValueListing& values, int64_t timeMs, const std::string& bus,
                       const std::vector<std::string>& unconfirmed = {});
watch::Pass failedReadings(const UnitReadout& r, size_t unitCount, int64_t timeMs, const std::string& bus);

}  // namespace rxq::ctl
