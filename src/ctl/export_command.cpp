// `rxqctl export AA [--dir DIR]`: writes the module's sensor list file, as the data display's
// save button does, and prints its path.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "ctl/change_commands.h"
#include "ctl/sensor_commands.h"
#include "sensordata/sensor_list_export.h"

namespace rxq::ctl {
namespace {

// The fields are written by CLI11 during the parse and read once by runExport afterwards.
struct ExportArgs {
    std::string address;
    std::string gateway;
    std::string dir = ".";
    bool json = false;
};

// The switch has no default, so a compiler can warn when an ExportFailure value is added without a
// line here. In runExport only failures other than None and NoSensorChannels get this far.
const char* failureLine(ExportFailure failure)
{
    switch (failure) {
    case ExportFailure::None:
        return "";
    case ExportFailure::NotExported:
        return "this module type has no sensor list";
    case ExportFailure::NoSensorChannels:
        return "the module has no sensor channels";
    case ExportFailure::FileHandle:
        return "the file could not be created or replaced";
    case ExportFailure::WriteHeader:
    case ExportFailure::WriteInfo:
        return "the file could not be written";
    case ExportFailure::NoAnswer:
        return "the module did not answer the ID read";
    case ExportFailure::LinkLost:
        return "the link was lost";
    }
    return "";
}

// The module must be read before the export, because writeSensorList works from the record in slot
// 0. Standard output gets the path or the JSON document only on success; failures go to standard
// error.
int runExport(const CtlOptions& options, const ExportArgs& args)
{
    const int address = parseModuleAddress(args.address);
    CtlBus bus;
    auto table = std::make_unique<ModuleTable>();
    if (const int code = openAndReadModule(options, args.gateway, address, bus, *table); code != kExitOk)
        return code;
    // The export still exchanges frames with the module, as its NoAnswer and LinkLost failures
    // show, so the bus is closed only after it returns.
    const ExportReport report = writeSensorList(bus.link(), table->slots[0], args.dir);
    closeCtlBus(bus);
    // Handled apart from the other failures because its message names the module and its model
    // instead of a file path.
    if (report.failure == ExportFailure::NoSensorChannels) {
        std::fprintf(stderr, "rxqctl: module %02X (model %d) has no sensor channels; no sensor list written\n",
                     unsigned(address), table->slots[0].modelCode);
        return kExitNoAnswer;
    }
    if (report.failure != ExportFailure::None) {
        std::fprintf(stderr, "rxqctl: %s: %s\n", report.path.c_str(), failureLine(report.failure));
        // Only a lost link has its own exit code here; a file that cannot be written shares
        // kExitNoAnswer with a silent module.
        return report.failure == ExportFailure::LinkLost ? kExitLinkLost : kExitNoAnswer;
    }
    if (args.json)
        printJson({{"address", addressJson(address)}, {"path", report.path}});
    else
        std::printf("%s\n", report.path.c_str());
    return kExitOk;
}

}  // namespace

void addExportCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<ExportArgs>();
    CLI::App* command = app.add_subcommand("export", "write the sensor list file model<address>.txt of one module");
    addAddressArgument(*command, args->address);
    command->add_option("--dir", args->dir, "directory the file is written to")->capture_default_str();
    addBusOptions(*command, options, args->gateway);
    command->add_flag("--json", args->json, "machine-readable output");
    // Throwing RuntimeError is how the exit code leaves CLI11's parse, even when it is 0. The
    // lambda shares ownership of args, which must outlive this function, but holds options by
    // reference, so the caller must keep that alive through the parse.
    command->callback([&options, args] { throw CLI::RuntimeError(runExport(options, *args)); });
}

}  // namespace rxq::ctl
