#pragma once
// One of the project's command-line tools run to its end for a test: its exit status and what it
// printed, within a bounded wait (after which it is stopped by its pid).
#include <chrono>
#include <string>
#include <vector>

namespace support {

struct ToolRun {
    int exitStatus = -1;  // -1: did not start, was stopped, or ended by a signal
    std::string out;      // standard output
    std::string err;      // standard error
};

ToolRun runTool(const std::vector<std::string>& args, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace support
