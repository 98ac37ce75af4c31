// The search against a running rxqsim: the engine over its TCP gateway, and rxqctl over its pty
// and its gateway. Skipped when rxqsim or rxqctl has not been built.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/real_gateway_link.h"
#include "link/gateway_link.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/posix_tcp.h"
#include "platform/serial_device.h"
#include "support/sim_process.h"
#include "child_process.h"
#include "json_schema_check.h"

// Searches rxqsim's demo bus in two ways: with the search engine inside the test process over TCP,
// and with rxqctl as a child process over the pty and the gateway. The fixture starts one
// simulator that serves both links. The last test takes the simulator away during a search and
// checks how rxqctl ends, so it resets the fixture's pointer and launches a second simulator for
// its second link.
extern char** environ;

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Without RXQ_SOURCE_DIR the path is relative to the working directory, which then has to be the
// source root.
fs::path scenario(const char* name)
{
    const char* dir = std::getenv("RXQ_SOURCE_DIR");
    return fs::path(dir ? dir : ".") / "sim" / "scenarios" / name;
}

class SearchAgainstRxqsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only rxqsim is needed by every test here; those that run rxqctl check for it themselves.
        if (!fs::exists(built("sim/app/rxqsim")))
            GTEST_SKIP() << "rxqsim is not built";
        ptyLink = fs::temp_directory_path() / ("rxq-search-" + std::to_string(::getpid()));
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", scenario("demo.json"), "--pty", ptyLink, "--tcp", "127.0.0.1:0"}});
        ASSERT_TRUE(sim->ready()) << sim->error();
        // The simulator was started with port 0, so the real port is asked for once it is ready.
        port = sim->port("tcp");
    }

    std::unique_ptr<support::SimProcess> sim;
    std::string ptyLink;
    uint16_t port = 0;
};

TEST_F(SearchAgainstRxqsim, EngineThroughTheTcpGateway)
{
    support::RealGatewayLink gateway("127.0.0.1", port);
    LinkContext& link = gateway.link;
    ASSERT_EQ(openGatewayLink(link), 0);

    auto table = std::make_unique<ModuleTable>();
    // The engine fills this table, which is read after the search. The progress callback below
    // returns false once the address reaches 24H, and that ends the search as Stopped, not as
    // complete.
    SearchEngine engine(link, *table);
    // Up to 0x24 is enough to cross three modules; a silent address costs about 360 ms here.
    EXPECT_EQ(runSearch(engine, gateway.clock, [](const SearchProgress& p) { return p.address < 0x24; }), SearchEnd::Stopped);
    closeGatewayLink(link);

    // 01H, 12H and 23H lie below the stop; the scenario's modules at 34H and 45H lie past it.
    ASSERT_EQ(table->moduleCount, 3);
    EXPECT_EQ(table->slots[0].address, 0x01);
    EXPECT_EQ(table->slots[1].address, 0x12);
    EXPECT_EQ(table->slots[2].address, 0x23);
    EXPECT_EQ(table->slots[0].sensorTotal, 10);
    EXPECT_STREQ(table->slots[0].firmwareVersion.data(), "V2.10");
    EXPECT_TRUE(table->slots[0].numbersLoaded);
}

TEST_F(SearchAgainstRxqsim, RxqctlListsTheModulesOverPtyAndGateway)
{
    if (!fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqctl is not built";
    // Each link is a flag and its value, added to otherwise equal arguments, so both must give the
    // same list.
    const std::vector<std::vector<std::string>> links{{"--device", ptyLink}, {"--gateway", "127.0.0.1:" + std::to_string(port)}};
    for (const auto& linkArgs : links) {
        std::vector<std::string> args{built("src/ctl/rxqctl"), "search", "--last", "12", "--json"};
        args.insert(args.end(), linkArgs.begin(), linkArgs.end());
        Child ctl(args);
        ASSERT_EQ(ctl.exitStatus(std::chrono::seconds(120)), 0) << linkArgs[0] << "\n" << ctl.output();
        EXPECT_TRUE(matchesSchema(ctl.output(), "search"));
        auto out = nlohmann::json::parse(ctl.output());
        std::vector<std::string> found;
        for (const auto& m : out["modules"])
            found.push_back(m["addressText"].get<std::string>() + " " + m["name"].get<std::string>());
        // --last 12 is hexadecimal: 12H is still searched, and the module at 23H is not.
        EXPECT_EQ(found, (std::vector<std::string>{"01H RXQ5586", "12H RXQ5584"})) << linkArgs[0];
    }

    // info takes the address directly without a search, so the module at 45H lands in slot 0.
    Child info({built("src/ctl/rxqctl"), "info", "45", "--gateway", "127.0.0.1:" + std::to_string(port)});
    ASSERT_EQ(info.exitStatus(std::chrono::seconds(60)), 0) << info.output();
    EXPECT_EQ(info.output().substr(0, 24), "slot  addr  name      mo");
    EXPECT_NE(info.output().find("\n   0   45H  RXQ5786    5786  "), std::string::npos) << info.output();
}

// Reads the file from its start on each call, so it can follow a file rxqctl is still writing. A
// file that does not exist yet gives an empty string.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// rxqsim killed by its pid while rxqctl searches through it: the search ends within seconds,
// says the link was lost, lists the modules it had found and exits with the lost-link code.
TEST_F(SearchAgainstRxqsim, KillingTheSimulatorMidSearchIsALostLink)
{
    if (!fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqctl is not built";
    const fs::path errors = fs::temp_directory_path() / ("rxq-lost-" + std::to_string(::getpid()));
    // The gateway has to come first: its port belongs to the fixture's simulator, and a relaunch
    // may get another one. The pty path stays the same, so the second entry still fits the new
    // simulator.
    const std::vector<std::pair<std::vector<std::string>, std::string>> links{
        {{"--gateway", "127.0.0.1:" + std::to_string(port)}, "rxqctl: link lost: the gateway 127.0.0.1:"},
        {{"--device", ptyLink}, "rxqctl: link lost: device " + ptyLink + " has gone at address "},
    };
    for (const auto& [linkArgs, said] : links) {
        SCOPED_TRACE(linkArgs[0]);
        // The first round uses the simulator from SetUp and ends by resetting the pointer, so the
        // second round starts its own.
        if (!sim) {
            sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
                .args = {"-s", scenario("demo.json"), "--pty", ptyLink, "--tcp", "127.0.0.1:0"}});
            ASSERT_TRUE(sim->ready()) << sim->error();
        }
        std::vector<std::string> args{built("src/ctl/rxqctl"), "search"};
        args.insert(args.end(), linkArgs.begin(), linkArgs.end());
        Child ctl(args, errors);
        // Past the first module (01H), the simulator goes. Into a file the progress is a line every
        // few seconds.
        const auto pastFirst = [&] {
            const std::string said = fileText(errors);
            // "search address " has 15 characters, and the two after it are the address in hex. A
            // value of 3 or more shows the search has left 01H behind, so that module must be in
            // the final list.
            for (size_t at = said.find("search address "); at != std::string::npos;
                 at = said.find("search address ", at + 1))
                if (std::stoi(said.substr(at + 15, 2), nullptr, 16) >= 3)
                    return true;
            return false;
        };
        // If the progress does not show up within 60 s the test goes on, and the checks below
        // decide.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pastFirst() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sim->terminate(std::chrono::milliseconds(0));
        sim.reset();
        const auto killed = std::chrono::steady_clock::now();

        // The 30 s only keep a hanging rxqctl from blocking the test; the next check sets the real
        // bound of 5 s, counted from when the simulator was gone.
        EXPECT_EQ(ctl.exitStatus(std::chrono::seconds(30)), 3) << fileText(errors);
        EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5));
        EXPECT_NE(fileText(errors).find(said), std::string::npos) << fileText(errors);
        // The module found before the loss must still be printed, in slot 0.
        EXPECT_NE(ctl.output().find("   0   01H  "), std::string::npos) << ctl.output();
        // Whole lines, none rewritten in place.
        EXPECT_EQ(fileText(errors).find('\r'), std::string::npos) << fileText(errors);
    }
    fs::remove(errors);
}

}  // namespace
}  // namespace rxq
