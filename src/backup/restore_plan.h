#pragma once
// What a restore changes on one module: the configuration (address, baud, format) the file holds
// for it, and the number of every sensor on the module whose ID the file knows. A sensor the file
// does not know keeps its number and is listed; units without an ID of their own are not touched.
// Pure: the module as read now and its entry on file in, the plan out.
#include <optional>
#include <string>
#include <vector>

#include "backup/bus_backup.h"

namespace rxq::backup {

struct NumberStep {
    int channel = 0;
    int index = 0;
    UnitId id{};
    std::optional<int> now;  // the number it has, where known
    int to = 0;
    bool changes() const { return now != to; }
};

struct UnitNote {
    int channel = 0;
    int index = 0;
    UnitId id{};
    std::optional<int> number;
    std::string why;
};

struct RestorePlan {
    int address = 0;        // where the module answers now
    int newAddress = 0;     // where the file has it
    int baud = 0;
    int newBaud = 0;
    int formatCode = 0;
    int newFormatCode = 0;
    std::vector<NumberStep> numbers;   // every sensor the file knows, in channel and list order
    std::vector<UnitNote> kept;        // sensors the file does not know, and units not restored
    std::vector<std::string> warnings; // what differs and is not restored (model, type code)
    bool configChanges() const { return newAddress != address || newBaud != baud || newFormatCode != formatCode; }
    bool numbersChange() const;
    bool changes() const { return configChanges() || numbersChange(); }
};

// `live` as read now, `file` the module's entry on file (both answered).
RestorePlan planRestore(const ModuleBackup& live, const ModuleBackup& file);

// The plan as the lines shown before anything is sent.
std::vector<std::string> planLines(const RestorePlan& plan);

// The steps of the plan whose number the module, read back, does not hold: empty when it is done.
std::vector<NumberStep> stepsNotHeld(const RestorePlan& plan, const ModuleBackup& readBack);

}  // namespace rxq::backup
