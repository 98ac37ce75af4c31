// Control lines for the simulator (its standard input or control socket), cut into lines by the
// simulator's own splitter from pieces of 1..16 bytes (the input's length picks the size), on the
// demo bus; then every module is read, so whatever a line set is turned into replies. The demo bus
// is built once and copied for each run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "core/control.h"
#include "core/control_lines.h"
#include "core/scenario.h"
#include "sim_poll.h"

using fuzz::check;

namespace {

sim::Simulation& demo()
{
    static sim::Simulation simulation(sim::loadScenarioFile(RXQ_SOURCE_DIR "/sim/scenarios/demo.json"));
    return simulation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::Bus bus = demo().bus();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t piece = 1 + size % 16;
    std::string pending;
    size_t taken = 0;  // bytes of the lines taken, their newlines included
    int lines = 0;
    bool quit = false;
    auto apply = [&](const std::string& line) {
        if (quit || lines++ >= 64)
            return;
        quit = sim::applyControlLine(bus, line).quit;
    };
    for (size_t at = 0; at < text.size(); at += piece) {
        for (const std::string& line : sim::takeControlLines(pending, text.substr(at, piece))) {
            check(line.find('\n') == std::string::npos);
            taken += line.size() + 1;
            apply(line);
        }
        check(pending.size() <= sim::kControlPendingLimit && pending.find('\n') == std::string::npos);
        check(taken + pending.size() <= std::min(text.size(), at + piece));
    }
    apply(pending);  // the last line, as a client that closes after it
    int64_t nowMs = 1000;
    fuzz::pollEveryModule(bus, nowMs);
    return 0;
}
