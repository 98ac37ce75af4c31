/*
 * Splits the arguments in one left-to-right pass: the program's own options become fields of
 * CommandLine, and whatever is not recognised stays in rest in its original order. The first bad
 * option stores a message in error and ends the parse, so later arguments are not read. A repeated
 * option with a value keeps the last one.
 */
#include "app/command_line.h"

namespace rxq {

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first argument is kept unexamined, even if it looks like an option.
        if (i == 0) {
            line.rest.push_back(arg);
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--traffic-log") {
            // The separate form takes the next argument whatever it is, so "--traffic-log --help"
            // names a file "--help".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                line.error = "--traffic-log needs a file name (or - for standard error)";
                return line;
            }
            line.trafficLog = args[++i];
        } else if (arg.rfind("--traffic-log=", 0) == 0) {
            // sizeof counts the terminating null, hence the minus one: "--traffic-log=a.txt"
            // leaves "a.txt".
            line.trafficLog = arg.substr(sizeof("--traffic-log=") - 1);
            if (line.trafficLog->empty()) {
                line.error = "--traffic-log needs a file name (or - for standard error)";
                return line;
            }
        } else if (arg == "--lang" || arg.rfind("--lang=", 0) == 0) {
            // Both spellings share this branch; only the separate one advances i, so that its
            // value is not parsed again as an argument.
            const bool joined = arg != "--lang";
            if (!joined && i + 1 >= args.size()) {
                line.error = "--lang needs en or zh";
                return line;
            }
            const std::string name = joined ? arg.substr(sizeof("--lang=") - 1) : args[++i];
            resources::Language language{};
            if (!resources::parseLanguage(name, language)) {
                line.error = "--lang: unknown language \"" + name + "\" (en or zh)";
                return line;
            }
            line.language = language;
        } else {
            line.rest.push_back(arg);
        }
    }
    return line;
}

std::string commandLineHelp()
{
    return "Usage: rxq5300 [--lang en|zh] [--traffic-log FILE] [--version] [--help]\n"
           "  --lang en|zh        the interface in English or Chinese (the default), remembered in\n"
           "                      \"rxqlang.cfg\" beside \"rxqcfg.cfg\" for the next start\n"
           "  --traffic-log FILE  append one line per frame sent or received on the module link, gateway\n"
           "                      datagrams included, to FILE (- for standard error)\n"
           "  --version           print the version and exit\n"
           "  --help              print this help and exit\n";
}

}  // namespace rxq
