#pragma once
// `rxqctl backup`, `diff` and `restore`: a bus kept on file, compared with the live bus, and a
// module brought back to what the file holds for it.
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl backup --address all|LIST [--output FILE]`: every module's settings and units as one
// JSON document. Exit status 1 when a module did not answer (it is listed as such).
void addBackupCommand(CLI::App& app, CtlOptions& options);
// `rxqctl diff FILE [--address LIST] [--json]`: the live bus against the file. Exit status 0 when
// the bus is as on file, 1 when it differs.
void addDiffCommand(CLI::App& app, CtlOptions& options);
// `rxqctl restore FILE --address AA [--from BB] [--yes|--dry-run]`: the module at AA brought to
// what the file holds for it (or for BB), after the plan is shown and agreed to.
void addRestoreCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
