#pragma once
// rxqctl's `itu` subcommand: one ITU unit's outputs, address and offset.
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl itu AA --channel N --unit NN`: acts on the ITU unit with bus address NN on channel N:
// --set-outputs HEX writes the output byte of a 4776/4777; --new-address MM moves the unit and
// --offset M (-15..15) gives a 4772 its offset correction, both effective after the module's reset
// (with both, the offset goes to the new address, as the settings dialog sends it).
void addItuCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
