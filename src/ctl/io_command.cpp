/*
 * Probes a module, reads its parameters and then, by its model, either handles two digital bytes
 * or a channel's IO units. runIo owns the bus and the module table; the two model-specific
 * functions borrow them, do their exchanges and return an exit code, so the bus is closed in one
 * place. Both switch first, if asked to, and read afterwards, so that what they print follows the
 * change. Failures pass through fail, which prints the line and hands the code back.
 */
#include "ctl/io_command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "io/io_bits.h"
#include "link/commands.h"
#include "io/io_exchanges.h"
#include "io/io_test_dialog.h"
#include "io/io_unit_lines.h"
#include "link/exchange.h"
#include "modules/search.h"
#include "sensordata/id_records.h"
#include "platform/clock.h"

namespace rxq::ctl {
namespace {

// The optional fields tell an option left out from a given 0, which is a valid channel and a valid
// row. An empty setOutputs means that the outputs are only to be shown.
struct IoArgs {
    std::string address;
    std::string gateway;
    bool json = false;
    std::optional<int> channel;
    std::string setOutputs;
    std::optional<int> unit;
    bool on = false;
    // Used only to confirm that a state was chosen: the value sent is `on`, which is false when
    // --off is given.
    bool off = false;
};

// Returns the code it was given, so a caller can report and choose its exit code in one
// expression.
int fail(int code, const std::string& line)
{
    std::fprintf(stderr, "rxqctl: %s\n", line.c_str());
    return code;
}

// A failed exchange: the link's loss, or the module's silence.
int exchangeFailed(const CtlBus& bus, int result, int address)
{
    if (isLinkLost(result))
        return fail(kExitLinkLost, linkLostLine(bus));
    char text[96];
    // A reply of the wrong form is worded apart from silence, since the module is there, but both
    // exit with kExitNoAnswer.
    if (result == kReplyOutOfForm)
        std::snprintf(text, sizeof text, "module %02XH answered out of form; nothing was taken from the reply", address);
    else
        std::snprintf(text, sizeof text, "module %02XH did not answer", address);
    return fail(kExitNoAnswer, text);
}

// Lists the indices of the channels that are on, where a 0 bit means on; a byte of FF therefore
// gives an empty list. Starting from array() makes that print as [] and not as null.
nlohmann::json onChannels(uint8_t activeLow)
{
    nlohmann::json on = nlohmann::json::array();
    const ChannelFlags flags = channelsOnActiveLow(activeLow);
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            on.push_back(i);
    return on;
}

// Optionally writes the output byte, then reads the inputs. The outputs are not read in an
// exchange of their own: they come from the parameter read or from the confirmed write.
int runDigitalIo(CtlBus& bus, ModuleRecord& m, const IoArgs& args)
{
    LinkContext& link = bus.link();
    uint8_t outputs = m.channelSensorCount[1];  // as the module reported it to the parameter read
    if (!args.setOutputs.empty()) {
        // hexByteCheck has already accepted the text during the parse, so the result is not
        // negative here.
        const auto v = static_cast<uint8_t>(parseModuleAddress(args.setOutputs));
        const ByteReply written = writeDioOutputs(link, m.address, v);
        if (written.result < 0)
            return exchangeFailed(bus, written.result, m.address);
        // The module answers with a byte that must equal the one sent. If 0F was sent and FF comes
        // back, the command ends with kExitNoAnswer and does not go on to read the inputs.
        if (written.byte != v) {
            char text[96];
            std::snprintf(text, sizeof text, "module %02XH did not take the outputs %02X (answered %02X)", m.address, v,
                          written.byte);
            return fail(kExitNoAnswer, text);
        }
        // The record still holds the byte from before the write, so the confirmed one replaces it
        // for the output.
        outputs = v;
    }
    const ByteReply inputs = readDioInputs(link, m.address);
    if (inputs.result < 0)
        return exchangeFailed(bus, inputs.result, m.address);
    if (args.json) {
        const nlohmann::json out{{"address", addressJson(m.address)}, {"model", m.modelCode},
                                 {"inputs", hexByteText(inputs.byte)}, {"outputs", hexByteText(outputs)},
                                 {"inputsOn", onChannels(inputs.byte)}, {"outputsOn", onChannels(outputs)}};
        printJson(out);
    } else {
        std::printf("%02XH  inputs %s  outputs %s  (active low)\n", m.address, hexByteText(inputs.byte).c_str(),
                    hexByteText(outputs).c_str());
    }
    return kExitOk;
}

// Expects args.channel to be set, which runIo makes sure of before calling, and a module whose
// parameters have been read, since the unit count and numbers come from its record.
int runIoUnits(CtlBus& bus, ModuleRecord& m, const IoArgs& args)
{
    LinkContext& link = bus.link();
    const int channel = *args.channel;
    const int count = cappedUnitCount(m.channelItuCount[static_cast<size_t>(channel)]);
    if (count == 0)
        return fail(kExitNoAnswer, "channel " + std::to_string(channel) + " has no IO units");
    if (args.unit) {
        // Rows count from 0, so a channel with 5 units takes rows 0 to 4 and refuses 5. The parse
        // can only hold the row to 0..63, as the real count is known after the module has been
        // read.
        if (*args.unit >= count)
            return fail(kExitUsage, "channel " + std::to_string(channel) + " has " + std::to_string(count) + " IO units");
        const int result = setIoUnitOutput(link, m.address, channel, *args.unit, args.on);
        // A negative result is a failed exchange, a positive one a refusal by the module, and 0
        // success.
        if (result < 0)
            return exchangeFailed(bus, result, m.address);
        if (result != 0)
            return fail(kExitNoAnswer, "the module refused the output");
        // Gives the unit time to settle before its state is read back; reading at once could show
        // the state from before the switch.
        link.clock.sleepMs(kIoTestSettleMs);
    }
    // Both lists are read with the same channel and count, and entry i of each describes the same
    // row.
    std::vector<UnitId> ids;
    std::vector<IoUnitState> states;
    if (const int r = readIoUnitIds(link, m.address, channel, count, ids); r < 0)
        return exchangeFailed(bus, r, m.address);
    if (const int r = readIoUnitStates(link, m.address, channel, count, states); r < 0)
        return exchangeFailed(bus, r, m.address);
    nlohmann::json units = nlohmann::json::array();
    for (size_t i = 0; i < ids.size(); ++i) {
        // The stored number is used only when the numbers were loaded; otherwise it stays unset
        // and becomes null in the JSON.
        const std::optional<int> number =
            m.numbersLoaded ? std::optional<int>(m.sensorNumbers[static_cast<size_t>(channel)][i]) : std::nullopt;
        const std::string idText = ioUnitIdText(static_cast<int>(i), number, ids[i]);
        if (!args.json) {
            std::printf("%s\n", ioUnitStateText(idText, states[i].input, states[i].output).c_str());
            // Text lines go out one by one, while the JSON entries are gathered and printed as a
            // single document after the loop.
            continue;
        }
        // The states are cast to a signed integer so that the JSON holds them as numbers, negative
        // values included.
        units.push_back({{"position", i}, {"number", number ? nlohmann::json(*number) : nlohmann::json()},
                         {"id", idHex(ids[i])}, {"input", static_cast<int8_t>(states[i].input)},
                         {"output", static_cast<int8_t>(states[i].output)}});
    }
    if (args.json) {
        const nlohmann::json out{{"address", addressJson(m.address)}, {"model", m.modelCode}, {"channel", channel},
                                 {"units", units}};
        printJson(out);
    }
    return kExitOk;
}

int runIo(const CtlOptions& options, const IoArgs& args)
{
    const int address = parseModuleAddress(args.address);
    // CLI11 enforces that --on and --off need --unit, but not the reverse, so that is tested here,
    // before the bus is opened.
    if (args.unit && !args.on && !args.off)
        return fail(kExitUsage, "--unit needs --on or --off");
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error))
        return fail(kExitOpenFailed, error);
    auto table = std::make_unique<ModuleTable>();
    // The probe first, so a module that is not there is told apart from one that stopped halfway.
    const ProbeResult probed = probeAddress(bus.link(), *table, static_cast<uint8_t>(address));
    // The 1 marks parameters that were not read; the branch for a missing module is taken before
    // that value is looked at.
    const int read = probed == ProbeResult::Found ? readModuleParams(bus.link(), *table, 0) : 1;
    ModuleRecord& m = table->slots[0];
    // From here each branch sets code instead of returning, so that closeCtlBus is reached
    // whatever the outcome.
    int code = kExitOk;
    if (probed == ProbeResult::LinkLost || read == kReadLinkLost) {
        code = fail(kExitLinkLost, linkLostLine(bus));
    } else if (probed != ProbeResult::Found) {
        char text[64];
        std::snprintf(text, sizeof text, "module %02XH did not answer on the ", address);
        code = fail(kExitNoAnswer, text + busTried(options, bus));
    } else if (read != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "module %02XH did not answer every read", address);
        code = fail(kExitNoAnswer, text);
    } else if (isHumidityIoModule(m)) {
        // Rejecting --channel also keeps --unit, --on and --off away from this model, as each of
        // them needs --channel directly or through --unit.
        code = args.channel ? fail(kExitUsage, "a 6183 has no IO units: leave out --channel")
                            : runDigitalIo(bus, m, args);
    } else if (isIoUnitModule(m)) {
        // The channel is tested first because runIoUnits dereferences it without a check.
        code = !args.channel ? fail(kExitUsage, "a 6184: give --channel N")
               : !args.setOutputs.empty() ? fail(kExitUsage, "--set-outputs is for a 6183; use --unit ROW --on|--off")
                                          : runIoUnits(bus, m, args);
    } else {
        code = fail(kExitNoAnswer, "module " + hexByteText(m.address) + "H (model " + std::to_string(m.modelCode) +
                                       ") has no digital IO");
    }
    closeCtlBus(bus);
    return code;
}

}  // namespace

// Serves module addresses as well as output bytes, here and in the itu subcommand, since both are
// one byte in hex.
std::string hexByteCheck(const std::string& value)
{
    return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex byte 00..FF");
}

void addIoCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<IoArgs>();
    CLI::App* io = app.add_subcommand("io", "digital inputs and outputs of a 6183, IO units of a 6184");
    io->add_option("address", args->address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check(nonEmptyValue())
        ->check(hexByteCheck);
    addBusOptions(*io, options, args->gateway);
    io->add_flag("--json", args->json, "machine-readable output");
    auto* channel = io->add_option("--channel", args->channel, "6184: the channel of the IO units")
                        ->check(CLI::Range(0, 7));
    auto* set = io->add_option("--set-outputs", args->setOutputs, "6183: the output byte in hex, 0 bits on")
                    ->check(hexByteCheck);
    // The needs chain runs from --on or --off to --unit and from there to --channel, so a switch
    // request that reaches runIo names its channel.
    auto* unit = io->add_option("--unit", args->unit, "6184: the row (position) of the unit to switch")
                     ->check(CLI::Range(0, 63))
                     ->needs(channel);
    auto* on = io->add_flag("--on", args->on, "switch the unit's output on")->needs(unit);
    auto* off = io->add_flag("--off", args->off, "switch the unit's output off")->needs(unit);
    on->excludes(off);
    // One option belongs to each model, so giving both is a usage error before the bus is opened.
    set->excludes(channel);
    io->callback([&options, args] { throw CLI::RuntimeError(runIo(options, *args)); });
}

}  // namespace rxq::ctl
