/*
 * Searches the bus for modules and reports them as a table, JSON or CSV. The quick and the full
 * search fill the same ModuleTable and hand back the same three facts: how the search ended, where
 * the link was lost and whether the table overflowed. Everything after them is therefore shared.
 * Progress goes to standard error and results to standard output, so the two can be separated. The
 * output comes before the exit code is chosen, because a search cut short by a lost link still
 * lists what it found.
 */
#include "ctl/search_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "ctl/module_output.h"
#include "ctl/progress_lines.h"
#include "ctl/search_csv.h"
#include "link/exchange.h"
#include "modules/quick_search.h"
#include "modules/search.h"
#include "modules/search_dialog.h"
#include "platform/clock.h"

namespace rxq::ctl {

// Draws the bar from the share of addresses probed. With last 3FH there are 64 addresses; at
// address 0FH 16 are probed, and 16 * 20 / 64 fills 5 of the 20 cells. The division rounds down,
// so the bar is full only when the last address has been reached.
std::string searchBarLine(int address, int found, int leftMs, int last)
{
    constexpr int kCells = 20;
    // Addresses count from 0, hence the plus one. The clamp keeps total at 1 or more, so the
    // division below cannot be by zero.
    const int total = std::clamp(last, 0, kLastSearchAddress) + 1;
    const int probed = std::clamp(address + 1, 0, total);
    const int filled = probed * kCells / total;
    char text[128];
    // The seconds are rounded up: 1 ms left shows as 1 s, and only 0 or less shows as 0. The
    // temporary strings live until the call ends, so their pointers are good for it.
    std::snprintf(text, sizeof text, "search address %02XH, found %02d [%s%s] about %d s left",
                  static_cast<unsigned>(address & 0xFF), found, std::string(size_t(filled), '#').c_str(),
                  std::string(size_t(kCells - filled), '.').c_str(), (std::max(leftMs, 0) + 999) / 1000);
    return text;
}

bool showSearchBar(bool stderrIsTerminal, bool json, bool csv) { return stderrIsTerminal && !json && !csv; }

namespace {

struct SearchArgs {
    std::string gateway;
    bool json = false;
    int last = kLastSearchAddress;
    bool quick = false;
    std::string csv;  // empty: no CSV; "-": the CSV replaces the table on standard output
};

int runSearchCommand(const CtlOptions& options, const SearchArgs& args)
{
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    auto table = std::make_unique<ModuleTable>();
    // These three are set by whichever search runs and read by the common reporting below.
    bool full = false;
    SearchEnd end = SearchEnd::Completed;
    int lostAt = -1;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    ProgressLines shown(terminal, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); });
    auto say = [&](const char* format, auto... values) {
        char text[160];
        // A longer text is cut at 159 characters rather than overrunning the buffer.
        std::snprintf(text, sizeof text, format, values...);
        shown.show(text, bus.link().clock.nowMs());
    };
    // The reads after the probes take a second or more per module: show them too.
    auto readProgress = [&](int slot, int count) {
        // Slots count from 0 and the operator's count from 1: slot 2 of 5 shows as module 3 of 5.
        say("reading module %d of %d (%02XH)          ", slot + 1, count,
            table->slots[static_cast<size_t>(slot)].address);
    };
    if (args.quick) {
        auto progress = [&](const QuickSearchProgress& p) {
            say("quick search pass %d address %02XH, found %02d", p.pass, p.address, p.found);
            // The flag reaches this function through the progress reports, so it is kept from each
            // one for the warning after the search.
            full = p.tableFull;
        };
        const QuickSearchOutcome outcome = runQuickSearch(bus.link(), *table, {args.last, progress, readProgress});
        end = outcome.end;
        lostAt = outcome.lostAddress;
    } else {
        SearchEngine engine(bus.link(), *table);
        engine.onReadProgress(readProgress);
        // Any --csv turns the bar off, even one that writes to a file; the plain progress line is
        // shown instead.
        const bool bar = showSearchBar(terminal, args.json, !args.csv.empty());
        const int64_t startedMs = bus.link().clock.nowMs();
        // The return value tells the search whether to go on. With last 1FH the report for 1EH
        // returns true and the one for 1FH returns false.
        end = runSearch(engine, bus.link().clock, [&](const SearchProgress& p) {
            if (bar) {
                // The time left to the last address asked for, at the pace so far.
                const int last = std::clamp(args.last, 0, kLastSearchAddress);
                // Both plus ones turn an address into a count: at address 09H ten addresses are
                // done, and a last of 1FH means 32 in all.
                const int left = searchTimeLeftMs(p.address + 1, bus.link().clock.nowMs() - startedMs, last + 1);
                say("%s ", searchBarLine(p.address, p.found, left, last).c_str());
            } else {
                say("search address %02XH, found %02d", p.address, p.found);
            }
            full = p.tableFull;
            return p.address < args.last;
        });
        lostAt = engine.lostAddress();
    }
    // The progress display is ended before any message or table is printed, so that they do not
    // run into it.
    shown.end();
    if (end == SearchEnd::LinkLost)
        std::fprintf(stderr, "rxqctl: %s at address %02XH; the %d modules found so far are listed\n",
                     linkLostLine(bus).c_str(), lostAt & 0xFF, table->moduleCount);
    if (full)
        std::fprintf(stderr, "rxqctl: more than %d modules answered; only the first %d are listed\n", kMaxModules,
                     kMaxModules);

    if (args.csv == "-") {
        // The CSV takes the table's place; it is written below, once the search has succeeded.
    } else if (args.json) {
        nlohmann::json modules = nlohmann::json::array();
        for (int slot = 0; slot < table->moduleCount; ++slot) {
            const ModuleRecord& module = table->slots[static_cast<size_t>(slot)];
            modules.push_back(moduleJson(slot, module));
            // The alarms go into the element just appended, so this has to stay behind the
            // push_back. Other modules have no such key.
            if (isStorageModule(module))
                modules.back()["alarms"] = storageAlarmJson(module);
        }
        nlohmann::json out{{"link", bus.description}, {"tableFull", full}, {"modules", modules}};
        // The key exists only after a lost link, so a reader of the JSON can test for its
        // presence.
        if (end == SearchEnd::LinkLost)
            out["linkLostAt"] = addressJson(lostAt);
        printJson(out);
    } else if (table->moduleCount > 0) {
        std::printf("%s\n", moduleHeader().c_str());
        for (int slot = 0; slot < table->moduleCount; ++slot)
            std::printf("%s\n", moduleLine(slot, table->slots[static_cast<size_t>(slot)]).c_str());
    }
    closeCtlBus(bus);
    // The lost link is tested before the empty table: a link that fails before the first module is
    // found must not be reported as a bus where nobody answered. Both returns also keep the CSV
    // from being written.
    if (end == SearchEnd::LinkLost)
        return kExitLinkLost;
    if (table->moduleCount == 0) {
        std::fprintf(stderr, "rxqctl: no module answered on the %s\n", busTried(options, bus).c_str());
        return kExitNoAnswer;
    }
    // Only a search that succeeded replaces an earlier file.
    if (!args.csv.empty() && !writeTextOutput(args.csv, searchCsv(*table, options.baud), error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitNoAnswer;
    }
    return kExitOk;
}

}  // namespace

void addSearchCommand(CLI::App& app, CtlOptions& options)
{
    // The callback needs args after this function has returned, so it holds a share of them.
    auto args = std::make_shared<SearchArgs>();
    CLI::App* search = app.add_subcommand("search", "find every module on the bus and read its parameters");
    addBusOptions(*search, options, args->gateway);
    search->add_flag("--json", args->json, "machine-readable output");
    search->add_option("--last", args->last, "stop after probing this address (hex), as the stop button does")
        ->check([](const std::string& value) {
            return parseModuleAddress(value) >= 0 ? std::string() : std::string("expected a hex address 00..FF");
        })
        ->transform([](const std::string& value) { return std::to_string(parseModuleAddress(value)); });
    search->add_flag("--quick", args->quick,
                     "quick search: probe each address once at a fast pace (the wire time of the probe and of "
                     "one reply byte plus 5 ms and the converter's delay), telling a late answer by its address "
                     "digits; the addresses a late or garbled answer may have hidden on the half-duplex bus are "
                     "probed again one at a time, waiting for a module up to 30 ms late behind a 16 ms USB "
                     "latency; then the modules found are read as the full search reads them, every exchange "
                     "ending at its complete reply (even with --prescribed-timing). A module that drops its one "
                     "answer is missed, where the full search's second transmission would find it");
    auto* csv = search->add_option("--csv", args->csv,
                                   "also write the table as CSV (a header row, one row per module) to this file; "
                                   "- or no file: instead of the table on standard output")
                    ->expected(0, 1);
    search->callback([&options, args, csv] {
        // A bare --csv is counted but leaves the text empty. It is turned into "-" here, so the
        // rest of the command knows one spelling for standard output, and an empty text can go on
        // meaning no CSV.
        if (csv->count() && args->csv.empty())
            args->csv = "-";
        // Checked after the bare form is resolved, so that --csv --json is caught like --csv -
        // --json. Two documents on one stream could not be told apart.
        if (args->csv == "-" && args->json) {
            std::fprintf(stderr, "rxqctl: --csv on standard output excludes --json; give --csv a file\n");
            throw CLI::RuntimeError(kExitUsage);
        }
        throw CLI::RuntimeError(runSearchCommand(options, *args));
    });
}

}  // namespace rxq::ctl
