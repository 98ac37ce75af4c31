#include <cstdio>
#include <memory>
#include <string>

#include "ctl/bus_link.h"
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

int runInfo(const CtlOptions& options, const InfoArgs& args)
{
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return 2;
    }
    auto table = std::make_unique<ModuleTable>();
    table->slots[0].address = static_cast<uint8_t>(address);
    table->moduleCount = 1;
    const int result = readModuleParams(bus.link(), *table, 0);
    closeCtlBus(bus);
    if (result != 0) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer every read\n", address);
        return 1;
    }
    if (args.json)
        std::printf("%s\n", moduleJson(0, table->slots[0]).dump(2).c_str());
    else
        std::printf("%s\n", moduleLine(0, table->slots[0]).c_str());
    return 0;
}

}  // namespace

void addInfoCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info = app.add_subcommand("info", "read the parameters of one module");
    info->add_option("address", args->address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
    addBusOptions(*info, options, args->gateway);
    info->add_flag("--json", args->json, "machine-readable output");
    info->callback([&options, args] { throw CLI::RuntimeError(runInfo(options, *args)); });
}

}  // namespace rxq::ctl
