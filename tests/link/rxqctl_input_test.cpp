// rxqctl given what a careless script passes: each input with its exit code and its message.
// None of the refused inputs may open a device or send a frame.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/pty_pair.h"

// Passed to posix_spawn, so the child runs with the test's own environment variables.
extern char** environ;

namespace {

std::string rxqctlPath()
{
    // Without the variable the path is relative to the current directory, so the test then has to
    // be started from the top of the build tree.
    const char* binaryDir = std::getenv("RXQ_BINARY_DIR");
    return std::string(binaryDir ? binaryDir : ".") + "/src/ctl/rxqctl";
}

// The status stays -1 when the pipe or the spawn fails or a signal ends the child. No table
// expects -1, so those cases fail instead of passing by chance.
struct CtlRun {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs rxqctl with both output streams on one pipe, reads until end of file and only then reaps
// the child. Waiting first could hang: a child with a full pipe blocks in write and never exits.
CtlRun runRxqctl(const std::vector<std::string>& args)
{
    CtlRun run;
    int out[2];
    // Close-on-exec keeps the original pipe ends out of the child. The copies made by dup2 lose
    // the flag, so the child holds the write end only as its stdout and stderr.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    std::vector<std::string> all{rxqctlPath()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of the vector above, which must not change or go away
    // before the spawn.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed right after this. While it stayed open, the read below
    // would never report end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buffer[512];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            run.output.append(buffer, static_cast<size_t>(got));
        int status = 0;
        // The exit code is taken only from a normal exit; a child killed by a signal has none.
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    ::close(out[0]);
    return run;
}

// A loopback port nobody listens on: bound by us, then released.
std::string refusedGateway()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, so bind lets the kernel choose a free one and getsockname reads it
    // back. As listen is never called, a later connection to it is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// The text is searched for within the output, not compared with all of it, so a row may give just
// the telling part.
struct InputCase {
    std::vector<std::string> args;
    int status;
    std::string said;
};

// In this table 4 stands for a command line that is refused, 2 for a device or gateway that cannot
// be reached, and 0 for the help text.
TEST(RxqctlInput, RefusedOrReportedWithTheirOwnCodes)
{
    ASSERT_EQ(::access(rxqctlPath().c_str(), X_OK), 0) << rxqctlPath() << " is not built";
    // Used in two rows. Together with --device it must end with 4, the conflict, and not with 2,
    // which would mean a connection had been tried; alone it gives 2.
    const std::string refused = refusedGateway();
    const std::string empty = ": empty value (an unset variable?); give one or leave the option out\n";
    const std::vector<InputCase> cases{
        {{"--device", "", "search"}, 4, "rxqctl: --device" + empty},
        {{"search", "--device", ""}, 4, "rxqctl: --device" + empty},
        {{"search", "--device", "/dev/null", "--baud", ""}, 4, "rxqctl: --baud" + empty},
        {{"info", "02", "--port", ""}, 4, "rxqctl: --port" + empty},
        {{"send", ""}, 4, "rxqctl: text" + empty},
        {{"send", "--gateway", "", "$01M"}, 4, "rxqctl: --gateway" + empty},
        {{"search", "--bogus"}, 4, "rxqctl: The following argument was not expected: --bogus\n"},
        {{"--frob", "x", "search"}, 4, "rxqctl: The following arguments were not expected: --frob x\n"},
        {{}, 4, "rxqctl: A subcommand is required\n"},
        {{"--gateway", refused, "search", "--device", "/dev/null"}, 4,
         "rxqctl: --gateway excludes --port, --device and --converter\n"},
        {{"--device", "/dev/rxq-no-such-device", "search"}, 2, "rxqctl: /dev/rxq-no-such-device: no such device\n"},
        {{"send", "$01M", "--gateway", refused}, 2,
         "rxqctl: cannot connect to gateway " + refused + ": connection refused\n"},
        {{"--help"}, 0, "  3  the link was lost while working\n"},
    };
    for (const InputCase& c : cases) {
        const CtlRun run = runRxqctl(c.args);
        // Each argument is quoted, so that an empty one still shows as '' in a failure message.
        std::string shown;
        for (const auto& a : c.args)
            shown += "'" + a + "' ";
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << shown << "\n" << run.output;
    }
}

// Nothing answers on the line: the message names what was tried.
TEST(RxqctlInput, SilentBusNamesTheDeviceRateAndConverter)
{
    ASSERT_EQ(::access(rxqctlPath().c_str(), X_OK), 0) << rxqctlPath() << " is not built";
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty()) << "openpty failed";
    const std::string& device = pty.path;
    // The second row gives no --converter, yet its message must name rs232, the default. It also
    // pins the module number's form: the argument 02 is reported as 02H.
    const std::vector<InputCase> cases{
        {{"send", "$01M", "--device", device, "--baud", "38400", "--converter", "usb"}, 1,
         "rxqctl: no answer from the device " + device + " at 38400 baud through the usb converter; check them\n"},
        {{"--device", device, "--baud", "38400", "info", "02"}, 1,
         "rxqctl: module 02H did not answer on the device " + device + " at 38400 baud through the rs232 converter\n"},
    };
    for (const InputCase& c : cases) {
        const CtlRun run = runRxqctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.args[0] << "\n" << run.output;
    }
}

}  // namespace
