// Gateway discovery over real UDP sockets against rxqsim's gateway, then a module probe through
// the gateway found and a baud change it follows. No datagram reaches the host's own interfaces:
// - on loopback, with the interface list fixed to one /32 address, so every query is a datagram
//   to the simulator's address alone;
// - with a real directed broadcast, inside two network namespaces made here and joined by a veth
//   pair on a /24 of the test's own; the simulator runs in one, the discovery in the other (this
//   thread enters it), where the ARP probe is tried too. Needs root and the `ip` tool, and skips,
//   saying why, where it cannot.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "connection/gateway_discovery.h"
#include "support/real_gateway_link.h"
#include "link/commands.h"
#include "link/gateway_link.h"
#include "link/ipv4_text.h"
#include "platform/clock.h"
#include "platform/posix_tcp.h"
#include "platform/posix_udp.h"
#include "platform/serial_device.h"
#include "support/sim_process.h"

extern char** environ;

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Starts argv[0] (searched in PATH) with its output into `log` (or discarded); the pid, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool run(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    const pid_t pid = spawn(args, log);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a command prints, whatever its exit status.
std::string output(const std::vector<std::string>& args) {
    const fs::path log = fs::temp_directory_path() / ("rxq-discovery-out-" + std::to_string(::getpid()));
    run(args, log.string());
    std::string text = readFile(log);
    fs::remove(log);
    return text;
}

// The two namespaces and their link; removed on every path out of the test.
class NamespacePair {
public:
    explicit NamespacePair(int tag)
        : gatewaySide_("rxqgw" + std::to_string(tag)), hostSide_("rxqpc" + std::to_string(tag)) {}
    ~NamespacePair() {
        for (const auto& name : created_) run({"ip", "netns", "del", name});
    }
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    // Both namespaces with loopback up and the veth pair addressed on net/24; false on any failure.
    bool create(const std::string& net) {
        for (const auto& name : {gatewaySide_, hostSide_}) {
            if (!run({"ip", "netns", "add", name})) return false;
            created_.push_back(name);
            if (!run({"ip", "-n", name, "link", "set", "lo", "up"})) return false;
        }
        const std::string gatewayLink = "veth" + gatewaySide_, hostLink = "veth" + hostSide_;
        return run({"ip", "-n", gatewaySide_, "link", "add", gatewayLink, "type", "veth", "peer", "name", hostLink,
                    "netns", hostSide_}) &&
               run({"ip", "-n", gatewaySide_, "addr", "add", net + ".1/24", "broadcast", "+", "dev", gatewayLink}) &&
               run({"ip", "-n", hostSide_, "addr", "add", net + ".2/24", "broadcast", "+", "dev", hostLink}) &&
               run({"ip", "-n", gatewaySide_, "link", "set", gatewayLink, "up"}) &&
               run({"ip", "-n", hostSide_, "link", "set", hostLink, "up"});
    }
    const std::string& gatewaySide() const { return gatewaySide_; }
    const std::string& hostSide() const { return hostSide_; }

private:
    std::string gatewaySide_, hostSide_;
    std::vector<std::string> created_;
};

// The calling thread inside a named network namespace for the scope's lifetime.
class InsideNamespace {
public:
    explicit InsideNamespace(const std::string& name) {
        home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int target = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        entered_ = home_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) ::close(target);
    }
    ~InsideNamespace() {
        if (entered_) (void)::setns(home_, CLONE_NEWNET);
        if (home_ >= 0) ::close(home_);
    }
    InsideNamespace(const InsideNamespace&) = delete;
    InsideNamespace& operator=(const InsideNamespace&) = delete;
    bool entered() const { return entered_; }

private:
    int home_ = -1;
    bool entered_ = false;
};

constexpr MacAddress kSimMac{0x00, 0x20, 0x4A, 0x53, 0x00, 0x01};

// A gateway that reports `address`, the TCP port and 9600 baud, in front of module 01 at 9600 baud
// and module 02 at 38400: which of them answers shows the rate the gateway forwards at.
std::string scenarioText(const std::string& address, uint16_t tcpPort) {
    return R"({"description": "Two modules at two rates behind a gateway for the discovery tests.", "seed": 1,
  "baud": 9600, "gateway": {"mac": "00:20:4A:53:00:01", "address": ")" +
           address + R"(", "tcpPort": )" + std::to_string(tcpPort) + R"(, "baud": 9600},
  "modules": [{"address": "0x01", "model": 5586, "type": "0x80", "workMode": "search",
               "channels": [{"units": [{"family": "0x28", "temperature": 25.0}]}]},
              {"address": "0x02", "model": 5584, "type": "0x82", "baud": 38400,
               "channels": [{"units": [{"family": "0x28", "temperature": 26.0}]}]}]})";
}

// The simulator binary, or why it cannot be used.
std::optional<fs::path> simulator(std::string& why) {
    const fs::path sim = support::SimProcess::defaultProgram();
    if (!std::getenv("RXQ_BINARY_DIR") || !fs::exists(sim)) {
        why = "no rxqsim at " + sim.string() + "; build it first";
        return std::nullopt;
    }
    if (output({sim.string(), "--help"}).find("--udp") == std::string::npos) {
        why = "rxqsim has no UDP responder (--udp) yet";
        return std::nullopt;
    }
    return sim;
}

// A scratch folder for the scenario, removed afterwards.
struct WorkFolder {
    fs::path path = fs::temp_directory_path() / ("rxq-discovery-" + std::to_string(::getpid()));
    WorkFolder() { fs::create_directories(path); }
    ~WorkFolder() { fs::remove_all(path); }
};

// Starts the simulator (under the command `prefix`, if any) with `args` and the scenario, and
// waits until it is ready.
std::unique_ptr<support::SimProcess> startGateway(std::vector<std::string> prefix, std::vector<std::string> args,
                                                  const WorkFolder& work, const std::string& address,
                                                  uint16_t tcpPort, const fs::path& program) {
    std::ofstream(work.path / "scenario.json") << scenarioText(address, tcpPort);
    args.push_back("--scenario");
    args.push_back((work.path / "scenario.json").string());
    return std::make_unique<support::SimProcess>(
        support::SimProcess::Launch{.args = std::move(args), .program = program, .prefix = std::move(prefix)});
}

// The discovery steps in their order; the first failing code, or 0.
int discover(DiscoverySocket& udp, GatewayTable& table) {
    int result = openDiscoverySocket(udp);
    if (result == 0) result = queryLocalInterfaces(udp, table);
    if (result == 0) result = identifyGateways(udp, table);
    if (result == 0) result = readGatewayConfigs(udp, table);
    closeDiscoverySocket(udp);
    return result;
}

// The first probe of a module search for `module`, through the gateway of `row`: the reply's
// first bytes.
std::string probeModule(const GatewayRecord& row, uint8_t module) {
    support::RealGatewayLink gateway(dottedText(toIpv4(row.ipAddress)), row.tcpPort);
    if (openGatewayLink(gateway.link) != 0)
        return "no connection to " + gateway.state.hostEntry + ":" + std::to_string(row.tcpPort);
    const int received = gateway.probe(module);
    closeGatewayLink(gateway.link);
    const auto& rx = gateway.state.rxBuffer;
    return received > 0 ? std::string(rx.begin(), rx.begin() + std::min(received, 3)) : "no reply";
}

// What every run checks once the gateway is up: what the discovery found, a module probe through
// the gateway, and a baud change that the next discovery reports and the gateway forwards at.
void checkGateway(platform::UdpNet& net, platform::Clock& clock, uint32_t gatewayAddress, uint16_t tcpPort,
                  support::SimProcess& sim) {
    GatewayTable table;
    DiscoverySocket udp{net, clock, nullptr};
    ASSERT_EQ(discover(udp, table), 0) << "rxqsim said:\n" << sim.output();
    ASSERT_EQ(table.localCount, 1);
    ASSERT_EQ(table.gatewayCount, 1);
    const GatewayRecord& found = table.rows[0];
    EXPECT_EQ(table.replies[0].identifySource, gatewayAddress);
    EXPECT_EQ(found.configSource, gatewayAddress);
    EXPECT_EQ(found.ipAddress, gatewayAddress) << dottedText(toIpv4(found.ipAddress));
    EXPECT_EQ(found.macAddress, kSimMac);
    EXPECT_EQ(found.tcpPort, tcpPort);
    EXPECT_EQ(gatewayBaudIndex(found.baudCode), 2);

    EXPECT_EQ(probeModule(found, 0x01), "!01") << "rxqsim said:\n" << sim.output();

    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(changeGatewayBaud(udp, table, 4, 0), 0);
    closeDiscoverySocket(udp);
    ASSERT_EQ(discover(udp, table), 0);
    ASSERT_EQ(table.gatewayCount, 1);
    const GatewayRecord& changed = table.rows[0];
    EXPECT_EQ(gatewayBaudIndex(changed.baudCode), 4);
    EXPECT_EQ(changed.tcpPort, tcpPort);

    // Through the row found again, at 38400: module 02 answers now, module 01 no longer hears it.
    EXPECT_EQ(probeModule(changed, 0x02), "!02") << "rxqsim said:\n" << sim.output();
    EXPECT_EQ(probeModule(changed, 0x01), "no reply");
}

// A TCP port free on address just now.
uint16_t freeTcpPort(uint32_t address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    socklen_t length = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

TEST(DiscoveryOnLoopback, FindsTheSimulatedGatewayAndSearchesThroughIt) {
    std::string why;
    const auto sim = simulator(why);
    if (!sim) GTEST_SKIP() << why;
    // An address of the loopback network of this test's own, so parallel runs do not meet.
    const int tag = static_cast<int>(::getpid());
    const Ipv4 address{127, 77, static_cast<uint8_t>(tag % 250 + 1), static_cast<uint8_t>(tag / 250 % 250 + 2)};
    const std::string dotted = dottedText(address);
    const uint16_t tcpPort = freeTcpPort(fromIpv4(address));
    ASSERT_NE(tcpPort, 0);

    platform::RealClock clock;
    WorkFolder work;
    const auto gateway = startGateway({}, {"--udp", dotted, "--tcp", dotted + ":" + std::to_string(tcpPort)}, work,
                                      dotted, tcpPort, *sim);
    ASSERT_TRUE(gateway->ready()) << "rxqsim did not start:\n" << gateway->error();

    platform::PosixUdpNet posix;
    platform::FixedInterfacesUdpNet net(posix, {{fromIpv4(address), 0xFFFFFFFF, "lo"}});
    checkGateway(net, clock, fromIpv4(address), tcpPort, *gateway);
}

TEST(DiscoveryInNamespaces, FindsTheSimulatedGatewayByBroadcastAndSearchesThroughIt) {
    std::string why;
    const auto sim = simulator(why);
    if (!sim) GTEST_SKIP() << why;
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    const int tag = static_cast<int>(::getpid());
    NamespacePair namespaces(tag);
    // A /24 that lives only inside the two namespaces.
    const auto third = static_cast<uint8_t>(tag % 250 + 1);
    const std::string net = "10.213." + std::to_string(third);
    if (!namespaces.create(net)) GTEST_SKIP() << "network namespaces cannot be created here (ip netns)";
    constexpr uint16_t kTcpPort = 10001;

    platform::RealClock clock;
    WorkFolder work;
    // The responder listens on its address and that subnet's broadcast address.
    const auto gateway = startGateway({"ip", "netns", "exec", namespaces.gatewaySide()},
                                      {"--udp", net + ".1", "--tcp", net + ".1:" + std::to_string(kTcpPort)}, work,
                                      net + ".1", kTcpPort, *sim);
    ASSERT_TRUE(gateway->ready()) << "rxqsim did not start:\n" << gateway->error();

    InsideNamespace inside(namespaces.hostSide());
    ASSERT_TRUE(inside.entered()) << "cannot enter " << namespaces.hostSide();
    platform::PosixUdpNet posix;
    checkGateway(posix, clock, fromIpv4(Ipv4{10, 213, third, 1}), kTcpPort, *gateway);

    // The ARP probe of a new address: the gateway answers for its own, nobody for another.
    EXPECT_EQ(probeAddressInUse(posix, clock, fromIpv4(Ipv4{10, 213, third, 1})), 1);
    EXPECT_EQ(probeAddressInUse(posix, clock, fromIpv4(Ipv4{10, 213, third, 77})), 0);
}

}  // namespace
}  // namespace rxq
