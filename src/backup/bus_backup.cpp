/*
 * Holds the lookups in a backup and the conversions between what a module reports and the text and
 * numbers kept on file. Lookups search linearly and return pointers into the backup's own vectors,
 * so a result is lost once those vectors change. moduleBackupOf and silentModule build the two
 * kinds of module entry, while idText and idOfText are inverses of each other.
 */
#include "backup/bus_backup.h"

#include <cstdio>
#include <cstring>

namespace rxq::backup {

const ChannelBackup* ModuleBackup::channel(int c) const
{
    for (const ChannelBackup& ch : channels)
        if (ch.channel == c)
            return &ch;
    return nullptr;
}

std::optional<std::pair<int, int>> ModuleBackup::placeOf(const UnitId& id) const
{
    // Units without a valid ROM ID are passed over, so a record that merely holds the same bytes
    // does not match. The index counts all units, including those passed over.
    for (const ChannelBackup& ch : channels)
        for (size_t i = 0; i < ch.units.size(); ++i)
            if (ch.units[i].romId() && ch.units[i].id == id)
                return std::pair{ch.channel, static_cast<int>(i)};
    return std::nullopt;
}

const UnitBackup* ModuleBackup::sensor(const UnitId& id) const
{
    const auto at = placeOf(id);
    // channel cannot return null here, as placeOf has just found the sensor under that number.
    // This relies on channel numbers being unique in the module.
    return at ? &channel(at->first)->units[static_cast<size_t>(at->second)] : nullptr;
}

const ModuleBackup* BusBackup::module(int address) const
{
    for (const ModuleBackup& m : modules)
        if (m.address == address)
            return &m;
    return nullptr;
}

int baudOfCode(int baudCode)
{
    constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400};
    // Code 6 gives kRates[2], 9600; the range test keeps the index within the table.
    return baudCode >= 4 && baudCode <= 8 ? kRates[baudCode - 4] : 0;
}

namespace {

template <size_t N>
std::string fieldText(const std::array<char, N>& field)
{
    std::string out;
    for (size_t i = 0; i < N && field[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        // The backslash is escaped too, as \x5C, so a literal one cannot be mistaken for the start
        // of an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

std::string workModeText(uint8_t workMode)
{
    return workMode == kWorkModeSearch ? "search" : workMode == kWorkModeStorage ? "storage" : "normal";
}

ModuleBackup moduleBackupOf(const ModuleRecord& m, int baudCode, std::vector<ChannelBackup> channels)
{
    ModuleBackup b;
    b.address = m.address;
    b.answered = true;
    b.baud = baudOfCode(baudCode);
    // The mask keeps the low byte, so the value stays within the 0..255 that the reader of the
    // file accepts.
    b.typeCode = m.typeCode & 0xFF;
    b.formatCode = m.formatCode & 0xFF;
    b.name = fieldText(m.moduleName);
    b.modelCode = m.modelCode;
    b.firmware = fieldText(m.firmwareVersion);
    b.workMode = workModeText(m.workMode);
    b.channelMask = m.channelMask;
    b.sensorChannelMask = m.sensorChannelMask;
    b.ituChannelMask = m.ituChannelMask;
    b.channels = std::move(channels);
    return b;
}

ModuleBackup silentModule(int address, std::string problem)
{
    ModuleBackup b;
    b.address = address;
    // answered stays false by default, which is what marks the entry as silent.
    b.problem = std::move(problem);
    return b;
}

std::string idText(const UnitId& id)
{
    std::string out;
    char pair[4];
    for (uint8_t b : id) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

std::optional<UnitId> idOfText(const std::string& text)
{
    if (text.size() != 16)
        return std::nullopt;
    UnitId id{};
    for (size_t i = 0; i < 16; ++i) {
        const char c = text[i];
        int v = 0;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        // Two digits build a byte: for "28" it is 2 after the first and 2 * 16 + 8 = 40, or 0x28,
        // after the second. This needs the array to start at zero.
        id[i / 2] = static_cast<uint8_t>(id[i / 2] * 16 + v);
    }
    return id;
}

}  // namespace rxq::backup
