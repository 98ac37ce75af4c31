// rxqctl: the command-line companion. Each subcommand lives in its own file and registers here.
#include <CLI/CLI.hpp>

#include "ctl/change_commands.h"
#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/io_command.h"
#include "ctl/itu_command.h"
#include "ctl/link_options.h"
#include "ctl/search_command.h"
#include "ctl/send_command.h"
#include "ctl/sensor_commands.h"
#include "ctl/watch_command.h"
#include "rxq_version.h"

int main(int argc, char** argv)
{
    CLI::App app{"rxqctl: talk to RXQ5300 bus modules from the command line"};
    app.set_version_flag("--version", "rxqctl " RXQ_VERSION);
    app.require_subcommand(1);
    rxq::ctl::CtlOptions options;
    // The link options may also come before the subcommand.
    rxq::ctl::addBusOptions(app, options, options.gateway);
    rxq::ctl::describeExitCodes(app);
    rxq::ctl::addSendCommand(app, options);
    rxq::ctl::addSearchCommand(app, options);
    rxq::ctl::addInfoCommand(app, options);
    rxq::ctl::addIdsCommand(app, options);
    rxq::ctl::addValuesCommand(app, options);
    rxq::ctl::addWatchCommand(app, options);
    rxq::ctl::addIoCommand(app, options);
    rxq::ctl::addItuCommand(app, options);
    rxq::ctl::addNumbersCommand(app, options);
    rxq::ctl::addExportCommand(app, options);
    rxq::ctl::addConfigCommand(app, options);
    rxq::ctl::addModeCommand(app, options);
    rxq::ctl::addResetCommand(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return rxq::ctl::exitCodeOf(app, e);
    }
    return 0;
}
