#pragma once
// rxqctl's reading subcommands: `search`, `info`, `ids` and `values`, with the address and channel
// arguments they share and the search's progress bar.
#include <string>

#include <CLI/CLI.hpp>

#include "ctl/link_options.h"

namespace rxq::ctl {

// `rxqctl search`: probes every bus address (progress on standard error), reads every module found
// and prints one line per module, or a JSON document with --json. Exit status 1 when none answered.
void addSearchCommand(CLI::App& app, CtlOptions& options);

// The progress bar of a search on a terminal: "search address 7FH, found 03 [##########..........]
// about 30 s left" (20 cells, filled as far as the way to `last`). Drawn only when standard error is a terminal and the output is the
// plain table: never with --json or --csv, never into a file or a pipe.
std::string searchBarLine(int address, int found, int leftMs, int last = 0xFF);
bool showSearchBar(bool stderrIsTerminal, bool json, bool csv);

// `rxqctl info AA`: reads the parameters of the module at hex address AA and prints them like
// search does. Exit status 1 when the module does not answer.
void addInfoCommand(CLI::App& app, CtlOptions& options);

// `rxqctl ids AA [--channel N|all]`: the ID-list lines of a channel, or JSON with --json.
void addIdsCommand(CLI::App& app, CtlOptions& options);
// `rxqctl values AA [--channel N|all]`: the value-list lines; --json, --watch SECONDS [--count K]
// [--csv FILE] to repeat and log them.
void addValuesCommand(CLI::App& app, CtlOptions& options);
// The address argument and --channel of ids and values.
void addUnitArguments(CLI::App& command, std::string& address, std::string& channel);

}  // namespace rxq::ctl
