// `rxqctl info AA`: one module's parameters as the search reads them, in a line or as JSON.
#include <cstdio>
#include <memory>
#include <string>

#include "ctl/bus_link.h"
#include "ctl/json_style.h"
#include "ctl/exit_codes.h"
#include "ctl/module_output.h"
#include "ctl/search_command.h"
#include "modules/search.h"

namespace rxq::ctl {
namespace {

struct InfoArgs {
    std::string address;
    std::string gateway;
    bool json = false;
};

// Probes the address, reads the parameters into slot 0, closes the bus and only then reports. Each
// outcome after the open passes the one close.
int runInfo(const CtlOptions& options, const InfoArgs& args)
{
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    auto table = std::make_unique<ModuleTable>();
    // The probe first, so a module that is not there is told apart from one that stopped halfway.
    const ProbeResult probed = probeAddress(bus.link(), *table, static_cast<uint8_t>(address));
    // Without a module the parameter read is skipped and 1 stands in for its result. The checks on
    // probed return before that 1 could be reported as an incomplete read.
    const int result = probed == ProbeResult::Found ? readModuleParams(bus.link(), *table, 0) : 1;
    closeCtlBus(bus);
    // A lost link is tested first, whether the probe or the parameter read met it, so that it is
    // not reported as a silent module.
    if (probed == ProbeResult::LinkLost || result == kReadLinkLost) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", linkLostLine(bus).c_str(), address);
        return kExitLinkLost;
    }
    if (probed != ProbeResult::Found) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer on the %s\n", address,
                     busTried(options, bus).c_str());
        return kExitNoAnswer;
    }
    // Here the probe succeeded, so the module is present but stopped answering partway; nothing of
    // the partial record is printed.
    if (result != 0) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer every read\n", address);
        return kExitNoAnswer;
    }
    if (args.json) {
        printJson(moduleJson(0, table->slots[0]));
    } else {
        std::printf("%s\n", moduleHeader().c_str());
        std::printf("%s\n", moduleLine(0, table->slots[0]).c_str());
    }
    return kExitOk;
}

}  // namespace

void addInfoCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info = app.add_subcommand("info", "read the parameters of one module");
    info->add_option("address", args->address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check(nonEmptyValue())
        ->check([](const std::string& value) {
            // CLI11 takes an empty string as acceptance and other text as the error message. Since
            // this runs during the parse, runInfo can narrow the address to a byte without testing
            // for a negative result.
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
    addBusOptions(*info, options, args->gateway);
    info->add_flag("--json", args->json, "machine-readable output");
    // The exit code travels out of the parse as an exception, and args is shared with the lambda
    // because the parse happens after this function has returned.
    info->callback([&options, args] { throw CLI::RuntimeError(runInfo(options, *args)); });
}

}  // namespace rxq::ctl
