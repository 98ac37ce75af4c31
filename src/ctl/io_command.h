#pragma once
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl io AA`: the digital inputs and outputs of a 6183 (--set-outputs HEX switches them, the
// byte active low as the module takes it), or with --channel N the IO units of a 6184 channel
// (--unit ROW --on|--off switches one). The state is read back and printed, or a JSON document
// with --json.
void addIoCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
