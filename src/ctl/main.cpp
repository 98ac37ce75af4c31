// rxqctl: the command-line companion. Each subcommand lives in its own file and registers here.
#include <CLI/CLI.hpp>

#include "ctl/backup_commands.h"
#include "ctl/change_commands.h"
#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/io_command.h"
#include "ctl/itu_command.h"
#include "ctl/link_options.h"
#include "ctl/ports_command.h"
#include "ctl/search_command.h"
#include "ctl/send_command.h"
#include "ctl/sensor_commands.h"
#include "ctl/subcommand_words.h"
#include "ctl/translated_output.h"
#include "ctl/watch_command.h"
#include "platform/com_port_names.h"
#include "platform/serial_port_state.h"
#include "resources/locale_language.h"
#include "rxq_version.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    // The version whatever else the line says.
    if (rxq::ctl::asksForVersion(args)) {
        std::printf("rxqctl %s\n", RXQ_VERSION);
        return 0;
    }
    // The locale's language unless --lang says otherwise.
    rxq::resources::setLanguage(rxq::resources::languageOfLocale(platform::processEnvironment()));
    std::string languageError;
    if (!rxq::ctl::takeLanguageOption(args, languageError)) {
        std::fprintf(stderr, "rxqctl: %s\n", languageError.c_str());
        return rxq::ctl::kExitUsage;
    }
    rxq::ctl::translateStandardStreams();
    // A port open when rxqctl is interrupted is still left as it was found.
    platform::restoreSerialPortsOnSignal();
    CLI::App app{"rxqctl: talk to RXQ5300 bus modules from the command line"};
    app.set_version_flag("--version", "rxqctl " RXQ_VERSION);
    app.require_subcommand(1);
    // Taken off the arguments before parsing (it may stand anywhere); here for --help.
    std::string shownLanguage;
    app.add_option("--lang", shownLanguage, "en or zh: the program's texts (value lines, listings, messages) in English or Chinese");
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
    rxq::ctl::addPortsCommand(app);
    rxq::ctl::addBackupCommand(app, options);
    rxq::ctl::addDiffCommand(app, options);
    rxq::ctl::addRestoreCommand(app, options);
    if (const std::string word = rxq::ctl::unknownSubcommand(app, args); !word.empty()) {
        std::fprintf(stderr, "rxqctl: %s\n", rxq::ctl::unknownSubcommandLine(app, word).c_str());
        return rxq::ctl::kExitUsage;
    }
    try {
        std::vector<char*> rest;
        for (std::string& a : args)
            rest.push_back(a.data());
        app.parse(static_cast<int>(rest.size()), rest.data());
    } catch (const CLI::ParseError& e) {
        return rxq::ctl::checkedOutputExit(rxq::ctl::exitCodeOf(app, e));
    }
    return rxq::ctl::checkedOutputExit(0);
}
