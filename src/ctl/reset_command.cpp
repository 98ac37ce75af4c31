// `rxqctl reset AA`: the reset, its countdown, and a probe whether the module is back.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "ctl/change_commands.h"
#include "ctl/json_style.h"
#include "ctl/exit_codes.h"
#include "link/exchange.h"
#include "modules/module_commands.h"
#include "modules/module_reset.h"
#include "modules/search.h"

namespace rxq::ctl {
namespace {

// The parsed words of one reset command, shared with its callback.
struct ResetArgs {
    std::string address;
    std::string gateway;
    bool json = false;
};

int runReset(const CtlOptions& options, const ResetArgs& args)
{
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    // A copy, unlike a reference into slot 0: the table is emptied and handed to the probe below,
    // while the address is still needed afterwards.
    const ModuleRecord module = table->slots[0];
    const int result = resetModule(bus.link(), module.address);
    // Without the module's confirmation there is no countdown and no probe.
    if (result != kModuleAccepted) {
        closeCtlBus(bus);
        std::fprintf(stderr, "rxqctl: module %02XH did not confirm the reset\n", address);
        return failureExit(result);
    }
    // The wait is worked out from the record read before the reset.
    const int seconds = resetWaitSeconds(module);
    countDown(bus, "restarting", seconds);
    // Empties the table so the probe does not start with the module already counted in it.
    table->moduleCount = 0;
    // Only Found counts as back; every other probe result ends in the no-answer exit code.
    const bool back = probeAddress(bus.link(), *table, module.address) == ProbeResult::Found;
    closeCtlBus(bus);

    // JSON is printed whether or not the module came back, with "back" telling which. In text form
    // a module that stayed silent gets only the line on standard error.
    if (args.json) {
        nlohmann::json out{{"address", addressJson(module.address)}, {"waitSeconds", seconds}, {"back", back}};
        printJson(out);
    } else if (back) {
        std::printf("module %02XH reset, answering again after %d s\n", address, seconds);
    }
    if (!back) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer after the reset\n", address);
        return kExitNoAnswer;
    }
    return kExitOk;
}

}  // namespace

void addResetCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<ResetArgs>();
    CLI::App* reset = app.add_subcommand("reset", "reset a module and wait until it answers again");
    addAddressArgument(*reset, args->address);
    addBusOptions(*reset, options, args->gateway);
    reset->add_flag("--json", args->json, "machine-readable output");
    // Throwing is how the result reaches main as an exit code, also when it is 0.
    reset->callback([&options, args] { throw CLI::RuntimeError(runReset(options, *args)); });
}

}  // namespace rxq::ctl
