#pragma once
// The ITU unit the data display has selected, and which dialog a double click on it opens.
#include <cstdint>
#include <optional>

#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

enum class ItuDialog { None, Settings, Output };

// A 4772 (kind 1) from version 0x51 and a 4773 (kind 2) from version 0x20 take the settings
// dialog; the output units (kinds 5 and 6) the output dialog; every other unit nothing.
ItuDialog ituDialogFor(uint8_t kind, uint8_t version);

struct ItuPlace {
    int channel = 0;  // 0..7
    int index = 0;    // 0..63
};

// selectedChannel and selectedItuIndex when they name a place of the tables.
std::optional<ItuPlace> selectedItuPlace(const SensorTables& units);

// The unit's number (its bus address) when the last numbering read delivered it and a module
// can give it (0..64); nullopt otherwise.
std::optional<int> ituUnitNumber(const ModuleRecord& m, const ItuPlace& place);

// The setting byte recorded for the unit; 0 beyond the recorded units.
uint8_t ituSettingOf(const SensorTables& units, int slot, const ItuPlace& place);

}  // namespace rxq
