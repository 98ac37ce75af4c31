#pragma once
// Every read the application makes, sent to a module of a simulated bus (or every module) at the
// module's own rate: what turns a module's odd state (from a scenario or a control line) into reply
// bytes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/bus.h"

namespace fuzz {

// The reads, "AA" standing for the address.
inline constexpr std::array<const char*, 17> kPollReads{"$AA2", "$AAM", "$AAF", "$AAE", "$AA6", "$AAT",
                                                        "$AAR", "&AA8", "#AA8", "*AA0", "*AA7", "#AA0",
                                                        "#AA2", "#AA3", "^AA0", "~AA1", "&AA9"};

inline void pollModule(sim::Bus& bus, uint8_t address, int baud, int64_t& nowMs)
{
    static const std::string transport = "fuzz";
    for (const char* read : kPollReads) {
        const std::array<uint8_t, 5> frame{static_cast<uint8_t>(read[0]), static_cast<uint8_t>(sim::kHexDigits[address >> 4]),
                                           static_cast<uint8_t>(sim::kHexDigits[address & 0x0F]),
                                           static_cast<uint8_t>(read[3]), '\r'};
        nowMs += 50;
        (void)bus.hear(frame, baud, nowMs, transport);
    }
}

inline void pollEveryModule(sim::Bus& bus, int64_t& nowMs)
{
    std::vector<std::pair<uint8_t, int>> targets;
    for (const sim::Module& m : bus.modules)
        targets.emplace_back(m.address, m.baud);
    for (const auto& [address, baud] : targets)
        pollModule(bus, address, baud, nowMs);
}

}  // namespace fuzz
