#include "ctl/exit_codes.h"

#include <CLI/CLI.hpp>

#include "link/exchange.h"

namespace rxq::ctl {

ExitCode exitForResult(int exchangeResult)
{
    if (exchangeResult >= 0)
        return kExitOk;
    return isLinkLost(exchangeResult) ? kExitLinkLost : kExitNoAnswer;
}

std::string exitCodeTable()
{
    return "Exit status:\n"
           "  0  success\n"
           "  1  no answer, refused, or nothing found\n"
           "  2  the link could not be opened\n"
           "  3  the link was lost while working\n"
           "  4  usage error";
}

void describeExitCodes(CLI::App& app)
{
    app.footer(exitCodeTable());
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "rxqctl: " + std::string(e.what()) + "\nRun with --help for more information.\n";
    });
}

int exitCodeOf(const CLI::App& app, const CLI::Error& error)
{
    const int code = app.exit(error);
    // The subcommands end by throwing RuntimeError with their own code; everything else CLI11
    // throws with a non-zero code is about the command line.
    if (error.get_name() == "RuntimeError" || code == 0)
        return code;
    return kExitUsage;
}

}  // namespace rxq::ctl
