/*
 * Compares the raw command-line words with the names and options registered in a CLI::App, so
 * those must be added before the app is passed in. Both scans start at args[1] and stop at "--".
 * The word unknownSubcommand returns is meant for unknownSubcommandLine, which picks the closest
 * subcommand by edit distance and builds the message. Nothing is kept between calls.
 */
#include "ctl/subcommand_words.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace rxq::ctl {
namespace {

// Optimal string alignment: a swap of two neighbours counts as one slip.
size_t slips(const std::string& a, const std::string& b)
{
    // d[i][j] is the slip count between the first i letters of a and the first j of b; the extra
    // row and column stand for an empty prefix.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // "isd" against "ids": the last two letters cross, so the count is d[1][1] + 1 = 1
            // instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::vector<std::string> subcommandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // The filter matters: without one, CLI11 returns just the subcommands already parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

}  // namespace

bool asksForVersion(const std::vector<std::string>& args)
{
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "--version")
            return true;
    return false;
}

std::string unknownSubcommand(const CLI::App& app, const std::vector<std::string>& args)
{
    const std::vector<std::string> names = subcommandNames(app);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--")
            return {};
        // A lone "-" is not an option here and is judged as a word.
        if (word.size() > 1 && word[0] == '-') {
            // An option of the top level taking a value in the next word: skip that word too. An
            // option it does not know is CLI11's to refuse.
            const CLI::Option* o = app.get_option_no_throw(word.substr(0, word.find('=')));
            if (!o)
                return {};
            // With "--name=value" the value is in the same word, and a flag takes none, so neither
            // skips a word.
            if (word.find('=') == std::string::npos && o->get_items_expected_max() > 0)
                ++i;
            continue;
        }
        return std::find(names.begin(), names.end(), word) == names.end() ? word : std::string();
    }
    return {};
}

// "valeus" is one swap from "values": 1 * 3 <= 6, so it is offered. Two slips in a five-letter
// word give 6 > 5 and an empty result. On a tie the earlier name stays.
std::string nearestName(const std::string& word, const std::vector<std::string>& names)
{
    std::string best;
    size_t bestSlips = 0;
    for (const std::string& name : names) {
        const size_t n = slips(word, name);
        if (best.empty() || n < bestSlips) {
            best = name;
            bestSlips = n;
        }
    }
    // At most one slip in three letters of the longer word.
    return !best.empty() && bestSlips * 3 <= std::max(word.size(), best.size()) ? best : std::string();
}

std::string unknownSubcommandLine(const CLI::App& app, const std::string& word)
{
    const std::string nearest = nearestName(word, subcommandNames(app));
    return "unknown subcommand \"" + word + "\"" +
           (nearest.empty() ? std::string("; rxqctl --help lists them") : "; did you mean \"" + nearest + "\"?");
}

}  // namespace rxq::ctl
