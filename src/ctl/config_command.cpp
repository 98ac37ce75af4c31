// `rxqctl config`: the configuration command sends only codes two reads agreed on and reports
// success once the module reads back as asked at its new address and rate.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ctl/change_commands.h"
#include "ctl/json_style.h"
#include "ctl/exit_codes.h"
#include "link/serial_port.h"
#include "modules/module_commands.h"
#include "modules/module_config.h"

namespace rxq::ctl {
namespace {

struct ConfigArgs {
    std::string address;
    std::string newAddress;
    int newBaud = 0;  // 0: the rate stays
    std::string gateway;
    bool json = false;
};

// What the link has to do once the module runs at the new rate.
std::string nextStep(const CtlOptions& options, bool throughGateway, int baud)
{
    const std::string rate = std::to_string(baud);
    if (throughGateway)
        return "the gateway must be set to " + rate + " baud (its UDP baud change) before the module is reached again";
    if (options.converter == "com")
        return "the COM converter's own rate must be set to " + rate + " baud with its software";
    return "reopen the link at " + rate + " baud (--baud " + rate + ")";
}

// `format` must hold exactly one integer conversion, which receives the address.
int fail(int code, const char* format, int address)
{
    std::fprintf(stderr, format, address);
    return code;
}

// Reads the module, sends the configuration only if something changes, reads it back where the
// link can follow, then reports. The bus is closed before any result is printed, and every early
// return after a successful open closes it first.
int runConfig(const CtlOptions& options, const ConfigArgs& args)
{
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    // A working copy: its type and format codes are replaced below by the agreed ones before the
    // command is built from it.
    ModuleRecord module = table->slots[0];
    const int linkBaudIndex = bus.link().settings.baudIndex;
    const int newAddress = args.newAddress.empty() ? address : parseModuleAddress(args.newAddress);
    // No new rate means the index the link already runs at, which is the module's rate too since
    // it has just answered there.
    const int newBaudIndex = args.newBaud == 0 ? linkBaudIndex : baudIndexOfText(std::to_string(args.newBaud));
    const bool rateChanges = newBaudIndex != linkBaudIndex;
    const int newRate = kBaudRates[static_cast<size_t>(newBaudIndex)];
    // Asking for the present address and rate counts as no change, so `1F --address 1F` sends
    // nothing and still succeeds.
    const bool changes = newAddress != address || rateChanges;
    const bool gatewayLink = bus.throughGateway;
    // Past the gateway or the COM converter the link cannot follow a new rate by itself.
    const bool canReadBack = !rateChanges || (!gatewayLink && options.converter != "com");

    // Starts as accepted so that the path without a change passes the failure checks below and
    // reaches the normal output.
    int result = kModuleAccepted;
    bool verified = false;
    std::optional<std::string> wrong;
    bool linkLost = false;
    if (changes) {
        // The frame carries the type and format codes back: only codes two reads agree on.
        const auto codes = agreedTypeCodes(bus.link(), static_cast<uint8_t>(address), linkLost);
        if (!codes) {
            // The loss line is built before closing and is used only if the link really went;
            // otherwise the message says the two reads did not agree.
            const std::string lost = linkLostLine(bus);
            closeCtlBus(bus);
            if (linkLost) {
                std::fprintf(stderr, "rxqctl: %s\n", lost.c_str());
                return kExitLinkLost;
            }
            return fail(kExitNoAnswer, "rxqctl: module %02XH gave no two parameter reads that agree; nothing was sent\n",
                        address);
        }
        module.typeCode = codes->typeCode;
        module.formatCode = codes->formatCode;
        // From this point the module may already have changed, so later failures are worded
        // differently from those where nothing was sent.
        result = sendModuleConfig(bus.link(), module, static_cast<uint8_t>(newAddress), newBaudIndex);
        if (result == kModuleAccepted && canReadBack) {
            // The module's baud code is the table index plus 4, so index 2 is expected back as
            // code 6. Type and format are expected back exactly as sent.
            const TypeCodes asked{codes->typeCode, newBaudIndex + 4, codes->formatCode};
            wrong = readConfigBack(bus, newAddress, newBaudIndex, asked, linkLost);
            verified = !wrong;
        }
    }
    closeCtlBus(bus);
    // A refusal is an answer, so it gets its own message; other failures go through failureExit,
    // which singles out a lost link.
    if (result == kConfigWrongAnswer)
        return fail(kExitNoAnswer, "rxqctl: module %02XH refused the configuration command\n", address);
    if (result != kModuleAccepted) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer the configuration command\n", address);
        return failureExit(result);
    }
    // `wrong` can be set only after the module accepted the command, so the message says that it
    // was taken and the operator knows to look for the module at its new settings.
    if (wrong) {
        std::fprintf(stderr, "rxqctl: module %02XH took the configuration command, but %s\n", address,
                     linkLost ? "the link was lost before it was read back" : wrong->c_str());
        return linkLost ? kExitLinkLost : kExitNoAnswer;
    }

    const std::string next = rateChanges ? nextStep(options, gatewayLink, newRate) : std::string();
    // `verified` appears only when something was sent, and `next` only when the rate changed. A
    // change through a gateway to another rate gives `verified` false with a `next` text, and
    // still exits with success.
    if (args.json) {
        nlohmann::json out{{"address", addressJson(address)}, {"newAddress", addressJson(newAddress)}, {"baud", newRate},
                           {"changed", changes}};
        if (changes)
            out["verified"] = verified;
        if (rateChanges)
            out["next"] = next;
        printJson(out);
    } else if (!changes) {
        std::printf("module %02XH: address and baud rate unchanged, nothing sent\n", address);
    } else {
        // Not read back happens only with a rate change behind a gateway or the COM converter; an
        // address change alone is always read back.
        std::printf("module %02XH is now at address %02XH, %d baud%s\n", address, newAddress, newRate,
                    verified ? " (read back)" : " (not read back: the link cannot follow the new rate)");
        if (rateChanges)
            std::printf("next: %s\n", next.c_str());
    }
    return kExitOk;
}

}  // namespace

void addConfigCommand(CLI::App& app, CtlOptions& options)
{
    // Shared ownership, because the callback runs during parsing, long after this function has
    // returned. `options` is held by reference and must outlive the app.
    auto args = std::make_shared<ConfigArgs>();
    CLI::App* config = app.add_subcommand("config", "give a module a new address and/or baud rate");
    addAddressArgument(*config, args->address);
    config->add_option("--address", args->newAddress, "the new address in hex")->check([](const std::string& value) {
        return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
    });
    // The name differs from the link's own `--baud`: one is the rate to reach the module at, the
    // other the rate it is to take.
    config->add_option("--new-baud", args->newBaud, "the module's new baud rate")
        ->check(CLI::IsMember({2400, 4800, 9600, 19200, 38400}));
    addBusOptions(*config, options, args->gateway);
    config->add_flag("--json", args->json, "machine-readable output");
    // The exit code leaves through an exception even when it is 0; exitCodeOf passes the code of a
    // RuntimeError on unchanged.
    config->callback([&options, args] { throw CLI::RuntimeError(runConfig(options, *args)); });
}

}  // namespace rxq::ctl
