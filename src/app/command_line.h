#pragma once
// The program's own options, taken off the command line before the window system sees the rest:
//   --version              print the version and stop
//   --help                 print the options and stop
//   --traffic-log FILE     log every frame on the module link to FILE ("-": standard error)
//   --lang en|zh           the interface's language, remembered for the next start
#include <optional>
#include <string>
#include <vector>

#include "resources/texts.h"

namespace rxq {

struct CommandLine {
    bool version = false;
    bool help = false;
    std::optional<std::string> trafficLog;
    std::optional<resources::Language> language;
    std::string error;              // one line for the operator; empty when the line was understood
    std::vector<std::string> rest;  // everything else, program name first, for the window system
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string commandLineHelp();

}  // namespace rxq
