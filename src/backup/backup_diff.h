#pragma once
// The live bus against a backup: modules missing, added, moved (the same name and sensors at
// another address) or changed, and per module the sensors added, gone, moved to another place and
// renumbered. Pure: two documents in, the differences out, as lines a technician reads or as JSON.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "backup/bus_backup.h"

namespace rxq::backup {

struct FieldChange {
    std::string field;  // "typeCode", "firmware", ...
    std::string was;
    std::string now;
};

enum class SensorChangeKind { Added, Gone, Moved, Renumbered };

struct SensorChange {
    SensorChangeKind kind = SensorChangeKind::Added;
    UnitId id{};
    std::optional<std::pair<int, int>> was;  // channel, index on file
    std::optional<std::pair<int, int>> now;  // channel, index on the bus
    std::optional<int> numberWas;
    std::optional<int> numberNow;
};

// Units without an ID of their own (ITU units, 4772 units) compared place by place.
struct UnitChange {
    int channel = 0;
    int index = 0;
    std::string was;  // "" when the place was empty
    std::string now;
};

enum class ModuleStatus { Same, Changed, Moved, Missing, Added, Silent };

struct ModuleDiff {
    ModuleStatus status = ModuleStatus::Same;
    std::optional<int> fileAddress;
    std::optional<int> liveAddress;
    std::string name;
    std::string problem;  // Silent: why the module did not answer now
    std::vector<FieldChange> fields;
    std::vector<SensorChange> sensors;
    std::vector<UnitChange> units;
    bool same() const { return status == ModuleStatus::Same; }
};

struct BackupDiff {
    std::vector<ModuleDiff> modules;  // only those that differ
    bool equal() const { return modules.empty(); }
};

// `file` as kept, `live` as read now. Modules that did not answer on file are left out of the
// comparison (nothing is known of them) unless one answers at that address now.
BackupDiff diffBackups(const BusBackup& file, const BusBackup& live);
// The differences of one module that answered in both.
ModuleDiff diffModule(const ModuleBackup& file, const ModuleBackup& live);

// "module 01H RXQ5586: changed" and the indented lines under it; "the bus is as on file" when equal.
std::vector<std::string> diffLines(const BackupDiff& diff);
nlohmann::json diffJson(const BackupDiff& diff);

// "channel 0 place 2"
std::string placeText(const std::pair<int, int>& place);

}  // namespace rxq::backup
