#include "ctl/search_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "ctl/bus_link.h"
#include "ctl/module_output.h"
#include "link/exchange.h"
#include "modules/search.h"

namespace rxq::ctl {
namespace {

struct SearchArgs {
    std::string gateway;
    bool json = false;
    int last = kLastSearchAddress;
};

int runSearchCommand(const CtlOptions& options, const SearchArgs& args)
{
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return 2;
    }
    auto table = std::make_unique<ModuleTable>();
    bool full = false;
    {
        SearchEngine engine(bus.link(), *table);
        runSearch(engine, bus.link().clock, [&](const SearchProgress& p) {
            std::fprintf(stderr, "\rsearch address %02XH, found %02d", p.address, p.found);
            full = p.tableFull;
            return p.address < args.last;
        });
    }
    std::fprintf(stderr, "\n");
    if (full)
        std::fprintf(stderr, "rxqctl: more than %d modules answered; only the first %d are listed\n", kMaxModules,
                     kMaxModules);

    if (args.json) {
        nlohmann::json modules = nlohmann::json::array();
        for (int slot = 0; slot < table->moduleCount; ++slot)
            modules.push_back(moduleJson(slot, table->slots[static_cast<size_t>(slot)]));
        nlohmann::json out{{"link", bus.description}, {"tableFull", full}, {"modules", modules}};
        std::printf("%s\n", out.dump(2).c_str());
    } else {
        for (int slot = 0; slot < table->moduleCount; ++slot)
            std::printf("%s\n", moduleLine(slot, table->slots[static_cast<size_t>(slot)]).c_str());
    }
    closeCtlBus(bus);
    return table->moduleCount > 0 ? 0 : 1;
}

}  // namespace

void addSearchCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<SearchArgs>();
    CLI::App* search = app.add_subcommand("search", "find every module on the bus and read its parameters");
    addBusOptions(*search, options, args->gateway);
    search->add_flag("--json", args->json, "machine-readable output");
    search->add_option("--last", args->last, "stop after probing this address (hex), as the stop button does")
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        })
        ->transform([](const std::string& value) { return std::to_string(parseModuleAddress(value)); });
    search->callback([&options, args] { throw CLI::RuntimeError(runSearchCommand(options, *args)); });
}

}  // namespace rxq::ctl
