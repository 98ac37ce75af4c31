#pragma once
// rxqctl's `send` subcommand: one command frame exchanged with a module, for checking a bus by hand.
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl send TEXT`: opens the link (a serial one with its echo test, or the gateway), exchanges
// TEXT + CR once and prints the reply, the exchange result and the elapsed time. Exit status 1 when
// nothing answered, 3 when the link was lost.
void addSendCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
