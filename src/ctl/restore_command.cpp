// `rxqctl restore FILE --address AA [--from BB]`: a module (a replacement, or one whose sensors were
// renumbered) brought to what the file holds: its configuration first, read back as `config` reads
// it, then the number of every sensor the file knows, the reset that makes them count, and a read
// back. The plan is shown and agreed to before anything is sent.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup_file.h"
#include "backup/restore_plan.h"
#include "ctl/backup_commands.h"
#include "ctl/backup_reading.h"
#include "ctl/bus_link.h"
#include "ctl/change_commands.h"
#include "ctl/exit_codes.h"
#include "link/exchange.h"
#include "modules/module_commands.h"
#include "modules/module_reset.h"
#include "modules/search.h"
#include "sensordata/number_download.h"
#include "sensordata/numbering.h"

namespace rxq::ctl {
namespace {

// The two addresses stay text here and runRestore parses them. An empty from means that the file's
// entry for --address itself is used.
struct RestoreArgs {
    std::string file;
    std::string address;
    std::string from;
    std::string gateway;
    bool yes = false;
    bool dryRun = false;
};

// "1FH"
std::string addressText(int address)
{
    char text[8];
    // The mask keeps the number to two digits, so 1FH takes three characters and a terminating
    // null, well within the eight bytes.
    std::snprintf(text, sizeof text, "%02XH", static_cast<unsigned>(address & 0xFF));
    return text;
}

// The position in kBaudRates is what the configuration command takes in place of the rate itself.
// A rate that the table does not list gives -1.
int baudIndexOf(int rate)
{
    for (size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == rate)
            return static_cast<int>(i);
    return -1;
}

// The operator's yes on a terminal; false for anything else.
bool agreed(int address)
{
    // The question goes to standard error, so it still reaches the operator when the plan on
    // standard output is redirected.
    std::fprintf(stderr, "restore module %02XH as above? [y/N] ", static_cast<unsigned>(address));
    std::fflush(stderr);
    std::string answer;
    // End of input counts as a no, so a closed terminal cannot start a restore.
    if (!std::getline(std::cin, answer))
        return false;
    // The match is exact: "YES" or a y followed by a space is a no.
    return answer == "y" || answer == "Y" || answer == "yes";
}

// The common way out after a failure on the open bus: one line for the operator, the bus closed,
// and the exit code for the caller to return. When the link is lost, line is ignored, so a caller
// that knows this may pass an empty one.
int lostOrFailed(CtlBus& bus, bool linkLost, const std::string& line)
{
    if (linkLost) {
        std::fprintf(stderr, "rxqctl: %s\n", linkLostLine(bus).c_str());
        closeCtlBus(bus);
        return kExitLinkLost;
    }
    std::fprintf(stderr, "rxqctl: %s\n", line.c_str());
    closeCtlBus(bus);
    return kExitNoAnswer;
}

// The configuration command with the type code two reads agree on and the file's format, then the
// module read back at its new address and rate.
int restoreConfig(CtlBus& bus, ModuleRecord& module, const backup::RestorePlan& plan)
{
    bool linkLost = false;
    // No result can mean a dead link or two reads that disagree. linkLost tells the two apart for
    // the message and the exit code.
    const auto codes = agreedTypeCodes(bus.link(), module.address, linkLost);
    if (!codes)
        return lostOrFailed(bus, linkLost, "the module gave no two $AA2 reads in form that agree; nothing was sent");
    // The record takes the type code and the new format before sending but keeps the old address,
    // because the module still listens there. The new address and rate travel as separate
    // arguments.
    module.typeCode = codes->typeCode;
    module.formatCode = plan.newFormatCode;
    const int newBaudIndex = baudIndexOf(plan.newBaud);
    const int result = sendModuleConfig(bus.link(), module, static_cast<uint8_t>(plan.newAddress), newBaudIndex);
    if (result != kModuleAccepted)
        return lostOrFailed(bus, isLinkLost(result),
                            result == kConfigWrongAnswer ? "the module refused the configuration command"
                                                         : "the module did not answer the configuration command");
    // The read back is compared with the rate's table index plus 4, so index 2 is expected back as
    // 6.
    const TypeCodes asked{codes->typeCode, newBaudIndex + 4, plan.newFormatCode};
    // A value here is the text of what went wrong and finishes the sentence begun below. An empty
    // optional means that the read back matched.
    if (const auto wrong = readConfigBack(bus, plan.newAddress, newBaudIndex, asked, linkLost))
        return lostOrFailed(bus, linkLost, "the module took the configuration command, but " + *wrong);
    // The record moves to the new address only after the read back has matched. The number
    // download and the reset that follow use this record, and with the old address they would call
    // where the module no longer listens.
    module.address = static_cast<uint8_t>(plan.newAddress);
    std::printf("module now at address %02XH, %d baud, format %02X (read back)\n", plan.newAddress, plan.newBaud,
                plan.newFormatCode);
    return kExitOk;
}

// The numbers that change, channel by channel as the data display downloads them.
int restoreNumbers(CtlBus& bus, const ModuleRecord& module, const backup::RestorePlan& plan)
{
    // One list of codes per channel, indexed by the sensor's place. The map keeps the channels in
    // ascending order for sending.
    std::map<int, std::vector<uint8_t>> codes;
    for (const backup::NumberStep& s : plan.numbers) {
        if (!s.changes())
            continue;
        std::vector<uint8_t>& channel = codes[s.channel];
        // The list grows just far enough for this place, and the gap is filled with the code that
        // leaves a sensor alone. If the first step is place 3 to number 7, the list becomes four
        // long: places 0 to 2 hold kNoChangeCode and place 3 holds kNumberOffset + 7. A later step
        // for place 1 overwrites its filler without resizing, so the steps may come in any order.
        if (channel.size() <= static_cast<size_t>(s.index))
            channel.resize(static_cast<size_t>(s.index) + 1, kNoChangeCode);
        channel[static_cast<size_t>(s.index)] = static_cast<uint8_t>(kNumberOffset + s.to);
    }
    for (const auto& [channel, list] : codes) {
        const DownloadReport report = sendNumberCodes(bus.link(), module, channel, list);
        // Accepted entries are printed before the failure is looked at, so the operator can see
        // which numbers went out even when the channel stopped halfway.
        for (const DownloadedEntry& e : report.accepted)
            std::printf("sent channel %d sensor %02d=%02d\n", channel, e.index, e.number);
        if (report.failure == DownloadFailure::None)
            continue;
        // The first sending counts as a try too, hence resends plus one: two resends are reported
        // as 3 times.
        const std::string line =
            report.failure == DownloadFailure::Refused
                ? "the module refused sensor " + twoDigits(report.failedIndex) + " of channel " + std::to_string(channel) +
                      " " + std::to_string(kRefusedEntryResends + 1) + " times; the entries sent so far stay sent"
                : "no answer while sending sensor " + twoDigits(report.failedIndex) + " of channel " +
                      std::to_string(channel) + "; the entries sent so far stay sent";
        // The first channel that fails ends the download. Later channels are not sent, and
        // runRestore returns before the reset.
        return lostOrFailed(bus, report.failure == DownloadFailure::LinkLost, line);
    }
    return kExitOk;
}

// Runs from the cheapest check to the first change: arguments and file, the live module, the plan,
// the refusals, the operator's consent, then the sending. Configuration comes before numbers
// because restoreConfig updates the address that the later steps use. Once the bus is open, each
// way out has to close it, either directly or through lostOrFailed.
int runRestore(const CtlOptions& options, const RestoreArgs& args)
{
    if (args.yes && args.dryRun) {
        std::fprintf(stderr, "rxqctl: --yes and --dry-run exclude each other\n");
        return kExitUsage;
    }
    // The file is read and checked whole before the bus is opened.
    auto parsed = backup::readBackupFile(args.file);
    if (const auto* error = std::get_if<backup::ParseError>(&parsed)) {
        std::fprintf(stderr, "rxqctl: %s; nothing was sent\n", error->line.c_str());
        return kExitUsage;
    }
    // The result is moved from only here, after the error branch, which still points into it, has
    // returned.
    const backup::BusBackup file = std::get<backup::BusBackup>(std::move(parsed));
    const int address = parseModuleAddress(args.address);
    // With --address 05 --from 1F the module answering at 05H is planned against the file's entry
    // for 1FH, as when a replacement takes over from another module.
    const int from = args.from.empty() ? address : parseModuleAddress(args.from);
    const backup::ModuleBackup* entry = file.module(from);
    if (!entry || !entry->answered) {
        std::fprintf(stderr, "rxqctl: %s holds no module %02XH that answered; nothing was sent\n", args.file.c_str(),
                     static_cast<unsigned>(from));
        return kExitUsage;
    }

    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    bool linkLost = false;
    auto module = std::make_unique<ModuleRecord>();
    // One reading fills two things: live, which the plan compares with the file, and the module
    // record, which the sending functions need.
    const backup::ModuleBackup live = readModuleBackup(bus, address, linkLost, module.get());
    if (!live.answered)
        return lostOrFailed(bus, linkLost, "module " + addressText(address) + " was not read whole; nothing was sent");
    const backup::RestorePlan plan = backup::planRestore(live, *entry);
    for (const std::string& line : backup::planLines(plan))
        std::printf("%s\n", line.c_str());
    // Standard output may be buffered while the question goes to standard error. Without the flush
    // the operator could be asked before seeing the plan.
    std::fflush(stdout);

    // What would make the restore stop halfway is refused before anything is sent.
    if (plan.newBaud != plan.baud && (bus.throughGateway || options.converter == "com"))
        return lostOrFailed(bus, false, "the link cannot follow the module to " + std::to_string(plan.newBaud) +
                                            " baud here; set the rate with rxqctl config and the converter, then restore again");
    // Two modules at one address would answer over each other, so the target address is probed
    // first. The probe gets a table of its own and leaves the module's record untouched.
    if (plan.newAddress != plan.address) {
        auto table = std::make_unique<ModuleTable>();
        const ProbeResult there = probeAddress(bus.link(), *table, static_cast<uint8_t>(plan.newAddress));
        if (there == ProbeResult::LinkLost)
            return lostOrFailed(bus, true, "");
        // Anything but silence counts as occupied, an unclear answer included.
        if (there != ProbeResult::Silent)
            return lostOrFailed(bus, false, "a module answers at " + addressText(plan.newAddress) +
                                                " already; move it away first. Nothing was sent");
    }
    // The refusals above come first, so a dry run reports them too. A plan without changes ends
    // here with success and no question.
    if (!plan.changes() || args.dryRun) {
        closeCtlBus(bus);
        if (args.dryRun && plan.changes())
            std::printf("dry run: nothing was sent\n");
        return kExitOk;
    }
    if (!args.yes) {
        // With standard input from a pipe or a file nobody can be asked, so the command wants an
        // explicit --yes instead of taking whatever the input holds as the answer.
        if (::isatty(STDIN_FILENO) != 1) {
            closeCtlBus(bus);
            std::fprintf(stderr, "rxqctl: not asked on a terminal: give --yes to restore, or --dry-run; nothing was sent\n");
            return kExitUsage;
        }
        if (!agreed(address)) {
            closeCtlBus(bus);
            std::fprintf(stderr, "rxqctl: nothing was sent\n");
            return kExitNoAnswer;
        }
    }

    if (plan.configChanges())
        if (const int code = restoreConfig(bus, *module, plan); code != kExitOk)
            return code;
    // A restore of the configuration alone skips the reset and the second reading, since
    // restoreConfig has already read its result back.
    if (plan.numbersChange()) {
        if (const int code = restoreNumbers(bus, *module, plan); code != kExitOk)
            return code;
        const int result = resetModule(bus.link(), module->address);
        if (result != kModuleAccepted)
            return lostOrFailed(bus, isLinkLost(result), "the module did not confirm the reset that makes the numbers count");
        // The module needs this time to restart; reading it sooner could find it silent and fail a
        // restore that worked.
        countDown(bus, "restarting", resetWaitSeconds(*module));
        const backup::ModuleBackup back = readModuleBackup(bus, module->address, linkLost);
        if (!back.answered)
            return lostOrFailed(bus, linkLost, "the module was not read back whole after its reset");
        // Accepted entries are not taken as proof: the plan is compared with the fresh reading,
        // and a single number not held makes the command fail.
        const std::vector<backup::NumberStep> missing = backup::stepsNotHeld(plan, back);
        if (!missing.empty()) {
            for (const backup::NumberStep& s : missing)
                std::fprintf(stderr, "rxqctl: sensor %s at channel %d place %d does not read back as number %d\n",
                             backup::idText(s.id).c_str(), s.channel, s.index, s.to);
            closeCtlBus(bus);
            return kExitNoAnswer;
        }
    }
    closeCtlBus(bus);
    std::printf("module %02XH restored as on file (read back)\n", static_cast<unsigned>(module->address));
    return kExitOk;
}

}  // namespace

void addRestoreCommand(CLI::App& app, CtlOptions& options)
{
    // The callback runs after this function has returned, so it shares ownership of args. options
    // is captured by reference and must outlive the parsing.
    auto args = std::make_shared<RestoreArgs>();
    CLI::App* command = app.add_subcommand(
        "restore", "bring a module to what a backup file holds for it: address, baud, format and sensor numbers");
    command->add_option("file", args->file, "the backup file")->required();
    command->add_option("--address", args->address, "the module to restore, in hex (where it answers now)")
        ->required()
        ->check([](const std::string& value) {
            // CLI11 takes an empty string from a check as a pass and any other text as the error
            // to show.
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
    command->add_option("--from", args->from, "restore what the file holds for this module (hex) instead")
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
    command->add_flag("--yes", args->yes, "do not ask (for scripts)");
    command->add_flag("--dry-run", args->dryRun, "show what would change and send nothing");
    addBusOptions(*command, options, args->gateway);
    // CLI11 carries the exit code out of the parse as a RuntimeError, so it is thrown for success
    // as well.
    command->callback([&options, args] { throw CLI::RuntimeError(runRestore(options, *args)); });
}

}  // namespace rxq::ctl
