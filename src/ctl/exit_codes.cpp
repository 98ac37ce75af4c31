/*
 * Maps outcomes to the process exit status and words the messages that go with them. Exchange
 * results, parser errors and a failed write to standard output each have their own path to a code.
 * Subcommands deliver theirs as a RuntimeError, which is kept, while other parser failures become
 * the usage code. The output check comes last, since it can turn a success into a failure.
 */
#include "ctl/exit_codes.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/exchange.h"

namespace rxq::ctl {

// Zero and positive results count as success; among the negative ones only a lost link has its own
// code.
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
           "  4  usage error, or a backup file refused";
}

void describeExitCodes(CLI::App& app)
{
    app.footer(exitCodeTable());
    app.failure_message([](const CLI::App* parsed, const CLI::Error& e) {
        std::string what = e.what();
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            // CLI11 lists the extra words last to first; say them as they were typed.
            const std::vector<std::string> extras = parsed->remaining(true);
            // The singular or plural wording follows the number of extra words, gathered from the
            // subcommands too.
            what = extras.size() > 1 ? "The following arguments were not expected:"
                                     : "The following argument was not expected:";
            for (const std::string& word : extras)
                what += " " + word;
        }
        return "rxqctl: " + what + "\nRun with --help for more information.\n";
    });
}

int exitCodeOf(const CLI::App& app, const CLI::Error& error)
{
    // CLI11 prints the help or failure text inside exit(), so this is to be called once per error.
    // A help request comes back as 0 and stays a success.
    const int code = app.exit(error);
    // The subcommands end by throwing RuntimeError with their own code; everything else CLI11
    // throws with a non-zero code is about the command line.
    if (error.get_name() == "RuntimeError" || code == 0)
        return code;
    return kExitUsage;
}

int checkedOutputExit(int code)
{
    // Cleared first so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int failure = errno;
    // A successful flush is not enough: an earlier write may have failed and left only the
    // stream's error flag, in which case there may be no errno to name.
    if (flushed && !std::ferror(stdout))
        return code;
    if (failure != 0)
        std::fprintf(stderr, "rxqctl: cannot write standard output: %s\n", std::strerror(failure));
    else
        std::fprintf(stderr, "rxqctl: cannot write standard output\n");
    // Lost output turns success into a failure, but a code that already tells of one is kept.
    return code == kExitOk ? kExitNoAnswer : code;
}

}  // namespace rxq::ctl
