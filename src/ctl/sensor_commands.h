#pragma once
// rxqctl's `numbers` and `export`: a channel's sensor numbering and the sensor list file.
#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl numbers AA --channel N [--set INDEX=NUMBER ...] [--download]`: index, ID and number of
// each sensor of the channel; with --download the new numbers are sent (numbers above 64 are
// refused on the command line). Exit status 1 when the module refuses an entry or stops answering.
void addNumbersCommand(CLI::App& app, CtlOptions& options);

// `rxqctl export AA [--dir DIR]`: writes model<AA in decimal>.txt as the data display does and
// prints its path.
void addExportCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
