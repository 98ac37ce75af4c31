// The quick search of the demo bus against rxqsim, over a real pty and through its TCP gateway, on
// the wall clock, against the full search's prescribed time (the same bus on the virtual clock):
// the whole search and the probing alone, their ratios (goal: 0.08 or less, over the pty also behind
// rxqsim's 16 ms USB latency timer), and whether both found the same modules. One module of the bus
// answers kSlowMs late, with a prompt module at the next address; both searches must find both.
// Prints; never fails.
//
//   bench_quick_search [path/to/rxqsim [path/to/demo.json]]
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_links.h"
#include "bench_paths.h"
#include "modules/quick_search.h"
#include "modules/search.h"
#include "support/sim_process.h"

namespace {

using namespace rxq;

constexpr uint8_t kSlowModule = 0x23;
constexpr int kSlowMs = 30;

// The demo bus with its module at 23 answering kSlowMs late and a prompt one at 24.
std::string slowScenario(const std::string& demo)
{
    nlohmann::json j;
    std::ifstream(demo) >> j;
    for (auto& m : j["modules"])
        if (m["address"] == "0x23")
            m["faults"] = {{"delayMs", kSlowMs}};
    j["modules"].push_back({{"address", "0x24"}, {"model", 5584}, {"type", "0x82"}});
    const auto path = std::filesystem::temp_directory_path() / ("rxq-bench-quick-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << j.dump();
    return path.string();
}

struct Outcome {
    int64_t ms = 0;       // the whole search, parameter reads included
    int64_t probeMs = 0;  // until the last probe
    std::vector<uint8_t> addresses;
};

std::vector<uint8_t> addressesOf(const ModuleTable& table)
{
    std::vector<uint8_t> found;
    for (int i = 0; i < table.moduleCount; ++i)
        found.push_back(table.slots[static_cast<size_t>(i)].address);
    return found;
}

Outcome fullSearch(LinkContext& link)
{
    auto table = std::make_unique<ModuleTable>();
    SearchEngine engine(link, *table);
    Outcome outcome;
    const int64_t start = link.clock.nowMs();
    runSearch(engine, link.clock, [&](const SearchProgress& p) {
        if (p.done)
            outcome.probeMs = link.clock.nowMs() - start;
        return true;
    });
    outcome.ms = link.clock.nowMs() - start;
    outcome.addresses = addressesOf(*table);
    return outcome;
}

Outcome quickSearch(LinkContext& link)
{
    auto table = std::make_unique<ModuleTable>();
    Outcome outcome;
    // As rxqctl, the quick search's only caller, runs it: idle pauses skipped.
    link.state.skipIdlePauses = true;
    const int64_t start = link.clock.nowMs();
    QuickSearchOptions options;
    options.onProgress = [&](const QuickSearchProgress&) { outcome.probeMs = link.clock.nowMs() - start; };
    runQuickSearch(link, *table, options);
    outcome.ms = link.clock.nowMs() - start;
    outcome.addresses = addressesOf(*table);
    return outcome;
}

double ratio(int64_t a, int64_t b)
{
    return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
}

void report(const char* what, const Outcome& quick, const Outcome& full)
{
    auto has = [](const Outcome& o) {
        return std::find(o.addresses.begin(), o.addresses.end(), kSlowModule) != o.addresses.end();
    };
    std::printf("%-24s quick %6lld ms, full prescribed %6lld ms: ratio %.3f | probing %6lld / %6lld ms: ratio %.3f"
                " | modules %zu / %zu, %s, slow module found by %s\n",
                what, static_cast<long long>(quick.ms), static_cast<long long>(full.ms), ratio(quick.ms, full.ms),
                static_cast<long long>(quick.probeMs), static_cast<long long>(full.probeMs),
                ratio(quick.probeMs, full.probeMs), quick.addresses.size(), full.addresses.size(),
                quick.addresses == full.addresses ? "identical" : "DIFFERENT",
                has(quick) && has(full) ? "both" : has(full) ? "the full search only" : has(quick) ? "the quick only" : "neither");
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, demo] = benchPaths(argc, argv);
    const std::string scenario = slowScenario(demo);
    const bench::SearchOn<Outcome> full = fullSearch;
    const bench::SearchOn<Outcome> quick = quickSearch;

    const Outcome serialFull = bench::virtualSerial(scenario, full);
    const Outcome gatewayFull = bench::virtualGateway(scenario, full);
    report("virtual pty, 9600 baud", bench::virtualSerial(scenario, quick), serialFull);
    report("virtual gateway, 9600", bench::virtualGateway(scenario, quick), gatewayFull);

    const std::string ptyLink =
        (std::filesystem::temp_directory_path() / ("rxq-bench-quick-" + std::to_string(::getpid()))).string();
    support::SimProcess simulator(
        {.args = {"-s", scenario, "--pty", ptyLink, "--tcp", "127.0.0.1:0"}, .program = program});
    if (!simulator.ready() || simulator.port("tcp") == 0) {
        std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), simulator.error().c_str());
        return 0;
    }
    report("pty, 9600 baud, rs232", bench::realSerial(ptyLink, quick), serialFull);
    report("tcp gateway, 9600 baud", bench::realGateway(simulator.port("tcp"), quick), gatewayFull);
    support::SimProcess usb({.args = {"-s", scenario, "--pty", ptyLink + "-usb", "--usb-latency", "16"}, .program = program});
    if (usb.ready())
        report("pty, USB latency 16 ms", bench::realSerial(ptyLink + "-usb", quick), serialFull);
    std::filesystem::remove(scenario);
    return 0;
}
