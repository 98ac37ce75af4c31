#pragma once
// A serial link on the virtual clock whose far end answers every write with the next piece of
// the fuzz input: a delay in ms (0..63) and a piece of up to `longest` bytes, each time.
#include <cstdint>
#include <memory>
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
        if (input_.empty()) {
            if (vanishing_) {
                vanishing_->vanish();
                gone_ = true;
            }
            return out;
        }
        const int64_t delayMs = input_.byte() % 64;
        std::vector<uint8_t> piece = input_.bytes(input_.word() % longest_);
        if (!piece.empty())  // an empty one is silence: nothing to queue
            out.push_back({nowMs + delayMs, std::move(piece)});
        return out;
    }
    // From now on `line` goes (a pulled converter) at the first write the input has no answer for.
    void goneWhenUsedUp(platform::FakeSerialLine* line) { vanishing_ = line; }
    bool gone() const { return gone_; }

private:
    ByteReader& input_;
    int longest_;
    platform::FakeSerialLine* vanishing_ = nullptr;
    bool gone_ = false;
};

// Hands the line itself to the link when it opens, where FakeSerialPorts hands out a device that
// forwards every call to it (a second call, with its own sanitizer checks, for each of the
// exchange's many). The link owns the line from then on, so it opens once: a second open finds
// the device busy, which no run here asks for.
class LinePorts final : public platform::SerialPorts {
public:
    LinePorts(std::string path, std::unique_ptr<platform::FakeSerialLine> line)
        : path_(std::move(path)), line_(std::move(line))
    {
    }
    platform::SerialOpenResult open(const std::string& path) override
    {
        if (path != path_)
            return {nullptr, platform::SerialOpenError::NotFound, path + ": no such device"};
        if (!line_)
            return {nullptr, platform::SerialOpenError::Busy, path + ": opened once already"};
        return {std::move(line_), platform::SerialOpenError::None, {}};
    }
    bool holds() const { return line_ != nullptr; }

private:
    std::string path_;
    std::unique_ptr<platform::FakeSerialLine> line_;
};

struct InputSerialLink {
    InputSerialLink(ByteReader& input, bool echo, int longest)
        : farEnd(input, longest), line_(new platform::FakeSerialLine(clock, &farEnd, echo)), device_(line_),
          ports("/fuzz/com1", std::unique_ptr<platform::FakeSerialLine>(line_))
    {
        line_->recordWrites(false);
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

    // Once the input is used up the line goes at the next write: every exchange after it would
    // only repeat the silent path, retries and all, that empty answers reach as well, and the
    // program's end at a lost link is fuzzed instead.
    void goneWhenUsedUp() { farEnd.goneWhenUsedUp(line_); }

    // The line while the ports or the link hold it; null once the link has closed it.
    platform::FakeSerialLine* line() const
    {
        return ports.holds() || state.serialHandle.get() == device_ ? line_ : nullptr;
    }

    platform::VirtualClock clock;
    InputFarEnd farEnd;

private:
    // Before the ports, which take the line at their construction.
    platform::FakeSerialLine* line_;
    const platform::SerialDevice* device_;  // the same line, as the link's handle points at it

public:
    LinePorts ports;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports};
};

}  // namespace fuzz
