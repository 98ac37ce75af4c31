#include "ctl/search_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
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
        return kExitOpenFailed;
    }
    auto table = std::make_unique<ModuleTable>();
    bool full = false;
    SearchEnd end;
    int lostAt = -1;
    {
        SearchEngine engine(bus.link(), *table);
        // The reads after the probes take a second or more per module: show them too.
        engine.onReadProgress([&](int slot, int count) {
            std::fprintf(stderr, "\rreading module %d of %d (%02XH)          ", slot + 1, count,
                         table->slots[static_cast<size_t>(slot)].address);
        });
        end = runSearch(engine, bus.link().clock, [&](const SearchProgress& p) {
            std::fprintf(stderr, "\rsearch address %02XH, found %02d", p.address, p.found);
            full = p.tableFull;
            return p.address < args.last;
        });
        lostAt = engine.lostAddress();
    }
    std::fprintf(stderr, "\n");
    if (end == SearchEnd::LinkLost)
        std::fprintf(stderr, "rxqctl: %s at address %02XH; the %d modules found so far are listed\n",
                     linkLostLine(bus).c_str(), lostAt & 0xFF, table->moduleCount);
    if (full)
        std::fprintf(stderr, "rxqctl: more than %d modules answered; only the first %d are listed\n", kMaxModules,
                     kMaxModules);

    if (args.json) {
        nlohmann::json modules = nlohmann::json::array();
        for (int slot = 0; slot < table->moduleCount; ++slot)
            modules.push_back(moduleJson(slot, table->slots[static_cast<size_t>(slot)]));
        nlohmann::json out{{"link", bus.description}, {"tableFull", full}, {"modules", modules}};
        if (end == SearchEnd::LinkLost)
            out["linkLostAt"] = lostAt;
        std::printf("%s\n", out.dump(2).c_str());
    } else if (table->moduleCount > 0) {
        std::printf("%s\n", moduleHeader().c_str());
        for (int slot = 0; slot < table->moduleCount; ++slot)
            std::printf("%s\n", moduleLine(slot, table->slots[static_cast<size_t>(slot)]).c_str());
    }
    closeCtlBus(bus);
    if (end == SearchEnd::LinkLost)
        return kExitLinkLost;
    if (table->moduleCount == 0) {
        std::fprintf(stderr, "rxqctl: no module answered on the %s\n", busTried(options, bus).c_str());
        return kExitNoAnswer;
    }
    return kExitOk;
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
