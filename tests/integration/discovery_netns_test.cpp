// Gateway discovery over real UDP sockets against rxqsim's gateway, inside two network
// namespaces made here and joined by a veth pair on a /24 of the test's own, so that no datagram
// reaches the host's own interfaces. The simulator runs in one namespace, the discovery in the
// other (this thread enters it); then a TCP connection is made to the gateway found.
// Needs root and the `ip` tool; skips, saying why, where it cannot set this up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "connection/gateway_discovery.h"
#include "link/ipv4_text.h"
#include "platform/clock.h"
#include "platform/posix_tcp.h"
#include "platform/posix_udp.h"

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
               run({"ip", "-n", gatewaySide_, "addr", "add", net + ".1/24", "dev", gatewayLink}) &&
               run({"ip", "-n", hostSide_, "addr", "add", net + ".2/24", "dev", hostLink}) &&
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

// The simulator, stopped by its pid.
class SimProcess {
public:
    SimProcess(std::vector<std::string> args, std::string log) : log_(std::move(log)) { pid_ = spawn(args, log_); }
    ~SimProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    bool started() const { return pid_ > 0; }
    std::string output() const { return readFile(log_); }

private:
    pid_t pid_ = -1;
    std::string log_;
};

// The first option of the simulator's help that matches pattern, e.g. "--udp" or "--udp-bind".
std::optional<std::string> helpOption(const std::string& help, const std::string& pattern) {
    std::smatch m;
    if (std::regex_search(help, m, std::regex(pattern))) return m.str(0);
    return std::nullopt;
}

TEST(DiscoveryInNamespaces, FindsTheSimulatedGatewayAndConnectsToIt) {
    const char* binaryDir = std::getenv("RXQ_BINARY_DIR");
    const fs::path sim = fs::path(binaryDir ? binaryDir : "") / "sim" / "app" / "rxqsim";
    if (!binaryDir || !fs::exists(sim)) GTEST_SKIP() << "no rxqsim at " << sim << "; build it first";
    const std::string help = output({sim.string(), "--help"});
    const auto udpOption = helpOption(help, R"(--udp[-a-z]*)");
    if (!udpOption) GTEST_SKIP() << "rxqsim has no UDP responder option in its --help yet";
    const auto tcpOption = helpOption(help, R"(--tcp[-a-z]*)");

    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    const int tag = static_cast<int>(::getpid());
    NamespacePair namespaces(tag);
    // A /24 that lives only inside the two namespaces.
    const std::string net = "10.213." + std::to_string(tag % 250 + 1);
    if (!namespaces.create(net)) GTEST_SKIP() << "network namespaces cannot be created here (ip netns)";
    const uint32_t gatewayAddress = fromIpv4(Ipv4{10, 213, static_cast<uint8_t>(tag % 250 + 1), 1});
    constexpr uint16_t kTcpPort = 10001;

    std::vector<std::string> args{"ip", "netns", "exec", namespaces.gatewaySide(), sim.string(), *udpOption,
                                  net + ".1"};
    if (tcpOption) {
        args.push_back(*tcpOption);
        args.push_back(net + ".1:" + std::to_string(kTcpPort));
    }
    const char* sourceDir = std::getenv("RXQ_SOURCE_DIR");
    const fs::path demo = fs::path(sourceDir ? sourceDir : "") / "sim" / "scenarios" / "demo.json";
    if (help.find("--scenario") != std::string::npos && fs::exists(demo)) {
        args.push_back("--scenario");
        args.push_back(demo.string());
    }
    SimProcess gateway(args, (fs::temp_directory_path() / ("rxq-discovery-sim-" + std::to_string(tag))).string());
    ASSERT_TRUE(gateway.started());

    InsideNamespace inside(namespaces.hostSide());
    ASSERT_TRUE(inside.entered()) << "cannot enter " << namespaces.hostSide();
    platform::PosixUdpNet udpNet;
    platform::RealClock clock;
    GatewayTable table;
    DiscoverySocket udp{udpNet, clock, nullptr};
    ASSERT_EQ(openDiscoverySocket(udp), 0);
    ASSERT_EQ(queryLocalInterfaces(udp, table), 0);
    ASSERT_EQ(table.localCount, 1) << "only the veth end besides loopback";
    EXPECT_EQ(directedBroadcast(table.localInterfaces[0]), gatewayAddress | 0xFF);
    // The simulator needs a moment to start listening: ask again for a while.
    int identified = kNoGatewayAnswered;
    for (int attempt = 0; attempt < 10 && identified != 0; ++attempt) {
        if (!udp.socket) {
            ASSERT_EQ(openDiscoverySocket(udp), 0);
        }
        identified = identifyGateways(udp, table);
    }
    ASSERT_EQ(identified, 0) << "no gateway answered; rxqsim said:\n" << gateway.output();
    ASSERT_EQ(readGatewayConfigs(udp, table), 0);
    closeDiscoverySocket(udp);

    ASSERT_EQ(table.gatewayCount, 1);
    const GatewayRecord& found = table.rows[0];
    EXPECT_EQ(table.replies[0].identifySource, gatewayAddress);
    EXPECT_EQ(found.configSource, gatewayAddress);
    EXPECT_EQ(found.ipAddress, gatewayAddress) << dottedText(toIpv4(found.ipAddress));
    EXPECT_EQ(found.macAddress, table.replies[0].mac);
    EXPECT_LT(found.baudCode, kGatewayBaudCodeLimit);

    if (!tcpOption) GTEST_SKIP() << "rxqsim has no TCP gateway option; discovery checked, connection not";
    platform::PosixTcpNet tcp;
    auto stream = tcp.createStream();
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->connect(toIpv4(found.ipAddress), found.tcpPort))
        << "to " << dottedText(toIpv4(found.ipAddress)) << ":" << found.tcpPort;
}

}  // namespace
}  // namespace rxq
