#pragma once
// A serial link on the virtual clock whose far end answers every frame with the next piece of the
// fuzz input: a delay in ms (byte % 64), a 16-bit length (% longest) and that many bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/scripted_far_end.h"

namespace fuzz {

struct PieceLink {
    PieceLink(ByteReader& input, int longestAnswer, bool echo, int baudIndex = 2)
        : farEnd([&input, longestAnswer](std::span<const uint8_t>, int, int64_t nowMs) {
              std::vector<platform::Emission> out;
              if (input.empty())
                  return out;
              const int64_t delayMs = input.byte() % 64;
              out.push_back({nowMs + delayMs, input.bytes(input.word() % longestAnswer)});
              return out;
          }),
          line(clock, &farEnd, echo)
    {
        ports.add("/fuzz/com1", line);
        settings.comPort = 1;
        settings.baudIndex = baudIndex;
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fuzz/com1") : std::nullopt;
        };
    }
    // Opens COM1; false when that failed.
    bool open() { return rxq::openSerialLink(link) == 1; }

    platform::VirtualClock clock;
    platform::ScriptedFarEnd farEnd;
    platform::FakeSerialLine line;
    platform::FakeSerialPorts ports;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports};
};

}  // namespace fuzz
