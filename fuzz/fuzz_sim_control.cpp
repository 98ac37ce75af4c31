// Control lines for the simulator (its standard input or control socket), one per input line, on
// the demo bus; then every module is read, so whatever a line set is turned into replies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/control.h"
#include "core/scenario.h"
#include "sim_poll.h"

namespace {

const sim::Scenario& demo()
{
    static const sim::Scenario scenario = sim::loadScenarioFile(RXQ_SOURCE_DIR "/sim/scenarios/demo.json");
    return scenario;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::Simulation simulation(demo());
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    while (!text.empty() && lines++ < 64) {
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (sim::applyControlLine(simulation.bus(), line).quit)
            break;
    }
    int64_t nowMs = 1000;
    fuzz::pollEveryModule(simulation.bus(), nowMs);
    return 0;
}
