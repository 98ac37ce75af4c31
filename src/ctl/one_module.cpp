/*
 * Opens the bus and reads a single module into slot 0 of the caller's table, reporting failures on
 * standard error and returning an exit code.
 */
#include "ctl/one_module.h"

#include <cstdio>

#include "ctl/exit_codes.h"
#include "modules/search.h"

namespace rxq::ctl {

int openAndReadModule(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus,
                      ModuleTable& table)
{
    std::string error;
    if (!openCtlBus(options, gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    // readModuleParams is given slot 0 of this table, so the address and the count must be in
    // place before the call.
    table.slots[0].address = static_cast<uint8_t>(address);
    table.moduleCount = 1;
    StorageAlarmParams alarms;
    if (readModuleParams(bus.link(), table, alarms, 0) != 0) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer every read\n", address);
        // The bus is closed here on failure; after kExitOk it stays open and the caller must close
        // it.
        closeCtlBus(bus);
        return kExitNoAnswer;
    }
    return kExitOk;
}

CLI::Option* addModuleAddress(CLI::App& command, std::string& address)
{
    return command.add_option("address", address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
}

}  // namespace rxq::ctl
