#pragma once
// Scenarios: a bus, its converter and gateway, as a JSON document (format in sim/README.md), and
// the simulation they make.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/discovery.h"
#include "core/endpoints.h"

namespace sim {

struct Scenario {
    uint64_t seed = 1;
    std::vector<Module> modules;
    Faults faults;
    Converter converter;
    GatewayConfig gateway;
    GatewaySettings gatewaySettings;
};

// One clear error: "<file>:<line>:<column>: <what>" for bad JSON, "<file>: <path>: <what>" for a
// value that does not fit.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Scenario parseScenario(const std::string& jsonText, const std::string& sourceName);
Scenario loadScenarioFile(const std::string& path);

// A running bus with its two ways in. Not copy-constructible: the endpoints refer to the bus.
class Simulation {
public:
    explicit Simulation(Scenario scenario, int64_t epochMs = 0);
    Simulation(const Simulation&) = delete;
    // Takes on the other's whole state in place (bus, modules, log, gateway configuration, partial
    // frames), its endpoints staying on this bus; the storage already held is reused, so that
    // starting again from a scenario's state builds nothing.
    Simulation& operator=(const Simulation&) = default;

    Bus& bus() { return bus_; }
    SerialEndpoint& serial() { return serial_; }
    GatewayEndpoint& gateway() { return gateway_; }
    GatewayConfig& gatewayConfig() { return config_; }

private:
    Bus bus_;
    GatewayConfig config_;
    SerialEndpoint serial_;
    GatewayEndpoint gateway_;
};

}  // namespace sim
