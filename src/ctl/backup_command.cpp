// `rxqctl backup`: the bus read as a backup holds it, written whole or not at all.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backup/backup_file.h"
#include "ctl/backup_commands.h"
#include "ctl/backup_reading.h"
#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"

namespace rxq::ctl {
namespace {

struct BackupArgs {
    std::string addresses = "all";
    std::string output;  // empty: standard output
    std::string gateway;
};

// Checks the addresses before opening the bus, reads everything into memory, closes the bus and
// only then writes. Messages go to standard error, so standard output carries nothing but the
// JSON.
int runBackup(const CtlOptions& options, const BackupArgs& args)
{
    const auto addresses = backupAddresses(args.addresses);
    if (!addresses) {
        std::fprintf(stderr, "rxqctl: --address %s: expected all or hex addresses separated by commas\n",
                     args.addresses.c_str());
        return kExitUsage;
    }
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    bool linkLost = false;
    const backup::BusBackup doc = readBusBackup(options, bus, *addresses, ::isatty(STDERR_FILENO) == 1, linkLost);
    // Composed before closeCtlBus, because the text is drawn from the bus object that call works
    // on.
    const std::string lost = linkLostLine(bus);
    closeCtlBus(bus);
    // Tested before the empty list, so a link that drops before a module has answered is reported
    // as lost and not as a silent bus. A partial reading is discarded.
    if (linkLost) {
        std::fprintf(stderr, "rxqctl: %s; no backup was written\n", lost.c_str());
        return kExitLinkLost;
    }
    if (doc.modules.empty()) {
        std::fprintf(stderr, "rxqctl: no module answered on the %s; no backup was written\n",
                     busTried(options, bus).c_str());
        return kExitNoAnswer;
    }
    // Silent modules stay in the document and are only counted. With 12 modules of which 2 are
    // silent, all 12 are written, and the command still ends with kExitNoAnswer, so that code does
    // not mean that no file was made.
    int silent = 0;
    for (const backup::ModuleBackup& m : doc.modules)
        silent += m.answered ? 0 : 1;
    if (args.output.empty() || args.output == "-") {
        printJson(backup::backupJson(doc));
    } else if (!backup::writeBackupFile(args.output, doc, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitNoAnswer;
    } else {
        std::fprintf(stderr, "%zu modules written to %s\n", doc.modules.size(), args.output.c_str());
    }
    if (silent > 0) {
        std::fprintf(stderr, "rxqctl: %d of %zu modules did not answer in form; the file lists them as such\n", silent,
                     doc.modules.size());
        return kExitNoAnswer;
    }
    return kExitOk;
}

}  // namespace

void addBackupCommand(CLI::App& app, CtlOptions& options)
{
    // The options write into these fields during parsing, after this function has returned. The
    // callback's copy of the shared pointer keeps them alive until then; options is held by
    // reference and must outlive the parse.
    auto args = std::make_shared<BackupArgs>();
    CLI::App* command = app.add_subcommand("backup", "keep every module's settings, sensor IDs and numbers in one JSON file");
    command->add_option("--address", args->addresses, "all (every address that answers) or hex addresses: 01,12,23")
        ->capture_default_str();
    command->add_option("--output", args->output, "the file to write (whole, or not at all); standard output without it");
    addBusOptions(*command, options, args->gateway);
    // CLI::RuntimeError carries the exit code out of the parse, and it is thrown for kExitOk too,
    // so the caller has to catch it and turn it into the process's result.
    command->callback([&options, args] { throw CLI::RuntimeError(runBackup(options, *args)); });
}

}  // namespace rxq::ctl
