/*
 * Runs rxqsim as a child process and collects what it prints through a pipe. The constructor
 * starts it and waits for "ready"; failures do not throw but leave a text in error_. readFor()
 * fills output_ and splits the lines before "ready" into the pairs that served() and port()
 * search. A negative out_ means the output has ended, and a pid_ of zero or less means there is no
 * child to stop, which lets terminate() be called again from the destructor.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace support {

namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;

fs::path SimProcess::defaultProgram()
{
    const char* dir = std::getenv("RXQ_BINARY_DIR");
    return fs::path(dir ? dir : ".") / "sim" / "app" / "rxqsim";
}

SimProcess::SimProcess(Launch launch)
{
    const fs::path program = launch.program.empty() ? defaultProgram() : launch.program;
    if (!fs::exists(program)) {
        error_ = "no rxqsim at " + program.string() + "; build it first";
        return;
    }
    std::vector<std::string> args = std::move(launch.prefix);
    args.push_back(program.string());
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    // The pointers lead into the strings of args, so args must be complete before this and stay
    // unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of started programs. A stray copy of the
    // write end would keep the end of the output from being seen.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No input, as when scripts start it in the background; both outputs into the pipe.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // A prefix is a command looked up in PATH; the simulator itself is always given by path.
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        pid_ = -1;
        error_ = "cannot start " + args.front() + ": " + std::strerror(rc);
        return;
    }
    readFor(launch.readyLimit);
    if (ready_)
        return;
    // A closed pipe means the program ended early, so its status is collected for the message.
    // Otherwise it is still running and the destructor stops it.
    if (out_ < 0) {
        const int status = terminate();
        error_ = "rxqsim ended (status " + std::to_string(status) + ") before \"ready\":\n" + output_;
    } else {
        error_ = "no \"ready\" from rxqsim within " + std::to_string(launch.readyLimit.count()) + " ms:\n" + output_;
    }
}

SimProcess::~SimProcess()
{
    terminate();
    if (out_ >= 0)
        ::close(out_);
}

// Reads what arrives until "ready" (when not yet seen), the end of the output or the limit;
// with a zero limit, only what is already there.
void SimProcess::readFor(Ms limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (out_ >= 0) {
        const auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        // Clamped at zero because a negative timeout would make poll wait forever.
        const int n = ::poll(&p, 1, static_cast<int>(std::max<Ms::rep>(0, left.count())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        char buffer[4096];
        const ssize_t got = ::read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            ::close(out_);
            out_ = -1;
            return;
        }
        output_.append(buffer, static_cast<size_t>(got));
        // parsed_ marks the start of the first unfinished line, so a line split over two reads is
        // parsed once it is whole. "tcp host:10001" becomes the pair "tcp" and "host:10001".
        for (size_t eol; (eol = output_.find('\n', parsed_)) != std::string::npos; parsed_ = eol + 1) {
            const std::string line = output_.substr(parsed_, eol - parsed_);
            const size_t space = line.find(' ');
            if (line == "ready")
                ready_ = true;
            else if (!ready_ && space != std::string::npos)
                lines_.emplace_back(line.substr(0, space), line.substr(space + 1));
        }
        // With a zero limit the loop goes on until nothing more is waiting.
        if (ready_ && limit.count() > 0)
            return;
    }
}

const std::string& SimProcess::output()
{
    readFor(Ms(0));
    return output_;
}

std::string SimProcess::served(const std::string& service) const
{
    for (const auto& [kind, what] : lines_)
        if (kind == service)
            return what;
    return {};
}

uint16_t SimProcess::port(const std::string& service) const
{
    const std::string where = served(service);
    // The last colon is taken, so colons within the host part do no harm.
    const size_t colon = where.rfind(':');
    if (colon == std::string::npos)
        return 0;
    const long value = std::strtol(where.c_str() + colon + 1, nullptr, 10);
    return value > 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

void SimProcess::reap(int status)
{
    pid_ = -1;
    // An end by signal has no exit code and counts as -1.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SimProcess::terminate(Ms limit)
{
    if (pid_ <= 0)
        return exitStatus_;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Checks every 10 ms whether the child has ended, and kills it once the limit has passed.
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reap(status);
            return exitStatus_;
        }
        // There is no such child to wait for, so the pid is given up and the stored status stays
        // as it was.
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return exitStatus_;
        }
        ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    exitStatus_ = -1;
    return exitStatus_;
}

}  // namespace support
