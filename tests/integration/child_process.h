#pragma once
// The tools of the build (rxqctl) run as child processes for integration tests.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace rxq {

// A file of the build tree (RXQ_BINARY_DIR); empty when the variable is unset.
inline std::filesystem::path built(const char* relative)
{
    const char* dir = std::getenv("RXQ_BINARY_DIR");
    return dir ? std::filesystem::path(dir) / relative : std::filesystem::path();
}

// rxqctl run with its standard output on a pipe (and its standard error in errorFile, when
// given); stopped with SIGTERM by its pid.
class Child {
public:
    // `outputFile`: standard output goes there instead of to output().
    explicit Child(const std::vector<std::string>& args, const std::string& errorFile = "/dev/null",
                   const std::string& outputFile = "")
    {
        int out[2] = {-1, -1};
        if (outputFile.empty() && ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outputFile.empty())
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (outputFile.empty())
            ::close(out[1]);
        out_ = out[0];
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }

    // Reads until `marker` was seen at the start of a line, the output ended or the limit passed.
    bool readUntil(const std::string& marker, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output_.find(marker) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            output_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // Waits for the end of the program; its exit status, or -1.
    int exitStatus(std::chrono::seconds limit)
    {
        if (out_ >= 0)
            readUntil("\x01never", limit);
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }
    // Sends a signal to the running program (SIGINT: the operator's Ctrl-C).
    void signal(int sig)
    {
        if (pid_ > 0)
            ::kill(pid_, sig);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

}  // namespace rxq
