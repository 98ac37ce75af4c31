// `rxqctl values AA [--channel N|all] [--json] [--watch SECONDS [--count K] [--csv FILE]]`: the
// value list of a channel as the data display shows it, once or at a period, optionally logged.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "ctl/exit_codes.h"
#include "ctl/search_command.h"
#include "ctl/unit_readout.h"

namespace rxq::ctl {
namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

struct ValuesArgs {
    std::string address;
    std::string channel = "0";
    std::string gateway;
    bool json = false;
    double watchSeconds = 0;
    int count = 0;  // 0: until interrupted
    std::string csv;
};

int64_t wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void printValues(const UnitReadout& r, const ValueListing& values, bool json)
{
    if (json) {
        std::printf("%s\n", valuesJson(r, values).dump(2).c_str());
    } else {
        for (const ValueLine& u : values.units)
            std::printf("%s\n", u.text().c_str());
        for (const std::string& note : values.notes)
            std::printf("%s\n", note.c_str());
    }
    std::fflush(stdout);
}

// Sleeps until `untilMs` of the steady clock in short steps, so that Ctrl-C ends the wait.
void sleepUntil(std::chrono::steady_clock::time_point until)
{
    while (!interrupted && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int watch(UnitReadout& r, const ValuesArgs& args)
{
    std::ofstream file;
    std::ostream* csv = nullptr;
    if (args.csv == "-") {
        csv = &std::cout;
    } else if (!args.csv.empty()) {
        file.open(args.csv, std::ios::trunc);
        if (!file) {
            std::fprintf(stderr, "rxqctl: cannot write %s\n", args.csv.c_str());
            return kExitUsage;
        }
        csv = &file;
    }
    if (csv)
        *csv << csvHeader() << std::flush;
    const auto period = std::chrono::milliseconds(static_cast<int64_t>(args.watchSeconds * 1000));
    auto next = std::chrono::steady_clock::now();
    int code = kExitOk;
    for (int pass = 0; !interrupted && (args.count == 0 || pass < args.count); ++pass) {
        if (pass > 0) {
            next += period;
            sleepUntil(next);
            if (interrupted)
                break;
        }
        ValueListing values;
        const int result = readUnits(r, values);
        if (result == kExitLinkLost)
            return result;
        if (result != kExitOk) {
            code = result;  // a silent pass is reported and the watch goes on
            continue;
        }
        if (csv)
            *csv << csvRows(r, values, isoLocalTime(wallMs())) << std::flush;
        else
            printValues(r, values, args.json);
    }
    return code;
}

int runValues(const CtlOptions& options, const ValuesArgs& args)
{
    if (args.watchSeconds > 0) {
        // Ctrl-C ends a watch between passes, so the log keeps only whole rows.
        interrupted = false;
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
    }
    UnitReadout r;
    r.channel = *parseChannel(args.channel);
    int code = openReadout(options, args.gateway, parseModuleAddress(args.address), r);
    if (code == kExitOk)
        code = listUnits(r);
    if (code == kExitOk) {
        if (args.watchSeconds > 0) {
            code = watch(r, args);
        } else {
            ValueListing values;
            code = readUnits(r, values);
            if (code == kExitOk)
                printValues(r, values, args.json);
        }
    }
    closeCtlBus(r.bus);
    return code;
}

}  // namespace

void addValuesCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<ValuesArgs>();
    CLI::App* values = app.add_subcommand("values", "read and decode the values of a module's channel");
    addUnitArguments(*values, args->address, args->channel);
    addBusOptions(*values, options, args->gateway);
    values->add_flag("--json", args->json, "machine-readable output");
    auto* watchOpt = values->add_option("--watch", args->watchSeconds, "repeat the read every SECONDS")
                         ->check(CLI::Range(0.1, 86400.0));
    values->add_option("--count", args->count, "number of passes (default: until Ctrl-C)")
        ->check(CLI::PositiveNumber)
        ->needs(watchOpt);
    values->add_option("--csv", args->csv, "with --watch: write one CSV row per unit and pass to FILE (- for standard output)")->needs(watchOpt);
    values->callback([&options, args] { throw CLI::RuntimeError(runValues(options, *args)); });
}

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
