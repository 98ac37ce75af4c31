#pragma once
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl send TEXT`: opens the link, runs the echo test, exchanges TEXT + CR once and prints the
// reply, the exchange result and the elapsed time. Exit status 1 when the result is negative.
void addSendCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
