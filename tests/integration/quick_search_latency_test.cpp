// The quick search behind a USB converter's 16 ms latency timer, against rxqsim over its pty on the
// wall clock, with modules answering late next to prompt ones: rxqctl lists what the full search
// lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_process.h"
#include "child_process.h"

namespace rxq {
namespace {

TEST(QuickSearchAgainstRxqsim, BehindAUsbLatencyTimerListsWhatTheFullSearchLists)
{
    namespace fs = std::filesystem;
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    const std::string tag = std::to_string(::getpid());
    const fs::path scenario = fs::temp_directory_path() / ("rxq-quick-late-" + tag + ".json");
    std::ofstream(scenario) << R"({"baud": 9600, "modules": [
        {"address": "0x11", "model": 5584, "faults": {"delayMs": 14}},
        {"address": "0x12", "model": 5585},
        {"address": "0x20", "model": 5586},
        {"address": "0x2E", "model": 5584, "faults": {"delayMs": 30}},
        {"address": "0x2F", "model": 5586}]})";
    const std::string pty = (fs::temp_directory_path() / ("rxq-quick-late-" + tag)).string();
    support::SimProcess sim({.args = {"-s", scenario.string(), "--pty", pty, "--usb-latency", "16"}});
    ASSERT_TRUE(sim.ready()) << sim.error();
    std::string tables[2];
    for (int quick = 0; quick < 2; ++quick) {
        std::vector<std::string> argv{built("src/ctl/rxqctl"), "search", "--last", "47", "--device", pty};
        if (quick)
            argv.push_back("--quick");
        Child ctl(argv);
        EXPECT_EQ(ctl.exitStatus(std::chrono::seconds(60)), 0) << quick;
        tables[quick] = ctl.output();
    }
    for (const char* row : {" 11H ", " 12H ", " 20H ", " 2EH ", " 2FH "})
        EXPECT_NE(tables[0].find(row), std::string::npos) << row << tables[0];
    EXPECT_EQ(tables[1], tables[0]);
    fs::remove(scenario);
}

}  // namespace
}  // namespace rxq
