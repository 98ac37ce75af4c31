#pragma once
// The ITU unit the data display has selected.
#include <cstdint>
#include <optional>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

struct ItuPlace {
    int channel = 0;  // 0..7
    int index = 0;    // 0..63
};

// selectedChannel and selectedItuIndex when they name a place of the tables.
std::optional<ItuPlace> selectedItuPlace(const SensorTables& units);

// The unit's number (its bus address) when the last numbering read delivered it and a module
// can give it (0..64); nullopt otherwise.
std::optional<int> ituUnitNumber(const ModuleRecord& m, const ItuPlace& place);

// Another unit of the place's channel whose known number is `number`: its index, or nullopt.
// Two units at one address would both answer every frame sent to it.
std::optional<int> otherUnitWithNumber(const ModuleRecord& m, const ItuPlace& place, int number);

// The setting byte recorded for the unit; 0 beyond the recorded units.
uint8_t ituSettingOf(const SensorTables& units, int slot, const ItuPlace& place);

}  // namespace rxq
