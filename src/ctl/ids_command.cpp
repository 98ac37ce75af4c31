// `rxqctl ids AA [--channel N|all]`: the ID list of a channel as the data display shows it.
#include <cstdio>
#include <memory>
#include <string>

#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "ctl/search_command.h"
#include "ctl/unit_output.h"

namespace rxq::ctl {
namespace {

struct IdsArgs {
    std::string address;
    std::string channel = "0";
    std::string gateway;
    bool json = false;
};

int runIds(const CtlOptions& options, const IdsArgs& args)
{
    CtlBus bus;
    UnitReadout r(bus);
    r.channel = *parseChannel(args.channel);
    int code = openReadout(options, args.gateway, parseModuleAddress(args.address), bus, r);
    if (code == kExitOk && !hasSensorChannels(r)) {
        std::fprintf(stderr, "rxqctl: module %02XH has no sensor channels\n", r.table->slots[0].address);
        code = kExitNoAnswer;
    }
    if (code == kExitOk)
        code = listUnits(r);
    closeCtlBus(bus);
    // IDs that fail their CRC are shown all the same (crcOk tells), with the exit code said.
    if (code != kExitOk && !onlyIdsFailed(r))
        return code;
    if (args.json) {
        printJson(idsJson(r));
    } else {
        for (const std::string& line : r.ids.lines)
            std::printf("%s\n", line.c_str());
    }
    return code;
}

}  // namespace

void addIdsCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<IdsArgs>();
    CLI::App* ids = app.add_subcommand("ids", "list the unit IDs of a module's channel");
    addUnitArguments(*ids, args->address, args->channel);
    addBusOptions(*ids, options, args->gateway);
    ids->add_flag("--json", args->json, "machine-readable output");
    ids->callback([&options, args] { throw CLI::RuntimeError(runIds(options, *args)); });
}

}  // namespace rxq::ctl
