#pragma once
// `rxqctl watch` and `rxqctl values --watch`: one loop reading modules at a period into sinks.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "ctl/link_options.h"
#include "watch/watch_run.h"

namespace rxq::ctl {

// The options as given; the watch's own settings beside them.
struct WatchArgs : watch::WatchSettings {
    std::string addresses;  // "01,1F" or "all"
    std::string channel = "0";
    std::string gateway;
};

// The addresses of "01,1f,7A"; empty when one of them is not an address.
std::vector<int> parseAddressList(const std::string& text);
// CLI checks: a period in seconds (a finite 0.1..86400), and a bound of readings (1..10000000,
// digits only, so that no value wraps or saturates); empty when the text is one.
std::string checkPeriod(const std::string& text);
std::string checkQueue(const std::string& text);
inline constexpr size_t kMaxQueue = 10000000;

// Runs the watch of the options to its end (see watch::runWatch); the rxqctl exit code.
int runWatch(const CtlOptions& options, const WatchArgs& args);

void addWatchCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
