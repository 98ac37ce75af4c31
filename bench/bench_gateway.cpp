// One gateway exchange against rxqsim's TCP side, timed on the wall clock: with a module that
// answers, against the fixed sleep before the receive (plus its first 10 ms step) and against the
// time a receive that always waits to its limit would take; with a silent address while
// searching, against the prescribed sleep, wait limit and two retry pauses. Prints; never fails.
//
//   bench_gateway [path/to/rxqsim [path/to/demo.json]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/gateway_link.h"
#include "platform/clock.h"
#include "bench_paths.h"
#include "support/real_gateway_link.h"
#include "support/sim_process.h"

namespace {

using namespace rxq;

struct Timing {
    double meanMs = 0;
    double minMs = 0;
    double maxMs = 0;
    int lastResult = 0;
};

Timing timeExchanges(LinkContext& link, const CommandFrame& frame, int replyLength, int rounds)
{
    std::vector<double> ms;
    Timing t;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        t.lastResult = networkExchange(link, frame.length, frame.data(), replyLength);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    t.minMs = *std::min_element(ms.begin(), ms.end());
    t.maxMs = *std::max_element(ms.begin(), ms.end());
    for (double v : ms)
        t.meanMs += v / static_cast<double>(ms.size());
    return t;
}

void report(const char* what, const Timing& t, int prescribedMs, const char* against)
{
    std::printf("%-34s mean %7.1f ms (min %7.1f, max %7.1f)  %s %4d ms  ratio %.3f  result %d\n", what, t.meanMs,
                t.minMs, t.maxMs, against, prescribedMs, t.meanMs / prescribedMs, t.lastResult);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, scenario] = benchPaths(argc, argv);

    support::SimProcess simulator({.args = {"-s", scenario, "--tcp", "127.0.0.1:0"}, .program = program});
    const uint16_t port = simulator.port("tcp");
    if (port == 0) {
        std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), simulator.error().c_str());
        return 0;
    }
    support::RealGatewayLink gateway("127.0.0.1", port);
    LinkContext& link = gateway.link;
    LinkSettings& settings = gateway.settings;
    LinkState& state = gateway.state;
    if (openGatewayLink(link) != 0) {
        std::fprintf(stderr, "cannot connect to rxqsim on port %u\n", port);
        return 0;
    }

    const int r = commandInfo(Command::Name).reply.of(0);
    const int sleepMs = gatewayReplyWaitMs(settings.baudIndex, r, false);
    const Timing answered = timeExchanges(link, shortFrame('$', 0x01, 'M'), r, 20);
    report("$01M, module answers", answered, sleepMs + kGatewayWaitStepMs, "vs sleep + one step");
    report("$01M, module answers", answered, sleepMs + kGatewayWaitSteps * kGatewayWaitStepMs, "vs wait to limit  ");

    state.searchActive = true;
    const int searchSleepMs = gatewayReplyWaitMs(settings.baudIndex, 12, true);
    const int silentMs = searchSleepMs + kGatewayWaitStepsSearching * kGatewayWaitStepMs + 2 * kGatewayRetryPauseSearchingMs;
    report("$02M probe, silent address", timeExchanges(link, shortFrame('$', 0x02, 'M'), 12, 5), silentMs,
           "vs prescribed     ");
    state.searchActive = false;
    closeGatewayLink(link);
    return 0;
}
