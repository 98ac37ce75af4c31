#pragma once
// A far end for tests, scripted with a function: it hears each write of the program and says what
// to send back. Records what it heard.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/fake_serial_line.h"

namespace platform {

class ScriptedFarEnd final : public LineFarEnd {
public:
    using Script = std::function<std::vector<Emission>(std::span<const uint8_t> bytes, int baud, int64_t nowMs)>;

    explicit ScriptedFarEnd(Script script) : script_(std::move(script)) {}
    std::vector<Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) override;

    struct Heard {
        int64_t atMs = 0;
        int baud = 0;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Heard>& heard() const { return heard_; }

private:
    Script script_;
    std::vector<Heard> heard_;
};

// Scripts: never answer; answer every write with `reply` after delayMs; answer only the writes
// numbered in `answered` (0-based) and stay silent otherwise.
ScriptedFarEnd::Script silent();
ScriptedFarEnd::Script answerEvery(std::vector<uint8_t> reply, int64_t delayMs = 0);
ScriptedFarEnd::Script answerOnly(std::vector<int> answered, std::vector<uint8_t> reply, int64_t delayMs = 0);

std::vector<uint8_t> bytesOf(std::string_view text);

}  // namespace platform
