// What rxqctl's `config`, `mode` and `reset` share: the module read first, the type codes two
// `$AA2` reads agree on, the configuration read back, the countdown and the exit of a failure.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ctl/change_commands.h"
#include "ctl/exit_codes.h"
#include "link/commands.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/search.h"

namespace rxq::ctl {

void addAddressArgument(CLI::App& command, std::string& address)
{
    command.add_option("address", address, "module address in hex: 1F, 1FH or 0x1F")
        ->required()
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        });
}

// On success the bus stays open and the caller must close it; when the reads fail it is closed
// here before returning.
int openAndReadModule(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus,
                      ModuleTable& table)
{
    std::string error;
    if (!openCtlBus(options, gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    // The parameter read works on a table slot, so the table is first made to look like a search
    // result with this one module in slot 0.
    table.slots[0].address = static_cast<uint8_t>(address);
    table.moduleCount = 1;
    table.modulesReady = true;
    if (readModuleParams(bus.link(), table, 0) != 0) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer every read\n", address);
        closeCtlBus(bus);
        return kExitNoAnswer;
    }
    return kExitOk;
}

std::optional<TypeCodes> agreedTypeCodes(LinkContext& link, uint8_t address, bool& linkLost)
{
    // Each reply is judged by the same parser that later extracts the codes, with the address
    // included, so a reply that parses for another module does not count.
    const auto form = [address](const ReplyView& reply, int received) {
        return typeCodesInForm(reply, received, address).has_value();
    };
    const CheckedReply got = checkedReply(link, shortFrame('$', address, '2'), Command::TypeCodes, form, 2);
    // Assigned either way, so an earlier true in the caller's flag does not survive a call that
    // kept the link.
    linkLost = got.linkLost;
    if (!got.bytes)
        return std::nullopt;
    return typeCodesInForm(ReplyView(*got.bytes), static_cast<int>(got.bytes->size()), address);
}

std::optional<std::string> readConfigBack(CtlBus& bus, int newAddress, int newBaudIndex, const TypeCodes& asked,
                                    bool& linkLost)
{
    LinkContext& link = bus.link();
    // At an unchanged rate the open link is used as it is. Otherwise the serial link is closed,
    // given the new index and opened again; it stays at that rate on return, and the caller closes
    // it.
    if (newBaudIndex != link.settings.baudIndex) {
        closeSerialLink(link);
        link.settings.baudIndex = newBaudIndex;
        // openSerialLink reports success as 1, not 0. On failure `linkLost` is left alone, so the
        // caller reports this text and not a lost link.
        if (openSerialLink(link) != 1)
            return "cannot reopen " + bus.description + " at " + std::to_string(kBaudRates[static_cast<size_t>(newBaudIndex)]) +
                   " baud to read the module back";
    }
    const auto got = agreedTypeCodes(link, static_cast<uint8_t>(newAddress), linkLost);
    char text[160];
    // Also reached when the link went during the reads; the caller tells the two apart by
    // `linkLost`.
    if (!got) {
        std::snprintf(text, sizeof text, "the module did not read back at address %02XH, %d baud", newAddress,
                      kBaudRates[static_cast<size_t>(newBaudIndex)]);
        return text;
    }
    // An answer at the new address is not enough: type, baud and format codes must all match,
    // which also shows that the command left type and format untouched.
    if (*got != asked) {
        std::snprintf(text, sizeof text,
                      "the module reads back type %02X, baud code %02X, format %02X where %02X, %02X, %02X was asked",
                      got->typeCode, got->baudCode, got->formatCode, asked.typeCode, asked.baudCode, asked.formatCode);
        return text;
    }
    return std::nullopt;
}

// For 3 seconds it shows 03, 02, 01 and then `done`, sleeping three times. Two digits and ` s` are
// as wide as `done`, so the last text covers the countdown. Zero or less prints only the `done`
// line.
void countDown(CtlBus& bus, const char* what, int seconds)
{
    for (int left = seconds; left > 0; --left) {
        std::fprintf(stderr, "\r%s: %02d s", what, left);
        std::fflush(stderr);
        bus.link().clock.sleepMs(1000);
    }
    std::fprintf(stderr, "\r%s: done\n", what);
}

int failureExit(int result) { return isLinkLost(result) ? kExitLinkLost : kExitNoAnswer; }

}  // namespace rxq::ctl
