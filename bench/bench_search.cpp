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

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/posix_serial.h"
#include "platform/posix_tcp.h"
#include "support/sim_far_end.h"
#include "bench_paths.h"
#include "support/real_gateway_link.h"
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

platform::EnvLookup com1(const std::string& device)
{
    return [device](std::string_view name) -> std::optional<std::string> {
        if (name == platform::comPortOverrideName(1))
            return device;
        return std::nullopt;
    };
}

Outcome virtualSerialSearch(const std::string& scenario)
{
    support::SimulatedBus bus(sim::loadScenarioFile(scenario));
    platform::VirtualClock clock;
    platform::FakeSerialLine line(clock, &bus.farEnd, false);
    platform::FakeSerialPorts ports;
    ports.add("/fake/com1", line);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, nullptr, {}, com1("/fake/com1")};
    settings.comPort = 1;
    if (openSerialLink(link) != 1)
        return {};
    return search(link);
}

Outcome virtualGatewaySearch(const std::string& scenario)
{
    support::SimulatedBus bus(sim::loadScenarioFile(scenario));
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net(clock);
    platform::BusGatewayFarEnd gateway(bus.farEnd, kBaudRates[kDefaultBaudIndex]);
    net.listen({127, 0, 0, 1}, 10001, &gateway);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    settings.converterKind = ConverterKind::NetTo485;
    state.hostEntry = "127.0.0.1";
    state.portEntry = 10001;
    if (openGatewayLink(link) != 0)
        return {};
    return search(link);
}

Outcome realSerialSearch(const std::string& device)
{
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, nullptr, {}, com1(device)};
    settings.comPort = 1;
    if (openSerialLink(link) != 1) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(), state.lastOpenError.c_str());
        return {};
    }
    echoTest(link);
    Outcome outcome = search(link);
    closeSerialLink(link);
    return outcome;
}

Outcome realGatewaySearch(uint16_t port)
{
    support::RealGatewayLink gateway("127.0.0.1", port);
    if (openGatewayLink(gateway.link) != 0)
        return {};
    Outcome outcome = search(gateway.link);
    closeGatewayLink(gateway.link);
    return outcome;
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

    const Outcome serialReference = virtualSerialSearch(scenario);
    const Outcome gatewayReference = virtualGatewaySearch(scenario);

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
    report("pty, 9600 baud, rs232", realSerialSearch(ptyLink), serialReference);
    report("tcp gateway, 9600 baud", realGatewaySearch(simulator.port("tcp")), gatewayReference);
    return 0;
}
