// rxqctl config, mode and reset against rxqsim on a pty: the module is found afterwards at its
// new address and rate, in its new work mode, and back after its reset.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"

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
    auto config = nlohmann::json::parse(out);
    EXPECT_EQ(config["newAddress"], 5);
    EXPECT_EQ(config["baud"], 19200);
    EXPECT_EQ(config["next"], "reopen the link at 19200 baud (--baud 19200)");

    std::tie(status, out) = run({"search", "--last", "10", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    auto found = nlohmann::json::parse(out)["modules"];
    ASSERT_EQ(found.size(), 1u) << out;
    EXPECT_EQ(found[0]["addressText"], "05H");

    std::tie(status, out) = run({"mode", "05", "storage", "--json"}, 19200);
    ASSERT_EQ(status, 0) << out;
    auto mode = nlohmann::json::parse(out);
    EXPECT_EQ(mode["mode"], "storage");
    EXPECT_EQ(mode["switched"], true);
    EXPECT_EQ(mode["waitSeconds"], 9);

    std::tie(status, out) = run({"reset", "05"}, 19200);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "module 05H reset, answering again after 7 s\n");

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
    EXPECT_EQ(nlohmann::json::parse(out)["changed"], false);
}

}  // namespace
}  // namespace rxq
