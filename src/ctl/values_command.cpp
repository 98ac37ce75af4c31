// `rxqctl values AA [--channel N|all] [--json] [--watch SECONDS [--count K] [--csv FILE]]`: the
// value list of a channel as the data display shows it, once or at a period, optionally logged.
#include <cstdio>
#include <memory>
#include <string>

#include "ctl/exit_codes.h"
#include "ctl/search_command.h"
#include "ctl/unit_output.h"
#include "ctl/watch_command.h"

namespace rxq::ctl {
namespace {

// The words as CLI11 stores them, already checked by the validators below. The defaults do not
// pass through those checks, so they have to be valid themselves.
struct ValuesArgs {
    std::string address;
    std::string channel = "0";
    std::string gateway;
    bool json = false;
    double watchSeconds = 0;
    int count = 0;  // 0: until interrupted
    std::string csv;
};

int runValues(const CtlOptions& options, const ValuesArgs& args)
{
    // checkPeriod refuses anything under 0.1, so 0 can only mean that --watch was not given.
    if (args.watchSeconds > 0) {
        WatchArgs watch;
        watch.addresses = args.address;
        watch.channel = args.channel;
        watch.gateway = args.gateway;
        watch.periodSeconds = args.watchSeconds;
        watch.count = args.count;
        watch.json = args.json;
        watch.csv = args.csv;
        // Set here on purpose; addWatchCommand leaves this field at its default.
        watch.csvAppend = false;
        return runWatch(options, watch);
    }
    CtlBus bus;
    // The readout works through the bus, so the bus is declared first and destroyed last.
    UnitReadout r(bus);
    // Relies on the --channel check having refused text that parseChannel does not know.
    r.channel = *parseChannel(args.channel);
    int code = openReadout(options, args.gateway, parseModuleAddress(args.address), bus, r);
    if (code == kExitOk)
        code = listUnits(r);
    // When only the IDs failed, the values are still read and printed, without IDs where there are
    // none. The exit code then stays kExitNoAnswer, so a script can tell the output is incomplete.
    const bool idsFailed = code != kExitOk && onlyIdsFailed(r);
    if (code == kExitOk || idsFailed) {
        ValueListing values;
        code = readUnits(r, values);
        if (code == kExitOk)
            printValues(r, values, args.json);
        if (idsFailed && code == kExitOk)  // a lost link while reading stays what it was
            code = kExitNoAnswer;
    }
    // Reached from each outcome of the single read, a failed open included.
    closeCtlBus(bus);
    return code;
}

}  // namespace

void addValuesCommand(CLI::App& app, CtlOptions& options)
{
    // CLI11 writes into these fields after this function has returned; the callback's copy of the
    // pointer keeps them alive.
    auto args = std::make_shared<ValuesArgs>();
    CLI::App* values = app.add_subcommand("values", "read and decode the values of a module's channel");
    addUnitArguments(*values, args->address, args->channel);
    addBusOptions(*values, options, args->gateway);
    values->add_flag("--json", args->json, "machine-readable output");
    auto* watchOpt = values->add_option("--watch", args->watchSeconds, "repeat the read every SECONDS")
                         ->check(checkPeriod);
    values->add_option("--count", args->count, "number of passes (default: until Ctrl-C)")
        ->check(CLI::PositiveNumber)
        ->needs(watchOpt);
    values->add_option("--csv", args->csv, "with --watch: write one CSV row per unit and pass to FILE (- for standard output)")->needs(watchOpt);
    // Throwing is how the exit code leaves CLI11's parse, for code 0 as well. options is held by
    // reference and must outlive the parse.
    values->callback([&options, args] { throw CLI::RuntimeError(runValues(options, *args)); });
}

// The strings are bound by reference, so they must live until parsing is done. A CLI11 check
// accepts with an empty string and refuses with a message.
void addUnitArguments(CLI::App& command, std::string& address, std::string& channel)
{
    command.add_option("address", address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
    command.add_option("--channel", channel, "channel 0..7 or all (default 0)")->check([](const std::string& value) {
        return parseChannel(value) ? std::string() : std::string("expected a channel 0..7 or all");
    });
}

}  // namespace rxq::ctl
