#pragma once
// The exit codes of every rxqctl subcommand.
#include <string>

#include "readout/exit_code.h"

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace rxq::ctl {

using rxq::ExitCode;
using enum rxq::ExitCode;

// The exit code of an exchange result: ok, the link lost, or no answer.
ExitCode exitForResult(int exchangeResult);

// The exit codes as `rxqctl --help` ends with it.
std::string exitCodeTable();

// Ends rxqctl's help with the table and prefixes its usage messages with "rxqctl: ".
void describeExitCodes(CLI::App& app);

// What rxqctl exits with after CLI11 stopped the parse: the subcommand's own code, 0 for help,
// kExitUsage for every usage error (whose message CLI11 has printed by then).
int exitCodeOf(const CLI::App& app, const CLI::Error& error);

// `code`, unless standard output could not be written (a full disk, /dev/full): then one line
// says so and rxqctl exits with kExitNoAnswer (or the subcommand's own failure). A reader that
// has gone ends rxqctl by SIGPIPE before that, as it ends other tools.
int checkedOutputExit(int code);

}  // namespace rxq::ctl
