#include <algorithm>
#include <cstdio>
#include <vector>

#include "ctl/change_commands.h"
#include "ctl/exit_codes.h"
#include "link/commands.h"
#include "link/exchange.h"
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

int openAndReadModule(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus,
                      ModuleTable& table)
{
    std::string error;
    if (!openCtlBus(options, gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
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
    constexpr int kMostReads = 3;
    linkLost = false;
    std::vector<TypeCodes> seen;
    for (int read = 0; read < kMostReads; ++read) {
        resetReceive(link);
        const CommandFrame frame = shortFrame('$', address, '2');
        const int result = exchangeCommand(link, frame.length, frame.data(),
                                           commandInfo(Command::TypeCodes).reply.of(link.state.replyOffset));
        std::optional<TypeCodes> codes;
        if (result >= 0)
            codes = typeCodesInForm(replyIn(link.state), result - link.state.replyOffset, address);
        resetReceive(link);
        if (isLinkLost(result)) {
            linkLost = true;
            return std::nullopt;
        }
        if (!codes)
            continue;
        if (std::find(seen.begin(), seen.end(), *codes) != seen.end())
            return codes;
        seen.push_back(*codes);
    }
    return std::nullopt;
}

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
