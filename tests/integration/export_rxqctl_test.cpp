// rxqctl export against a running rxqsim on a pty: a module without sensor channels is refused
// with one line and exit 1, and nothing is asked of it or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "child_process.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

TEST(ExportAgainstRxqsim, AModuleWithoutSensorChannelsIsRefusedWithOneLine)
{
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    const fs::path dir = fs::temp_directory_path() / ("rxq-export-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    const std::string pty = (dir / "com1").string();
    auto sim = std::make_unique<support::SimProcess>(
        support::SimProcess::Launch{.args = {"-s", support::scenarioPath("demo"), "--pty", pty}});
    ASSERT_TRUE(sim->ready()) << sim->error();

    const fs::path errors = dir / "stderr.txt";
    Child child({built("src/ctl/rxqctl").string(), "export", "56", "--dir", (dir / "out").string(), "--device", pty},
                errors.string());
    EXPECT_EQ(child.exitStatus(std::chrono::seconds(60)), 1);
    std::ifstream f(errors);
    const std::string err{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(err, "rxqctl: module 56 (model 6183) has no sensor channels; no sensor list written\n");
    EXPECT_TRUE(child.output().empty());
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    sim.reset();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
