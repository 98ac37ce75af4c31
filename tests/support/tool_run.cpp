/*
 * Spawns a program with its two output streams on separate pipes, drains both from one poll loop
 * until each reaches end of file or the deadline passes, then reaps the child and closes the
 * pipes. Beside it stands an independent helper that makes a single request over a Unix stream
 * socket and reads one line back. They share no state, and both report failure through the value
 * they return: an exit status left at -1, or an empty string.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace support {

ToolRun runTool(const std::vector<std::string>& args, std::chrono::seconds limit)
{
    ToolRun run;
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipe descriptors out of the started program; only the dup2 copies on its
    // standard streams survive the exec.
    if (args.empty() || ::pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now; left open, they would keep the reads below from
    // reaching end of file.
    if (pid > 0) {
        const auto end = std::chrono::steady_clock::now() + limit;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        int open = 2;
        // Both pipes are polled together, so a child that fills one of them is not left blocked
        // while the other is being read.
        while (open > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0)
                break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    // End of file or a read error: poll ignores a negative descriptor, so the
                    // other stream goes on alone.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        // A stream still open means the deadline passed or poll failed; killing first keeps
        // waitpid from blocking on a running child.
        if (open > 0)
            ::kill(pid, SIGKILL);
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && open == 0)
            run.exitStatus = WEXITSTATUS(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

std::string controlLine(const std::string& socketPath, const std::string& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string text = line + "\n";
        if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            char c = 0;
            pollfd p{fd, POLLIN, 0};
            // The 5000 ms bound each wait for a byte, not the whole answer; at end of file, what
            // has arrived so far is returned.
            while (::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
                answer += c;
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace support
