#pragma once
// rxqsim as a child process for tests and benches: started with a scenario and arguments, its
// service lines read up to "ready" within a bounded wait, stopped by its pid when it goes.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace support {

class SimProcess {
public:
    struct Launch {
        std::vector<std::string> args;          // after the program: scenario, services, ...
        std::filesystem::path program = {};     // empty: defaultProgram()
        std::vector<std::string> prefix = {};   // a command it runs under, e.g. {"ip", "netns", "exec", NS}
        std::chrono::milliseconds readyLimit = std::chrono::seconds(20);
    };

    // $RXQ_BINARY_DIR/sim/app/rxqsim ("." when the variable is unset).
    static std::filesystem::path defaultProgram();

    // Starts the program and waits for "ready"; ready() and error() tell how that went.
    explicit SimProcess(Launch launch);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    // Why it is not ready: missing binary, failed start, early exit (with its output), timeout.
    const std::string& error() const { return error_; }
    // Everything it wrote so far (standard output and error), including what came after "ready".
    const std::string& output();

    // What a service line announced ("pty", "link", "tcp", "udp", "control"); empty when none did.
    std::string served(const std::string& service) const;
    // The port after the last ':' of a "tcp"/"udp" line; 0 when there is none.
    uint16_t port(const std::string& service) const;

    // SIGTERM, then up to `limit` for it to end, SIGKILL after that. Its exit status; -1 when it
    // was killed, ended by a signal, or was never started. Safe to call again.
    int terminate(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    void readFor(std::chrono::milliseconds limit);
    void reap(int status);

    pid_t pid_ = -1;
    int out_ = -1;
    bool ready_ = false;
    int exitStatus_ = -1;
    std::string error_;
    std::string output_;
    std::size_t parsed_ = 0;  // output_ up to here is split into lines_
    std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace support
