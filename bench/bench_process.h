#pragma once
// What the whole-process benches share: running a program to its end with its output thrown away,
// and the time of a traffic log line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Runs args[0] with args, standard output and error to /dev/null; its exit status, -1 if it did
// not start or did not exit.
inline int runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Milliseconds since midnight of a traffic log line's ISO 8601 time.
inline double timeOf(const std::string& line)
{
    const size_t t = line.find('T');
    if (t == std::string::npos || line.size() < t + 13)
        return 0;
    return std::stoi(line.substr(t + 1, 2)) * 3600000.0 + std::stoi(line.substr(t + 4, 2)) * 60000.0 +
           std::stod(line.substr(t + 7, 6)) * 1000.0;
}
