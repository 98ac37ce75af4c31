// A full 256-address search of the demo bus against rxqsim, over a real pty and over its TCP
// gateway, timed on the wall clock and compared with the same search on the virtual clock, whose
// total is exactly what the wait formulas prescribe. Prints; never fails.
//
//   bench_search [path/to/rxqsim [path/to/demo.json]]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_links.h"
#include "bench_paths.h"
#include "modules/search.h"
#include "support/sim_process.h"

namespace {

using namespace rxq;

struct Outcome {
    int64_t ms = 0;
    int found = 0;
};

Outcome search(LinkContext& link)
{
    auto table = std::make_unique<ModuleTable>();
    SearchEngine engine(link, *table);
    const int64_t start = link.clock.nowMs();
    runSearch(engine, link.clock, {});
    return {link.clock.nowMs() - start, table->moduleCount};
}

void report(const char* what, const Outcome& measured, const Outcome& prescribed)
{
    std::printf("%-28s %8lld ms measured  %8lld ms prescribed  ratio %.3f  modules %d (%d)\n", what,
                static_cast<long long>(measured.ms), static_cast<long long>(prescribed.ms),
                prescribed.ms > 0 ? static_cast<double>(measured.ms) / static_cast<double>(prescribed.ms) : 0.0,
                measured.found, prescribed.found);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, scenario] = benchPaths(argc, argv);

    const bench::SearchOn<Outcome> full = search;
    const Outcome serialReference = bench::virtualSerial(scenario, full);
    const Outcome gatewayReference = bench::virtualGateway(scenario, full);

    const std::string ptyLink = (std::filesystem::temp_directory_path() / ("rxq-bench-" + std::to_string(::getpid()))).string();
    support::SimProcess simulator(
        {.args = {"-s", scenario, "--pty", ptyLink, "--tcp", "127.0.0.1:0"}, .program = program});
    if (!simulator.ready() || simulator.port("tcp") == 0) {
        std::fprintf(stderr, "rxqsim did not start (%s): %s\nonly the prescribed times:\n", program.c_str(),
                     simulator.error().c_str());
        report("pty, 9600 baud, rs232", {}, serialReference);
        report("tcp gateway, 9600 baud", {}, gatewayReference);
        return 0;
    }
    report("pty, 9600 baud, rs232", bench::realSerial(ptyLink, full), serialReference);
    report("tcp gateway, 9600 baud", bench::realGateway(simulator.port("tcp"), full), gatewayReference);
    return 0;
}
