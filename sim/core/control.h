#pragma once
// Control lines for demos and tests (standard input or the control socket of rxqsim):
//   temp ADDR CH INDEX CELSIUS    hum ADDR CH INDEX PERCENT
//   unplug ADDR CH INDEX [io]     plug ADDR CH INDEX [io]
//   silence ADDR                  wake ADDR
//   inputs ADDR BYTE              (a 6183's digital inputs)
//   outputs ADDR                  (a 6183's digital outputs, answered "ok 0xNN")
//   refuse ADDR COUNT             (the next COUNT number downloads are refused)
//   fault ADDR drop|corrupt|garbage P [FRAME], fault ADDR delay MS [FRAME], fault ADDR clear
//                                 (reply faults of a module, or only of its replies to FRAME)
//   quit
// Numbers take C notation (0x1F or 31). The answer is "ok" or "error: ...".
#include <cstdint>
#include <optional>
#include <string>

#include "core/bus.h"

namespace sim {

struct ControlResult {
    std::string answer;
    bool quit = false;
    // The module the line is about, once it was found on the bus; a line changes no other.
    std::optional<uint8_t> address = std::nullopt;
};

ControlResult applyControlLine(Bus& bus, const std::string& line);

}  // namespace sim
