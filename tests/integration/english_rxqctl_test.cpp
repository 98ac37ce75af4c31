// rxqctl --lang en against a running rxqsim: the program's texts in its output are English, in
// plain lines and inside --json alike. Skipped when rxqsim or rxqctl is not built.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

TEST(EnglishRxqctl, ValueLinesAndListingsInEnglish)
{
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    const std::string pty = fs::temp_directory_path() / ("rxq-english-" + std::to_string(::getpid()));
    support::SimProcess sim(support::SimProcess::Launch{.args = {"-s", support::scenarioPath("demo"), "--pty", pty}});
    ASSERT_TRUE(sim.ready()) << sim.error();
    const std::string ctl = built("src/ctl/rxqctl");

    Child values({ctl, "--lang", "en", "values", "78", "--channel", "2", "--device", pty});
    ASSERT_EQ(values.exitStatus(std::chrono::seconds(60)), 0);
    EXPECT_EQ(values.output().rfind("00->--thermocouple open!--\n", 0), 0u) << values.output();

    Child ids({ctl, "ids", "45", "--channel", "1", "--json", "--device", pty, "--lang=en"});
    ASSERT_EQ(ids.exitStatus(std::chrono::seconds(60)), 0);
    const std::string text = ids.output();
    EXPECT_NE(text.find("RXQ4772-ITU temp/hum module"), std::string::npos) << text;
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;

    Child chinese({ctl, "values", "78", "--channel", "2", "--device", pty});
    ASSERT_EQ(chinese.exitStatus(std::chrono::seconds(60)), 0);
    EXPECT_EQ(chinese.output().rfind("00->--热电偶开路!--\n", 0), 0u) << chinese.output();
}

}  // namespace
}  // namespace rxq
