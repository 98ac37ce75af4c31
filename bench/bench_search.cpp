// A full 256-address search of the demo bus against rxqsim, over a real pty and over its TCP
// gateway, timed on the wall clock and compared with the same search on the virtual clock, whose
// total is exactly what the wait formulas prescribe. Prints; never fails.
//
//   bench_search [path/to/rxqsim [path/to/demo.json]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

using namespace rxq;

// rxqsim serving a scenario on a pty and a TCP port; stopped by its pid.
struct Simulator {
    pid_t pid = -1;
    std::string pty;
    uint16_t port = 0;

    Simulator(const std::string& program, const std::string& scenario, const std::string& ptyLink)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args{program, "-s", scenario, "--pty", ptyLink, "--tcp", "127.0.0.1:0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[1024];
        pollfd p{out[0], POLLIN, 0};
        while (text.find("ready") == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        pty = ptyLink;
        auto tcp = text.find("tcp ");
        if (tcp != std::string::npos)
            port = static_cast<uint16_t>(std::atoi(text.c_str() + text.find(':', tcp) + 1));
    }
    ~Simulator()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool running() const { return pid > 0 && port != 0; }
};

struct Outcome {
    int64_t ms = 0;
    int found = 0;
};

Outcome search(LinkContext& link)
{
    auto table = std::make_unique<ModuleTable>();
    StorageAlarmParams alarms;
    SearchEngine engine(link, *table, alarms);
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
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    platform::PosixTcpNet net;
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports, &net};
    settings.converterKind = ConverterKind::NetTo485;
    state.hostEntry = "127.0.0.1";
    state.portEntry = port;
    if (openGatewayLink(link) != 0)
        return {};
    Outcome outcome = search(link);
    closeGatewayLink(link);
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
    namespace fs = std::filesystem;
    const fs::path self = fs::absolute(argv[0]).parent_path();
    const std::string program = argc > 1 ? argv[1] : (self.parent_path() / "sim" / "app" / "rxqsim").string();
    const char* source = std::getenv("RXQ_SOURCE_DIR");
    const fs::path sourceDir = source ? fs::path(source) : fs::path(__FILE__).parent_path().parent_path();
    const std::string scenario = argc > 2 ? argv[2] : (sourceDir / "sim" / "scenarios" / "demo.json").string();

    const Outcome serialReference = virtualSerialSearch(scenario);
    const Outcome gatewayReference = virtualGatewaySearch(scenario);

    const std::string ptyLink = (fs::temp_directory_path() / ("rxq-bench-" + std::to_string(::getpid()))).string();
    Simulator simulator(program, scenario, ptyLink);
    if (!simulator.running()) {
        std::fprintf(stderr, "rxqsim did not start (%s); only the prescribed times:\n", program.c_str());
        report("pty, 9600 baud, rs232", {}, serialReference);
        report("tcp gateway, 9600 baud", {}, gatewayReference);
        return 0;
    }
    report("pty, 9600 baud, rs232", realSerialSearch(simulator.pty), serialReference);
    report("tcp gateway, 9600 baud", realGatewaySearch(simulator.port), gatewayReference);
    return 0;
}
