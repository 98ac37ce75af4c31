/*
 * Builds a backup of the modules already in the table by reading each one again over the link. For
 * each slot the numbers are read first and the units listed second, and a failure in either step
 * turns the module into a silent entry with its reason. A lost link ends the walk early, so the
 * result may hold fewer modules than the table.
 */
#include "backup/map_backup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "backup/numbering_read.h"
#include "backup/unit_listing.h"
#include "link/exchange.h"

namespace rxq::backup {

namespace {

// ISO 8601 UTC with milliseconds, as rxqctl writes times.
std::string utcNow()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    // Appends the milliseconds where strftime stopped: 1500 ms gives 1970-01-01T00:00:01.500Z.
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
    return text;
}

}  // namespace

BusInfo linkBusInfo(const LinkContext& link)
{
    static constexpr const char* kConverters[] = {"rs232", "usb", "com", "plm", "gateway"};
    const int kind = static_cast<int>(link.settings.converterKind);
    const int index = link.settings.baudIndex;
    BusInfo info;
    // A kind outside the table falls back to rs232, and a rate index outside its table gives 0, so
    // neither reads past the end.
    info.converter = kind >= 0 && kind <= 4 ? kConverters[kind] : "rs232";
    info.baud = index >= 0 && index < static_cast<int>(kBaudRates.size()) ? kBaudRates[static_cast<size_t>(index)] : 0;
    info.link = link.settings.converterKind == ConverterKind::NetTo485
                    ? link.state.gatewayHostText + ":" + std::to_string(link.settings.gatewayPort)
                    : "COM" + std::to_string(link.settings.comPort);
    return info;
}

BusBackup mapBackup(LinkContext& link, ModuleTable& table, const std::function<void(int slot)>& progress)
{
    BusBackup out;
    out.time = utcNow();
    out.bus = linkBusInfo(link);
    // Kept so that the caller finds the same module current afterwards, also when the loop is left
    // early.
    const int current = table.currentModule;
    // Every module on the map answered at the link's rate: that is its own.
    const int baudCode = link.settings.baudIndex + 4;
    for (int slot = 0; slot < std::min(table.moduleCount, kMaxModules); ++slot) {
        if (progress)
            progress(slot);
        ModuleRecord& m = table.slots[static_cast<size_t>(slot)];
        bool linkLost = false;
        // The numbers as kept: read again, each reply in form and the same twice.
        if (const auto problem = readNumbersInForm(link, m, linkLost)) {
            out.modules.push_back(silentModule(m.address, *problem));
            // The module being read is recorded before leaving; the ones after it get no entry at
            // all, not even a silent one.
            if (linkLost)
                break;
            continue;
        }
        ListingOutcome listed = listModuleUnits(link, table, slot);
        if (listed.ok)
            out.modules.push_back(moduleBackupOf(m, baudCode, std::move(listed.channels)));
        else
            out.modules.push_back(silentModule(m.address, listed.problem));
        if (listed.linkLost)
            break;
    }
    table.currentModule = current;
    return out;
}

}  // namespace rxq::backup
