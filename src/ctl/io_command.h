#pragma once
// rxqctl's `io` subcommand: a 6183's digital bytes or a 6184's IO units, read and switched.
#include <CLI/CLI.hpp>

#include <string>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl io AA`: the digital inputs and outputs of a 6183 (--set-outputs HEX switches them, the
// byte active low as the module takes it), or with --channel N the IO units of a 6184 channel
// (--unit ROW --on|--off switches one). The state is read back and printed, or a JSON document
// with --json.
void addIoCommand(CLI::App& app, CtlOptions& options);

// The check of an option that takes a byte in hex (1F, 1FH, 0x1F): empty when it is one.
std::string hexByteCheck(const std::string& value);

}  // namespace rxq::ctl
