#pragma once
// A serial link on the virtual clock whose far end answers every write with the next piece of
// the fuzz input: a delay in ms (0..63) and a piece of up to `longest` bytes, each time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "link/commands.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"

namespace fuzz {

// Answers every write with the next piece of the input; keeps no record, as nothing reads one.
class InputFarEnd final : public platform::LineFarEnd {
public:
    InputFarEnd(ByteReader& input, int longest) : input_(input), longest_(longest) {}
    std::vector<platform::Emission> receive(std::span<const uint8_t>, int, int64_t nowMs) override
    {
        std::vector<platform::Emission> out;
        if (input_.empty())
            return out;
        const int64_t delayMs = input_.byte() % 64;
        out.push_back({nowMs + delayMs, input_.bytes(input_.word() % longest_)});
        return out;
    }

private:
    ByteReader& input_;
    int longest_;
};

struct InputSerialLink {
    InputSerialLink(ByteReader& input, bool echo, int longest) : farEnd(input, longest), line(clock, &farEnd, echo)
    {
        line.recordWrites(false);
        ports.add("/fuzz/com1", line);
        settings.comPort = 1;
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fuzz/com1") : std::nullopt;
        };
    }

    // Opens the link as the program does, then takes the converter's echo and the end rule from
    // the input, the reply offset the short frames'; false when it does not open.
    bool open(bool echo, bool endRule)
    {
        if (rxq::openSerialLink(link) != 1)
            return false;
        state.echoPresent = echo;
        state.replyEndRule = endRule;
        state.replyOffset = rxq::shortFrameOffset(state);
        return true;
    }

    platform::VirtualClock clock;
    InputFarEnd farEnd;
    platform::FakeSerialLine line;
    platform::FakeSerialPorts ports;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports};
};

}  // namespace fuzz
