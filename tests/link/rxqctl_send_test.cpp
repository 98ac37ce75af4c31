/*
 * Runs rxqctl as a child process on one end of a pty while the test plays the answering device on
 * the other. A loop watches the pty and the child together, collects the bytes sent and answers
 * once the whole frame is there. When the loop ends, the child's output is read from a pipe and
 * checked for the reply, the result and the timing line.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_pair.h"

namespace {

// Beside this test binary's build tree: <build>/tests/link/test_link and <build>/src/ctl/rxqctl.
std::string rxqctlPath()
{
    if (const char* binaryDir = std::getenv("RXQ_BINARY_DIR"))
        return std::string(binaryDir) + "/src/ctl/rxqctl";
    // The symlink has to be resolved before parent_path, or the result would be /proc/self. For
    // /b/tests/link/test_link the path folds to /b/src/ctl/rxqctl.
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../../src/ctl/rxqctl").lexically_normal();
}

// rxqctl against a peer on a pty that answers the frame at once (and does not echo).
TEST(RxqctlSend, ShowsThePeersReply)
{
    const std::string program = rxqctlPath();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program << " is not built";

    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty()) << "openpty failed";
    const int master = pty.master;
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is captured; error messages go to the test's own stderr.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args{program, "send", "--device", pty.path, "--baud", "19200", "$01M", "--reply-length", "8"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    // The write end is closed next, or the final read loop would never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string heard;
    int status = 0;
    // WNOHANG returns 0 while the child runs. With at most 1000 turns of up to 10 ms each, a child
    // that hangs holds this loop for about 10 seconds.
    for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buffer[64];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) {
                heard.append(buffer, static_cast<size_t>(got));
                // A frame may arrive in pieces, so the text is gathered over several reads.
                // Clearing it after the answer keeps one frame from being answered twice, while a
                // repeated frame gets its own reply.
                if (heard.find('\r') != std::string::npos && heard.find("$01M\r") != std::string::npos) {
                    // Seven characters and the carriage return make 8 bytes, matching
                    // --reply-length 8 and the "result: 8" expected below.
                    ASSERT_EQ(::write(master, "!015583\r", 8), 8);
                    heard.clear();
                }
            }
        }
    }
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);

    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    EXPECT_NE(printed.find("echo none"), std::string::npos) << printed;
    // The carriage return is printed as the two characters \r, followed by a real newline.
    EXPECT_NE(printed.find("reply: !015583\\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("result: 8\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("elapsed: "), std::string::npos) << printed;
}

}  // namespace
