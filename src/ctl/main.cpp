// rxqctl: the command-line companion. Each subcommand lives in its own file and registers here.
#include <CLI/CLI.hpp>

#include "ctl/exit_codes.h"
#include "ctl/link_options.h"
#include "ctl/search_command.h"
#include "ctl/send_command.h"

int main(int argc, char** argv)
{
    CLI::App app{"rxqctl: talk to RXQ5300 bus modules from the command line"};
    app.require_subcommand(1);
    rxq::ctl::CtlOptions options;
    rxq::ctl::addSendCommand(app, options);
    rxq::ctl::addSearchCommand(app, options);
    rxq::ctl::addInfoCommand(app, options);
    rxq::ctl::addIdsCommand(app, options);
    rxq::ctl::addValuesCommand(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();  // a subcommand's own exit code
    } catch (const CLI::ParseError& e) {
        // Help and version end well; a bad command line is a usage error.
        return app.exit(e) == 0 ? rxq::ctl::kExitOk : rxq::ctl::kExitUsage;
    }
    return 0;
}
