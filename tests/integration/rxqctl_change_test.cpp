// rxqctl config, mode and reset against rxqsim on a pty: the module is found afterwards at its
// new address and rate, in its new work mode, and back after its reset.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"
#include "json_schema_check.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

class RxqctlChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        ptyLink = fs::temp_directory_path() / ("rxq-change-" + std::to_string(::getpid()));
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", fs::path(source ? source : ".") / "sim" / "scenarios" / "single.json", "--pty", ptyLink}});
        ASSERT_TRUE(sim->ready()) << sim->error();
    }

    // rxqctl with these arguments and the pty at this rate: exit status and standard output.
    std::pair<int, std::string> run(std::vector<std::string> args, int baud)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl"));
        for (const std::string& a : {std::string("--device"), ptyLink, std::string("--baud"), std::to_string(baud)})
            args.push_back(a);
        Child ctl(args);
        const int status = ctl.exitStatus(std::chrono::seconds(120));
        return {status, ctl.output()};
    }

    std::unique_ptr<support::SimProcess> sim;
    std::string ptyLink;
};

TEST_F(RxqctlChanges, ConfigModeAndResetThenTheSearchFindsTheModule)
{
    auto [status, out] = run({"config", "01", "--address", "05", "--new-baud", "19200", "--json"}, 9600);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(matchesSchema(out, "config"));
    auto config = nlohmann::json::parse(out);
    EXPECT_EQ(config["address"], "01");
    EXPECT_EQ(config["newAddress"], "05");
    EXPECT_EQ(config["baud"], 19200);
    EXPECT_EQ(config["verified"], true);  // read back at 05H and 19200 baud
    EXPECT_EQ(config["next"], "reopen the link at 19200 baud (--baud 19200)");

    std::tie(status, out) = run({"search", "--last", "10", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(matchesSchema(out, "search"));
    auto found = nlohmann::json::parse(out)["modules"];
    ASSERT_EQ(found.size(), 1u) << out;
    EXPECT_EQ(found[0]["address"], "05");
    EXPECT_EQ(found[0]["addressText"], "05H");

    std::tie(status, out) = run({"mode", "05", "storage", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(matchesSchema(out, "mode"));
    auto mode = nlohmann::json::parse(out);
    EXPECT_EQ(mode["address"], "05");
    EXPECT_EQ(mode["mode"], "storage");
    EXPECT_EQ(mode["switched"], true);
    EXPECT_EQ(mode["waitSeconds"], 9);

    std::tie(status, out) = run({"reset", "05", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(matchesSchema(out, "reset"));
    EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(R"({"address": "05", "waitSeconds": 7, "back": true})"));

    std::tie(status, out) = run({"search", "--last", "10", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    found = nlohmann::json::parse(out)["modules"];
    ASSERT_EQ(found.size(), 1u) << out;
    EXPECT_EQ(found[0]["addressText"], "05H");
    EXPECT_EQ(found[0]["workMode"], "storage");
}

TEST_F(RxqctlChanges, ModulesThatAreNotThereOrRefuseExitNonZero)
{
    EXPECT_EQ(run({"reset", "33"}, 9600).first, 1);
    EXPECT_EQ(run({"config", "01", "--address", "02"}, 4800).first, 1);  // nobody at that rate
    // At the old rate nothing moved.
    auto [status, out] = run({"config", "01", "--json"}, 9600);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(matchesSchema(out, "config"));
    EXPECT_EQ(nlohmann::json::parse(out)["changed"], false);
}

// rxqsim flips one bit in about one reply in five of the module. The configuration frame carries the
// module's type and format codes back to it, so a flipped bit in one read would rewrite them for
// good: only codes two reads agree on are sent, and success is only what reads back as asked.
TEST(RxqctlConfigNoisy, NothingWrittenFromAFlippedReadAndSuccessOnlyReadBack)
{
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    const fs::path dir = fs::temp_directory_path() / ("rxq-noisy-config-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "noisy.json") << R"({"seed": 11, "baud": 38400, "modules": [
        {"address": "0x01", "model": 5586, "type": "0x80", "format": 0, "workMode": "search",
         "faults": {"corrupt": 0.2}, "channels": [{"units": [{"family": "0x28"}]}]}]})";
    const std::string pty = (dir / "com").string();
    const std::string log = (dir / "traffic.jsonl").string();
    support::SimProcess sim({.args = {"-s", (dir / "noisy.json").string(), "--pty", pty, "--log", log}});
    ASSERT_TRUE(sim.ready()) << sim.error();

    size_t linesSeen = 0;
    // The configuration frames rxqsim heard since the last call.
    auto configFrames = [&] {
        std::ifstream in(log);
        std::vector<std::string> frames;
        std::string line;
        for (size_t n = 0; std::getline(in, line); ++n) {
            if (n < linesSeen)
                continue;
            linesSeen = n + 1;
            const auto j = nlohmann::json::parse(line);
            const std::string text = j["text"];
            if (j["dir"] == "rx" && text.starts_with("%"))
                frames.push_back(text);
        }
        return frames;
    };

    int at = 0x01;
    int succeeded = 0;
    int refused = 0;
    for (int i = 0; i < 8; ++i) {
        const int to = at == 0x01 ? 0x05 : 0x01;
        char from[16], dest[16];
        std::snprintf(from, sizeof from, "%02X", at);
        std::snprintf(dest, sizeof dest, "%02X", to);
        const std::string errors = (dir / "err").string();
        Child ctl({built("src/ctl/rxqctl"), "config", from, "--address", dest, "--json", "--device", pty, "--baud",
                   "38400"},
                  errors);
        const int status = ctl.exitStatus(std::chrono::seconds(120));
        const std::string out = ctl.output();
        std::ifstream in(errors);
        const std::string err{std::istreambuf_iterator<char>(in), {}};
        for (const std::string& frame : configFrames()) {
            // "%" old new type baud format CR: the type and format are the module's own.
            EXPECT_EQ(frame.substr(5, 2), "80") << frame;
            EXPECT_EQ(frame.substr(9, 2), "00") << frame;
            at = to;  // the module takes every frame of its own type
        }
        if (status == 0) {
            EXPECT_EQ(nlohmann::json::parse(out)["verified"], true) << out;
            ++succeeded;
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_EQ(out, "");
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            ++refused;
        }
    }
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(refused, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
