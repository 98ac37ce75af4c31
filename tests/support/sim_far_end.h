#pragma once
// Puts a simulated bus behind the fake serial line: the fake line's far end is the simulation's
// serial converter, on the test's virtual clock. The converter's echo comes from the scenario
// ("converter": {"echo": true}), so build the FakeSerialLine itself with echo off.
#include <memory>
#include <string>

#include "core/scenario.h"
#include "platform/fake_serial_line.h"

namespace support {

class SimFarEnd final : public platform::LineFarEnd {
public:
    explicit SimFarEnd(sim::Simulation& simulation) : simulation_(simulation) {}
    std::vector<platform::Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) override;

private:
    sim::Simulation& simulation_;
};

// sim/scenarios/<name>.json of the source tree (found through RXQ_SOURCE_DIR).
std::string scenarioPath(const std::string& name);
sim::Scenario loadScenario(const std::string& name);

// A simulation of a named scenario with its far end, ready for FakeSerialLine(clock, &farEnd, false).
struct SimulatedBus {
    explicit SimulatedBus(sim::Scenario scenario, int64_t epochMs = 0) : simulation(std::move(scenario), epochMs), farEnd(simulation) {}
    sim::Simulation simulation;
    SimFarEnd farEnd;
    sim::Bus& bus() { return simulation.bus(); }
};

std::unique_ptr<SimulatedBus> simulatedBus(const std::string& scenarioName, int64_t epochMs = 0);

}  // namespace support
