// rxqctl: the command-line companion. Each subcommand lives in its own file and registers here.
#include <CLI/CLI.hpp>

#include "ctl/change_commands.h"
#include "ctl/link_options.h"
#include "ctl/search_command.h"
#include "ctl/send_command.h"
#include "ctl/sensor_commands.h"

int main(int argc, char** argv)
{
    CLI::App app{"rxqctl: talk to RXQ5300 bus modules from the command line"};
    app.require_subcommand(1);
    rxq::ctl::CtlOptions options;
    rxq::ctl::addSendCommand(app, options);
    rxq::ctl::addSearchCommand(app, options);
    rxq::ctl::addInfoCommand(app, options);
    rxq::ctl::addNumbersCommand(app, options);
    rxq::ctl::addExportCommand(app, options);
    rxq::ctl::addConfigCommand(app, options);
    rxq::ctl::addModeCommand(app, options);
    rxq::ctl::addResetCommand(app, options);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
