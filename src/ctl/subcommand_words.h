#pragma once
// What rxqctl reads of its words before CLI11 does: --version wherever it stands, and a first word
// that names no subcommand, told with the nearest one (CLI11 would only say one is required).
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace rxq::ctl {

// Whether "--version" stands anywhere before a "--" (args[0] is the program).
bool asksForVersion(const std::vector<std::string>& args);
// The first word that is neither an option of `app` nor an option's value, when it names none of
// its subcommands; empty when it does or there is none.
std::string unknownSubcommand(const CLI::App& app, const std::vector<std::string>& args);
// Of `names`, the one nearest to `word` (letters changed, added, dropped or swapped) when it is
// near enough to be a slip of the keyboard; empty otherwise.
std::string nearestName(const std::string& word, const std::vector<std::string>& names);
// The line for an unknown subcommand, naming the nearest one when there is one.
std::string unknownSubcommandLine(const CLI::App& app, const std::string& word);

}  // namespace rxq::ctl
