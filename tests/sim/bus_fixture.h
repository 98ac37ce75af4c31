#pragma once
// A bus built from a scenario text, with helpers to send a frame at a time and rate.
#include <gtest/gtest.h>

#include <string>

#include "core/scenario.h"

namespace simtest {

inline std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct BusFixture {
    explicit BusFixture(const std::string& json) : simulation(sim::parseScenario(json, "test")) {}
    // The reply to `frame` at `baud` at bus time `atMs`, as text ("" for no reply).
    std::string ask(std::string_view frame, int64_t atMs = 1000, int baud = 9600)
    {
        auto reply = simulation.bus().hear(bytes(frame), baud, atMs, "test");
        return reply ? std::string(reply->bytes.begin(), reply->bytes.end()) : std::string();
    }
    sim::Simulation simulation;
};

}  // namespace simtest
