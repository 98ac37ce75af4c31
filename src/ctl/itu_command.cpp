/*
 * Changes one ITU unit on a module's channel, either by writing its output byte at once or by
 * downloading a new address, an offset or both. runItu reads the module first, because refusal
 * needs its model, channel mask and known units to decide whether a frame may be sent. After that
 * exactly one kind of frame goes out, and outcome turns its result into a message and an exit
 * code. The JSON document is filled in along the way but printed only on success.
 */
#include "ctl/itu_command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ctl/bus_link.h"
#include "ctl/change_commands.h"
#include "ctl/exit_codes.h"
#include "ctl/io_command.h"
#include "ctl/json_style.h"
#include "io/io_bits.h"
#include "link/commands.h"
#include "io/io_exchanges.h"
#include "io/io_state.h"
#include "io/itu_entries.h"
#include "io/itu_unit.h"
#include "modules/module_table.h"
#include "link/exchange.h"

namespace rxq::ctl {
namespace {

// channel and unit need no optional because the parse requires them. newAddress and offset do,
// since 0 is a valid value for both.
struct ItuArgs {
    std::string address;
    std::string gateway;
    bool json = false;
    int channel = 0;
    int unit = 0;
    std::string setOutputs;
    std::optional<int> newAddress;
    std::optional<int> offset;
};

// Maps an exchange result to an exit code and reports failures: 0 is success, a negative value
// other than a lost link is silence, and a positive one a refusal. Silence and refusal share
// kExitNoAnswer and differ only in the text.
int outcome(const CtlBus& bus, int result, const char* what)
{
    if (result == 0)
        return kExitOk;
    if (isLinkLost(result)) {
        std::fprintf(stderr, "rxqctl: %s\n", linkLostLine(bus).c_str());
        return kExitLinkLost;
    }
    std::fprintf(stderr, "rxqctl: %s: %s\n", what, result < 0 ? "the module did not answer" : "the module refused it");
    return kExitNoAnswer;
}

// ITU units are on every channel of an ITU module and on the ITU channels of a mixed one.
bool carriesItuUnits(const ModuleRecord& m, int channel)
{
    // Bit n of the mask stands for channel n. A mask of 05 gives channels 0 and 2: shifted right
    // by 2 it is 1, whose low bit is set, while shifted by 1 it is 2, whose low bit is clear.
    return isItuModule(m) || (isMixedModule(m) && ((m.ituChannelMask >> channel) & 1));
}

// Why the frames must not be sent to this module, or empty. Anywhere else /AAnNNVV and @AAn... mean
// other things (the number download of a sensor module), and a new address another unit already
// has would put two units at one address.
std::string refusal(const ModuleRecord& m, const ItuArgs& args)
{
    char text[128];
    // The module's type is settled before the channel, so a module without ITU units gets the
    // message about itself and not one about a channel.
    if (!isItuModule(m) && !isMixedModule(m)) {
        std::snprintf(text, sizeof text, "module %02XH (model %d) has no ITU units", m.address, m.modelCode);
        return text;
    }
    if (!carriesItuUnits(m, args.channel)) {
        std::snprintf(text, sizeof text, "channel %d of module %02XH carries no ITU units", args.channel, m.address);
        return text;
    }
    // No unit is left out: the one being moved answers at `unit`, which differs from the new address.
    if (args.newAddress && *args.newAddress != args.unit &&
        otherUnitWithNumber(m, ItuPlace{args.channel, -1}, *args.newAddress)) {
        std::snprintf(text, sizeof text, "address %02d is taken by another unit of channel %d", *args.newAddress,
                      args.channel);
        return text;
    }
    return {};
}

int runItu(const CtlOptions& options, const ItuArgs& args)
{
    // A plain read is not offered, so a call without a change is a usage error, found before the
    // bus is opened.
    if (args.setOutputs.empty() && !args.newAddress && !args.offset) {
        std::fprintf(stderr, "rxqctl: give --set-outputs, --new-address or --offset\n");
        return kExitUsage;
    }
    const auto address = static_cast<uint8_t>(parseModuleAddress(args.address));
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (const int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    // This has to stand between the parameter read, which fills the record it judges by, and the
    // first frame that changes a unit.
    if (const std::string why = refusal(table->slots[0], args); !why.empty()) {
        closeCtlBus(bus);
        std::fprintf(stderr, "rxqctl: %s; nothing was sent\n", why.c_str());
        return kExitNoAnswer;
    }
    // Built even without --json, because the text line for the outputs takes its value from here.
    nlohmann::json done{{"address", addressJson(address)}, {"channel", args.channel}, {"unit", args.unit}};
    int code = kExitOk;
    // The parser keeps --set-outputs apart from the other two options, so the else branch has a
    // new address, an offset or both.
    if (!args.setOutputs.empty()) {
        const auto value = static_cast<uint8_t>(parseModuleAddress(args.setOutputs));
        code = outcome(bus, sendItuOutputFrame(bus.link(), address, args.channel, args.unit, value), "output");
        done["outputs"] = hexByteText(value);
    } else {
        ItuChange change;
        change.channel = args.channel;
        change.oldAddress = args.unit;
        // With only an offset given, the old and new address are equal and the unit stays where it
        // is.
        change.newAddress = args.newAddress.value_or(args.unit);
        // The signed offset is shifted to a position counted from the centre: 0 becomes
        // kOffsetCentre and -15 becomes kOffsetCentre - 15. Without --offset the code stays unset.
        if (args.offset)
            change.offsetCode = offsetCodeOfPosition(*args.offset + kOffsetCentre);
        code = outcome(bus, downloadItuChange(bus.link(), address, change), "ITU settings");
        if (args.newAddress)
            done["newAddress"] = *args.newAddress;
        if (args.offset) {
            done["offset"] = *args.offset;
            // The dereference relies on offsetCode having been set above under the same condition.
            done["offsetCode"] = hexByteText(*change.offsetCode);
        }
        // Present only for downloaded settings, which wait for the module's reset; an output byte
        // carries no such mark.
        done["afterReset"] = true;
    }
    closeCtlBus(bus);
    // outcome has already printed the reason, so a failure only passes its code on.
    if (code != kExitOk)
        return code;
    if (args.json)
        printJson(done);
    else if (!args.setOutputs.empty())
        std::printf("%02XH channel %d unit %02d: outputs %s\n", address, args.channel, args.unit,
                    done["outputs"].get<std::string>().c_str());
    else
        std::printf("%02XH channel %d unit %02d: settings downloaded; reset the module for them to take effect\n",
                    address, args.channel, args.unit);
    return kExitOk;
}

}  // namespace

void addItuCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<ItuArgs>();
    CLI::App* itu = app.add_subcommand("itu", "set an ITU unit's outputs, move it to a new address, correct a 4772's offset");
    itu->add_option("address", args->address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check(nonEmptyValue())
        ->check(hexByteCheck);
    addBusOptions(*itu, options, args->gateway);
    itu->add_flag("--json", args->json, "machine-readable output");
    itu->add_option("--channel", args->channel, "the unit's channel")->required()->check(CLI::Range(0, 7));
    // The same upper bound holds for the present and the new address, so a unit can be moved to
    // any address that --unit can name.
    itu->add_option("--unit", args->unit, "the unit's bus address (its number), decimal")
        ->required()
        ->check(CLI::Range(0, kMaxItuAddress));
    auto* set = itu->add_option("--set-outputs", args->setOutputs, "the output byte of a 4776/4777, hex")->check(hexByteCheck);
    auto* moved = itu->add_option("--new-address", args->newAddress, "the unit's new bus address, decimal")
                      ->check(CLI::Range(0, kMaxItuAddress));
    auto* offset = itu->add_option("--offset", args->offset, "a 4772's offset correction")->check(CLI::Range(-15, 15));
    // excludes returns the option it was called on, so both exclusions belong to --set-outputs.
    // --new-address and --offset do not exclude each other and travel in one change.
    set->excludes(moved)->excludes(offset);
    itu->callback([&options, args] { throw CLI::RuntimeError(runItu(options, *args)); });
}

}  // namespace rxq::ctl
