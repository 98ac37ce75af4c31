#pragma once
// A bus kept on file: per module what its reads in form found (codes, identity, masks, the units of
// every channel in list order with their numbers), the bus it was read on and when. Plain data; the
// JSON form is backup_json, the comparison backup_diff, the way back restore_plan.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/module_table.h"

namespace rxq::backup {

// The document's own version: a reader refuses a file of a newer one.
inline constexpr int kBackupSchema = 1;
inline constexpr const char* kBackupFormat = "rxq5300-bus-backup";

using UnitId = std::array<uint8_t, 8>;

struct UnitBackup {
    UnitId id{};
    // Whether the 1-Wire CRC of the ID holds; nullopt where the record is no ROM ID (ITU units, a
    // 5786's 4772 units).
    std::optional<bool> crcOk;
    uint8_t kind = 0;           // the kind the listing gives the unit
    std::optional<int> number;  // a sensor's number, an ITU unit's address; none where the module keeps none
    // A sensor known by its ID: only these are matched between bus and file.
    bool romId() const { return crcOk == true; }
};

struct ChannelBackup {
    int channel = 0;
    std::vector<UnitBackup> units;
    std::vector<UnitId> ioUnits;  // a 6184's IO units
};

struct ModuleBackup {
    int address = 0;
    bool answered = false;
    std::string problem;  // why it counts as not answering
    int baud = 0;         // the rate of the module's own baud code
    int typeCode = 0;
    int formatCode = 0;
    std::string name;
    int modelCode = kGenericModelCode;
    std::string firmware;
    std::string workMode;  // "normal", "search", "storage"
    int channelMask = 0;
    int sensorChannelMask = 0;
    int ituChannelMask = 0;
    std::vector<ChannelBackup> channels;  // the channels holding units, in channel order

    const ChannelBackup* channel(int c) const;
    // Where the sensor with `id` sits: channel and index.
    std::optional<std::pair<int, int>> placeOf(const UnitId& id) const;
    const UnitBackup* sensor(const UnitId& id) const;
};

struct BusInfo {
    std::string link;       // what was opened, as rxqctl names it
    int baud = 0;
    std::string converter;  // rs232, usb, com, plm, gateway
};

struct BusBackup {
    int schema = kBackupSchema;
    std::string time;  // ISO 8601, UTC
    BusInfo bus;
    std::vector<ModuleBackup> modules;

    const ModuleBackup* module(int address) const;
};

// The rate of a module's baud code (4..8), 0 for any other code.
int baudOfCode(int baudCode);

// The module's identity and settings from its record as read; `baudCode` from its $AA2 reply.
// The channels come from the listings.
ModuleBackup moduleBackupOf(const ModuleRecord& m, int baudCode, std::vector<ChannelBackup> channels);
// A module that does not answer (or not in form), kept in the file with the reason.
ModuleBackup silentModule(int address, std::string problem);

// "28FF4C1D0516033A"
std::string idText(const UnitId& id);
std::optional<UnitId> idOfText(const std::string& text);

// The module's work mode as the file writes it.
std::string workModeText(uint8_t workMode);

}  // namespace rxq::backup
