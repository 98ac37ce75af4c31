// rxqctl --lang en against a running rxqsim: the program's texts in its output are English, in
// plain lines and inside --json alike. Skipped when rxqsim or rxqctl is not built.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Runs rxqctl as a child process and compares its exit status and printed text with fixed strings.
// The first test starts one rxqsim on a pty named after the process id and sends five rxqctl runs
// to it; each run is waited for before the next starts, since they share that pty. The second test
// needs no simulator, only the tool itself with /dev/null as its device.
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
    // A result of 0 from rfind with start 0 means the output begins with this line; what follows
    // it is not compared.
    EXPECT_EQ(values.output().rfind("00->--thermocouple open!--\n", 0), 0u) << values.output();

    // The option is given here as one word and at the end, where the run above gives it as two
    // words ahead of the subcommand.
    Child ids({ctl, "ids", "45", "--channel", "1", "--json", "--device", pty, "--lang=en"});
    ASSERT_EQ(ids.exitStatus(std::chrono::seconds(60)), 0);
    const std::string text = ids.output();
    EXPECT_NE(text.find("RXQ4772-ITU temp/hum module"), std::string::npos) << text;
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;

    // With no --lang this run depends on the locale the test was started under, so an English one
    // there would fail the check below.
    Child chinese({ctl, "values", "78", "--channel", "2", "--device", pty});
    ASSERT_EQ(chinese.exitStatus(std::chrono::seconds(60)), 0);
    EXPECT_EQ(chinese.output().rfind("00->--热电偶开路!--\n", 0), 0u) << chinese.output();

    // Without --lang the locale decides; --lang still wins.
    ::setenv("LANG", "en_US.UTF-8", 1);
    Child byLocale({ctl, "values", "78", "--channel", "2", "--device", pty});
    // Both statuses are only stored at first, because a failing ASSERT returns at once and would
    // leave LANG at en_US for the tests that follow in this process.
    const int byLocaleStatus = byLocale.exitStatus(std::chrono::seconds(60));
    Child given({ctl, "values", "78", "--channel", "2", "--device", pty, "--lang", "zh"});
    const int givenStatus = given.exitStatus(std::chrono::seconds(60));
    ::setenv("LANG", "C.UTF-8", 1);
    ASSERT_EQ(byLocaleStatus, 0);
    EXPECT_EQ(byLocale.output().rfind("00->--thermocouple open!--\n", 0), 0u) << byLocale.output();
    ASSERT_EQ(givenStatus, 0);
    EXPECT_EQ(given.output().rfind("00->--热电偶开路!--\n", 0), 0u) << given.output();
}

// A word that names no subcommand is named with the nearest one; --version stands anywhere.
TEST(EnglishRxqctl, UnknownSubcommandsAndTheVersion)
{
    if (!fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqctl is not built";
    const std::string ctl = built("src/ctl/rxqctl");
    const fs::path errors = fs::temp_directory_path() / ("rxq-words-" + std::to_string(::getpid()));
    Child typo({ctl, "--device", "/dev/null", "serch"}, errors.string());
    EXPECT_EQ(typo.exitStatus(std::chrono::seconds(30)), 4);
    std::ifstream in(errors);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "rxqctl: unknown subcommand \"serch\"; did you mean \"search\"?\n");
    fs::remove(errors);
    Child version({ctl, "search", "--device", "/dev/null", "--version"});
    EXPECT_EQ(version.exitStatus(std::chrono::seconds(30)), 0);
    // Only the leading name is compared, so a new version number does not break the test.
    EXPECT_EQ(version.output().rfind("rxqctl ", 0), 0u) << version.output();
}

}  // namespace
}  // namespace rxq
