// `rxqctl numbers AA --channel N [--set INDEX=NUMBER ...] [--download]`: the sensors of a channel
// with their IDs and numbers; with --download the numbers given are sent to the module, which
// takes them at its next reset.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "ctl/change_commands.h"
#include "ctl/sensor_commands.h"
#include "link/exchange.h"
#include "sensordata/id_records.h"
#include "sensordata/number_download.h"
#include "sensordata/numbering.h"
#include "sensordata/sensor_list_export.h"

namespace rxq::ctl {
namespace {

// sets keeps the raw --set texts in command-line order; runNumbers parses them, so a bad one gets
// its own message.
struct NumbersArgs {
    std::string address;
    std::string gateway;
    int channel = 0;
    std::vector<std::string> sets;
    bool download = false;
    bool json = false;
};

// One parsed --set. parseSet guarantees an index of 0..63 and a number of 0..64.
struct NumberSet {
    int index = 0;
    int number = 0;
};

// "INDEX=NUMBER", both decimal; nullopt for anything else or a number above 64.
std::optional<NumberSet> parseSet(const std::string& text)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    const auto index = readUnsignedEntry(std::string_view(text).substr(0, eq));
    const auto number = readUnsignedEntry(std::string_view(text).substr(eq + 1));
    // The index limit is exclusive and the number limit inclusive: 63=64 passes, 64=1 and 0=65 do
    // not. The comparison is made unsigned, before the casts to int.
    if (!index || !number || *index >= static_cast<uint32_t>(kUnitsPerChannel) ||
        *number > static_cast<uint32_t>(kMaxSensorNumber))
        return std::nullopt;
    return NumberSet{static_cast<int>(*index), static_cast<int>(*number)};
}

// Shows "--" while the module's numbers are not loaded, so that a stored 0 is not confused with an
// unknown number.
std::string numberText(const ModuleRecord& m, int channel, int index)
{
    return m.numbersLoaded ? twoDigits(m.sensorNumbers[static_cast<size_t>(channel)][static_cast<size_t>(index)]) : "--";
}

int runNumbers(const CtlOptions& options, const NumbersArgs& args)
{
    // Each --set is parsed before the bus is opened, so a typing mistake ends the command without
    // any bus traffic.
    std::vector<NumberSet> sets;
    for (const std::string& s : args.sets) {
        const auto set = parseSet(s);
        if (!set) {
            std::fprintf(stderr, "rxqctl: --set %s: expected INDEX=NUMBER with INDEX 0..63 and NUMBER 0..64\n", s.c_str());
            return kExitUsage;
        }
        sets.push_back(*set);
    }
    // The reverse is allowed: --set without --download only lists the channel and shows what would
    // change.
    if (args.download && sets.empty()) {
        std::fprintf(stderr, "rxqctl: --download needs at least one --set INDEX=NUMBER\n");
        return kExitUsage;
    }
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (const int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    const ModuleRecord& module = table->slots[0];
    // How many sensors the channel has is known only from the module, so the indexes are checked a
    // second time here. This count also bounds the loops and the download below.
    const int count = numberedSensorCount(module, args.channel);
    for (const NumberSet& s : sets)
        if (s.index >= count) {
            std::fprintf(stderr, "rxqctl: --set %d=%d: channel %d has %d sensors\n", s.index, s.number, args.channel, count);
            closeCtlBus(bus);
            return kExitUsage;
        }
    // Bit N of the mask stands for channel N. With a mask of 0x0A, channel 3 gives 0x0A >> 3 = 1
    // and is refused, while channel 2 gives 2, whose lowest bit is 0, and goes on. Only the
    // download is refused; the channel can still be listed.
    if (args.download && isMixedModule(module) && ((module.ituChannelMask >> args.channel) & 1)) {
        std::fprintf(stderr, "rxqctl: channel %d of this module carries ITU units; their numbers are not downloaded\n",
                     args.channel);
        closeCtlBus(bus);
        return kExitUsage;
    }

    const ChannelIds read = readChannelIds(bus.link(), module, args.channel);
    // A negative result is a failure. A lost link gets an exit code of its own, so a script can
    // tell it from a silent module.
    if (read.result < 0) {
        closeCtlBus(bus);
        std::fprintf(stderr, "rxqctl: module %02XH did not answer the ID read\n", address);
        return isLinkLost(read.result) ? kExitLinkLost : kExitNoAnswer;
    }

    auto tables = std::make_unique<SensorTables>();
    // Loaded and edited numbers start out equal, so a difference can come only from a --set.
    // Numbers the module has not loaded start as 0.
    for (int i = 0; i < count; ++i)
        tables->loadedNumbers[static_cast<size_t>(i)] = tables->editedNumbers[static_cast<size_t>(i)] =
            module.numbersLoaded ? module.sensorNumbers[static_cast<size_t>(args.channel)][static_cast<size_t>(i)] : 0;
    // The sets are applied in the order given. The cast loses nothing, because parseSet admits no
    // number above 64.
    for (const NumberSet& s : sets)
        setNumber(*tables, s.index, static_cast<uint8_t>(s.number));

    nlohmann::json doc{{"address", addressJson(address)}, {"channel", args.channel}, {"sensors", nlohmann::json::array()}};
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        nlohmann::json sensor{{"index", i}, {"id", idHex(read.ids[at])}};
        // Unloaded numbers become null, not the 0 that stands for them in the tables.
        sensor["number"] = module.numbersLoaded ? nlohmann::json(module.sensorNumbers[static_cast<size_t>(args.channel)][at])
                                                : nlohmann::json(nullptr);
        if (tables->numberChanged[at])
            sensor["newNumber"] = tables->editedNumbers[at];
        doc["sensors"].push_back(sensor);
        // Text rows go out as the loop runs, whereas JSON is collected in doc and printed once at
        // the end. A sensor changed from 12 to 20 ends in "12--20".
        if (!args.json)
            std::printf("%02d  %s  %s%s\n", i, idHex(read.ids[at]).c_str(), numberText(module, args.channel, i).c_str(),
                        tables->numberChanged[at] ? ("--" + twoDigits(tables->editedNumbers[at])).c_str() : "");
    }

    int exitCode = kExitOk;
    if (args.download) {
        // Everything asked for is sent, also a number equal to the module's own.
        const DownloadReport report =
            sendNumberCodes(bus.link(), module, args.channel, numberCodes(*tables, count, /*downloadUnchanged=*/true));
        nlohmann::json sent = nlohmann::json::array();
        // Entries accepted before a failure are reported too, since the download can stop partway
        // and the user needs to know which ones the module took.
        for (const DownloadedEntry& e : report.accepted) {
            sent.push_back({{"index", e.index}, {"number", e.number}});
            if (!args.json)
                std::printf("sent %02d=%02d\n", e.index, e.number);
        }
        doc["sent"] = sent;
        // Null covers both success and a missing answer; only the exit code separates those two.
        // The keys "sent" and "refused" exist only with --download.
        doc["refused"] = report.failure == DownloadFailure::Refused ? nlohmann::json(report.failedIndex) : nlohmann::json(nullptr);
        // The count in the message is the first send plus its resends, hence the + 1.
        if (report.failure == DownloadFailure::Refused) {
            std::fprintf(stderr, "rxqctl: the module refused sensor %02d %d times; download stopped there\n",
                         report.failedIndex, kRefusedEntryResends + 1);
            exitCode = kExitNoAnswer;
        } else if (report.failure != DownloadFailure::None) {
            std::fprintf(stderr, "rxqctl: no answer while sending sensor %02d; download stopped there\n", report.failedIndex);
            exitCode = report.failure == DownloadFailure::LinkLost ? kExitLinkLost : kExitNoAnswer;
        } else if (!args.json) {
            std::printf("the module takes the new numbers at its next reset\n");
        }
    }
    closeCtlBus(bus);
    // Printed after a failed download as well, so the JSON always comes together with a failing
    // exit code from that step.
    if (args.json)
        printJson(doc);
    return exitCode;
}

}  // namespace

// The range check on --channel matters beyond the message: runNumbers uses the value unchecked as
// an array index and as a shift count.
void addNumbersCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<NumbersArgs>();
    CLI::App* command = app.add_subcommand("numbers", "list the sensors of a channel with their numbers, or download new numbers");
    addAddressArgument(*command, args->address);
    command->add_option("--channel", args->channel, "channel 0..7")->required()->check(CLI::Range(0, kChannels - 1));
    command->add_option("--set", args->sets, "INDEX=NUMBER: a new number 0..64 for a sensor (repeatable)");
    command->add_flag("--download", args->download, "send the --set numbers to the module");
    addBusOptions(*command, options, args->gateway);
    command->add_flag("--json", args->json, "machine-readable output");
    // options is captured by reference and must outlive the parse, which it does as a local of
    // main. The arguments are shared, because they are filled after this function returns.
    command->callback([&options, args] { throw CLI::RuntimeError(runNumbers(options, *args)); });
}

}  // namespace rxq::ctl
