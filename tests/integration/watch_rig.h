/*
 * Gives a test a simulated bus in a folder of its own, and the command lines that reach it. SetUp
 * makes the folder and launches the simulator with its pty link and control socket inside; ctl()
 * points rxqctl at the same link, so its result is of use once SetUp has run. The free functions
 * let a test poll and pick apart what the child processes write to files. TearDown drops the
 * simulator before the folder.
 */
#pragma once
// What the watch tests share: the demo bus in rxqsim on a pty of its own with its control socket,
// rxqctl's command line on it, and small file helpers.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"

namespace rxq::watchtest {

namespace fs = std::filesystem;

// A file that does not exist yet reads as empty text, so a test may poll it before the child has
// created it.
inline std::string fileText(const fs::path& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A last line without its newline counts too: "a\nb" and "a\nb\n" both give two lines.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How often `what` occurs in `text`.
inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Polls `done` every 100 ms up to `limit`; its last answer.
template <class F>
bool waitFor(F done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The limit is looked at after `done` has said no, so `done` runs at least once even with
        // a limit of zero.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class WatchRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip returns from this function alone: a derived SetUp goes on after it, with `dir`
        // still empty.
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        dir = fs::temp_directory_path() / ("rxq-watch-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder of the same name may be left from an
        // earlier run.
        fs::remove_all(dir);
        fs::create_directories(dir);
        control = dir / "sim.sock";
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", scenario(), "--pty", (dir / "com").string(), "--control-socket", control.string()}});
        ASSERT_TRUE(sim->ready()) << sim->error();
    }
    void TearDown() override
    {
        sim.reset();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    // The bus rxqsim simulates; `dir` exists when it is asked for.
    virtual std::string scenario() { return support::scenarioPath("demo"); }

    std::vector<std::string> ctl(std::vector<std::string> args)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl"));
        args.insert(args.end(), {"--device", (dir / "com").string()});
        return args;
    }

    // One control line to rxqsim; its answer.
    std::string simControl(const std::string& line)
    {
        // The answer is empty when the connection or the write fails, and otherwise ends before
        // the first newline.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", control.c_str());
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const std::string out = line + "\n";
            if (::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size())) {
                char c = 0;
                while (::read(fd, &c, 1) == 1 && c != '\n')
                    answer += c;
            }
        }
        ::close(fd);
        return answer;
    }

    fs::path dir;
    fs::path control;
    std::unique_ptr<support::SimProcess> sim;
};

}  // namespace rxq::watchtest
