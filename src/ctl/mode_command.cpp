// `rxqctl mode AA storage|search`: the work mode switch, its countdown, and the mode read back.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "ctl/change_commands.h"
#include "ctl/json_style.h"
#include "ctl/exit_codes.h"
#include "ctl/module_output.h"
#include "modules/module_commands.h"
#include "modules/search.h"
#include "modules/storage_mode.h"

namespace rxq::ctl {
namespace {

// The parsed words of one mode command. They are filled while CLI11 parses and read only once the
// callback runs.
struct ModeArgs {
    std::string address;
    std::string mode;
    std::string gateway;
    bool json = false;
};

int runMode(const CtlOptions& options, const ModeArgs& args)
{
    const int address = parseModuleAddress(args.address);
    // The IsMember check lets through two words only, so anything that is not "storage" means
    // search.
    const bool storage = args.mode == "storage";
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    // A reference, not a copy: the second read below refreshes slot 0, and the mode reported at
    // the end must be the new one.
    ModuleRecord& module = table->slots[0];
    // A module in normal mode has neither port mode, so the command ends here before any change is
    // sent.
    if (module.workMode == kWorkModeNormal) {
        closeCtlBus(bus);
        std::fprintf(stderr, "rxqctl: module %02XH reports no port work mode\n", address);
        return kExitNoAnswer;
    }

    bool switched = false;
    int seconds = 0;
    // A module already in the wanted mode is sent nothing. switched stays false and seconds 0,
    // which the output shows as "(already)" or as waitSeconds 0.
    if (module.workMode != (storage ? kWorkModeStorage : kWorkModeSearch)) {
        const int result = storage ? setStorageMode(bus.link(), module.address) : setSearchMode(bus.link(), module.address);
        if (result != 0) {
            closeCtlBus(bus);
            std::fprintf(stderr, "rxqctl: module %02XH %s the mode change\n", address,
                         result == kModeWrongAnswer ? "refused" : "did not answer");
            return failureExit(result);
        }
        switched = true;
        seconds = modeChangeWaitSeconds(module.sensorTotal, !storage);
        countDown(bus, "storing and restarting", seconds);
        // Accepting the change is not taken as proof: the parameters are read again after the
        // wait, which puts the mode now in force into module.
        if (readModuleParams(bus.link(), *table, 0) != 0) {
            closeCtlBus(bus);
            std::fprintf(stderr, "rxqctl: module %02XH did not answer after the countdown\n", address);
            return kExitNoAnswer;
        }
    }
    closeCtlBus(bus);

    const std::string now = workModeName(module.workMode);
    if (args.json) {
        nlohmann::json out{{"address", addressJson(module.address)}, {"mode", now}, {"switched", switched}, {"waitSeconds", seconds}};
        printJson(out);
    } else {
        std::printf("module %02XH work mode: %s%s\n", address, now.c_str(), switched ? "" : " (already)");
    }
    // The comparison works because workModeName returns the same words the option accepts. It
    // comes after the output, so a JSON reader gets the mode found even when the exit code reports
    // failure.
    if (now != args.mode) {
        std::fprintf(stderr, "rxqctl: module %02XH still reports %s mode\n", address, now.c_str());
        return kExitNoAnswer;
    }
    return kExitOk;
}

}  // namespace

void addModeCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<ModeArgs>();
    CLI::App* mode = app.add_subcommand("mode", "switch a module's port work mode (storage or search)");
    addAddressArgument(*mode, args->address);
    mode->add_option("mode", args->mode, "storage or search")->required()->check(CLI::IsMember({"storage", "search"}));
    addBusOptions(*mode, options, args->gateway);
    mode->add_flag("--json", args->json, "machine-readable output");
    // The exit code travels as an exception, zero included, to the catch around app.parse in main.
    // args is held by shared pointer because this function has returned by the time the callback
    // runs.
    mode->callback([&options, args] { throw CLI::RuntimeError(runMode(options, *args)); });
}

}  // namespace rxq::ctl
