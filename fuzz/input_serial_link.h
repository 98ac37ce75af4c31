#pragma once
// A serial link on the virtual clock whose far end answers every write with the next piece of
// the fuzz input: a delay in ms (0..63) and a piece of up to `longest` bytes, each time.
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/scripted_far_end.h"

namespace fuzz {

struct InputSerialLink {
    InputSerialLink(ByteReader& input, bool echo, int longest)
        : farEnd([&input, longest](std::span<const uint8_t>, int, int64_t nowMs) {
              std::vector<platform::Emission> out;
              if (input.empty())
                  return out;
              const int64_t delayMs = input.byte() % 64;
              out.push_back({nowMs + delayMs, input.bytes(input.word() % longest)});
              return out;
          }),
          line(clock, &farEnd, echo)
    {
        ports.add("/fuzz/com1", line);
        settings.comPort = 1;
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fuzz/com1") : std::nullopt;
        };
    }

    platform::VirtualClock clock;
    platform::ScriptedFarEnd farEnd;
    platform::FakeSerialLine line;
    platform::FakeSerialPorts ports;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports};
};

}  // namespace fuzz
