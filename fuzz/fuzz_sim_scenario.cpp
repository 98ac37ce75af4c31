// Scenario files: any text either makes a simulation or is refused with a ScenarioError; any other
// exception escapes and counts as a crash. A scenario that loads is run: every module is read, at
// the start and a day later, when the value functions are far along.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/scenario.h"
#include "sim_poll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::Scenario scenario;
    try {
        scenario = sim::parseScenario(text, "fuzz.json");
    } catch (const sim::ScenarioError&) {
        return 0;
    }
    sim::Simulation simulation(std::move(scenario));
    int64_t nowMs = 0;
    fuzz::pollEveryModule(simulation.bus(), nowMs);
    nowMs = 86'400'000;
    fuzz::pollEveryModule(simulation.bus(), nowMs);
    return 0;
}
