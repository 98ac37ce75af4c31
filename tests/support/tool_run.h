#pragma once
// Runs one of the built programs to its end, as a shell would: its standard output and standard
// error collected apart, its exit status, within a bounded wait (then it is killed by its pid).
// Also the control socket of a running rxqsim, one line and its answer at a time.
#include <chrono>
#include <string>
#include <vector>

namespace support {

struct ToolRun {
    int exitStatus = -1;  // -1: could not start, killed or ended by a signal
    std::string out;
    std::string err;
};

ToolRun runTool(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(60));

// Sends one control line to rxqsim's --control-socket and returns its answer ("ok", "error: ...");
// empty when the socket could not be reached.
std::string controlLine(const std::string& socketPath, const std::string& line);

}  // namespace support
