// Control lines for the simulator (its standard input or control socket), cut into lines by the
// simulator's own splitter from pieces of 1..16 bytes (the input's length picks the size), on the
// demo bus; then every module the lines changed is read, so whatever a line set is turned into
// replies. A line changes only the module it names (the demo's modules share no address), and a
// module the lines left as it was answers as in the demo: reading it again shows nothing new. The
// demo bus is built once; each run starts from a copy of it, its log not kept, as rxqsim runs it.
// The modules are copied only where the last run changed them.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/control.h"
#include "core/control_lines.h"
#include "core/scenario.h"
#include "sim_poll.h"

using fuzz::check;

namespace {

struct Demo {
    sim::Bus bare;                     // the demo bus without its modules
    std::vector<sim::Module> modules;  // the demo's modules, as loaded
};

const Demo& demo()
{
    static const Demo d = [] {
        sim::Simulation simulation(sim::loadScenarioFile(RXQ_SOURCE_DIR "/sim/scenarios/demo.json"));
        Demo out{simulation.bus(), simulation.bus().modules};
        out.bare.modules.clear();
        out.bare.log().keepInMemory(false);
        return out;
    }();
    return d;
}

// The modules a run works on, as the demo has them between runs.
std::vector<sim::Module>& workModules()
{
    static std::vector<sim::Module> modules = demo().modules;
    return modules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<sim::Module>& before = demo().modules;
    sim::Bus bus = demo().bare;
    bus.modules = std::move(workModules());
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t piece = 1 + size % 16;
    std::string pending;
    size_t taken = 0;  // bytes of the lines taken, their newlines included
    int lines = 0;
    bool quit = false;
    std::bitset<256> named;
    auto apply = [&](const std::string& line) {
        if (quit || lines++ >= 64)
            return;
        const sim::ControlResult r = sim::applyControlLine(bus, line);
        quit = r.quit;
        if (r.address)
            named.set(*r.address);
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
    check(bus.modules.size() == before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (named.test(before[i].address) && !(bus.modules[i] == before[i]))
            changed.push_back(i);
    for (size_t i : changed)
        fuzz::pollModule(bus, bus.modules[i].address, bus.modules[i].baud, nowMs);
    // Only the modules read were heard: the others are still the demo's.
    for (size_t i : changed)
        bus.modules[i] = before[i];
    workModules() = std::move(bus.modules);
    return 0;
}
