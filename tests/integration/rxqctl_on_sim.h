#pragma once
// rxqctl against a running rxqsim of the single-module scenario on a pty with a control socket,
// in a scratch folder of its own: the fixture the rxqctl round-trip tests share. Skipped when
// rxqsim or rxqctl has not been built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "integration/child_process.h"
#include "support/sim_process.h"

namespace rxq {

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class RxqctlOnSim : public ::testing::Test {
protected:
    // `name` tells the scratch folders of the tests apart; `limit` bounds each rxqctl run.
    RxqctlOnSim(std::string name, std::chrono::seconds limit) : name_(std::move(name)), limit_(limit) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        dir = fs::temp_directory_path() / ("rxq-" + name_ + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ptyLink = (dir / "com1").string();
        control = (dir / "control.sock").string();
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", (fs::path(source ? source : ".") / "sim/scenarios/single.json").string(), "--pty", ptyLink,
                     "--control-socket", control}});
        ASSERT_TRUE(sim->ready()) << sim->error();
    }

    void TearDown() override
    {
        sim.reset();
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    // rxqctl on the pty: its exit status, its standard output and its standard error.
    struct Run {
        int exitStatus = -1;
        std::string out;
        std::string err;
    };
    Run ctl(std::vector<std::string> args)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl").string());
        args.insert(args.end(), {"--device", ptyLink});
        const std::filesystem::path errors = dir / "stderr.txt";
        Child child(args, errors.string());
        Run run;
        run.exitStatus = child.exitStatus(limit_);
        run.out = child.output();
        run.err = fileText(errors);
        return run;
    }

    std::filesystem::path dir;
    std::string ptyLink;
    std::string control;
    std::unique_ptr<support::SimProcess> sim;

private:
    std::string name_;
    std::chrono::seconds limit_;
};

}  // namespace rxq
