#pragma once
// Every read the application makes, sent to every module of a simulated bus at the module's own
// rate: what turns a module's odd state (from a scenario or a control line) into reply bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bus.h"

namespace fuzz {

inline void pollEveryModule(sim::Bus& bus, int64_t& nowMs)
{
    static constexpr const char* kReads[] = {"$%02X2", "$%02XM", "$%02XF", "$%02XE", "$%02X6", "$%02XT", "$%02XR",
                                             "&%02X8", "#%02X8", "*%02X0", "*%02X7", "#%02X0", "#%02X2", "#%02X3",
                                             "^%02X0", "~%02X1", "&%02X9"};
    std::vector<std::pair<uint8_t, int>> targets;
    for (const sim::Module& m : bus.modules)
        targets.emplace_back(m.address, m.baud);
    for (const auto& [address, baud] : targets) {
        for (const char* read : kReads) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, read, address);
            std::vector<uint8_t> frame(text, text + n);
            frame.push_back('\r');
            nowMs += 50;
            (void)bus.hear(frame, baud, nowMs, "fuzz");
        }
    }
}

}  // namespace fuzz
