// `rxqctl diff FILE`: the live bus against a backup.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "backup/backup_diff.h"
#include "backup/backup_file.h"
#include "ctl/backup_commands.h"
#include "ctl/backup_reading.h"
#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"

namespace rxq::ctl {
namespace {

struct DiffArgs {
    std::string file;
    std::string addresses = "all";
    std::string gateway;
    bool json = false;
};

// Address list and file are checked before the bus is opened, so a usage error causes no bus
// traffic.
int runDiff(const CtlOptions& options, const DiffArgs& args)
{
    const auto addresses = backupAddresses(args.addresses);
    if (!addresses) {
        std::fprintf(stderr, "rxqctl: --address %s: expected all or hex addresses separated by commas\n",
                     args.addresses.c_str());
        return kExitUsage;
    }
    auto parsed = backup::readBackupFile(args.file);
    if (const auto* error = std::get_if<backup::ParseError>(&parsed)) {
        std::fprintf(stderr, "rxqctl: %s\n", error->line.c_str());
        return kExitUsage;
    }
    backup::BusBackup file = std::get<backup::BusBackup>(std::move(parsed));
    // The file is narrowed to the addresses asked for, so modules that were not read do not take
    // part in the comparison. An empty list means all and keeps the whole file.
    if (!addresses->empty())
        std::erase_if(file.modules, [&](const backup::ModuleBackup& m) {
            return std::find(addresses->begin(), addresses->end(), m.address) == addresses->end();
        });

    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    bool linkLost = false;
    // Progress rewrites one line, which suits only a terminal, and it is left out with JSON
    // output.
    const bool progress = ::isatty(STDERR_FILENO) == 1 && !args.json;
    // With `all`, only addresses that answered a probe are in the live result, so a silent module
    // on file is simply absent from it. With a list, each address has an entry, silent or not.
    const backup::BusBackup live = readBusBackup(options, bus, *addresses, progress, linkLost);
    const std::string lost = linkLostLine(bus);
    closeCtlBus(bus);
    // After a lost link the live side is cut short, and comparing it would show unread modules as
    // differences.
    if (linkLost) {
        std::fprintf(stderr, "rxqctl: %s; the bus was not compared\n", lost.c_str());
        return kExitLinkLost;
    }
    const backup::BackupDiff diff = backup::diffBackups(file, live);
    if (args.json) {
        printJson(backup::diffJson(diff));
    } else {
        for (const std::string& line : backup::diffLines(diff))
            std::printf("%s\n", line.c_str());
    }
    // A difference shares its exit code with a missing answer, so scripts see one non-zero status
    // for both.
    return diff.equal() ? kExitOk : kExitNoAnswer;
}

}  // namespace

void addDiffCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<DiffArgs>();
    CLI::App* command = app.add_subcommand("diff", "compare the live bus with a backup file (exit 0: as on file, 1: it differs)");
    command->add_option("file", args->file, "the backup file")->required();
    command->add_option("--address", args->addresses, "all, or only these hex addresses: 01,12")->capture_default_str();
    addBusOptions(*command, options, args->gateway);
    command->add_flag("--json", args->json, "machine-readable output");
    // `args` is captured by value to keep the parsed values alive until the callback runs; the
    // throw carries the exit code out of the parser.
    command->callback([&options, args] { throw CLI::RuntimeError(runDiff(options, *args)); });
}

}  // namespace rxq::ctl
