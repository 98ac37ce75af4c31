#pragma once
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl search`: probes every bus address (progress on standard error), reads every module found
// and prints one line per module, or a JSON document with --json. Exit status 1 when none answered.
void addSearchCommand(CLI::App& app, CtlOptions& options);

// `rxqctl info AA`: reads the parameters of the module at hex address AA and prints them like
// search does. Exit status 1 when the module does not answer.
void addInfoCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
