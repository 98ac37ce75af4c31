/*
 * Passes the fake line's bytes to the simulation's serial converter and hands its replies back,
 * and builds simulations from scenarios found by name.
 */
#include "support/sim_far_end.h"

#include <cstdlib>

namespace support {

std::vector<platform::Emission> SimFarEnd::receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs)
{
    std::vector<platform::Emission> out;
    // The two Emission types are distinct, so each is rebuilt, with its bytes moved.
    for (sim::Emission& e : simulation_.serial().receive(bytes, baud, nowMs))
        out.push_back({e.startMs, std::move(e.bytes)});
    return out;
}

std::string scenarioPath(const std::string& name)
{
    const char* root = std::getenv("RXQ_SOURCE_DIR");
    // Without the variable, "demo" becomes "./sim/scenarios/demo.json".
    return std::string(root ? root : ".") + "/sim/scenarios/" + name + ".json";
}

sim::Scenario loadScenario(const std::string& name) { return sim::loadScenarioFile(scenarioPath(name)); }

std::unique_ptr<SimulatedBus> simulatedBus(const std::string& scenarioName, int64_t epochMs)
{
    return std::make_unique<SimulatedBus>(loadScenario(scenarioName), epochMs);
}

}  // namespace support
