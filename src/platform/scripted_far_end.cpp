/*
 * Plays the far end of a fake serial line: receive logs what was written and lets the script
 * choose the emissions, which carry the time they are due on the caller's clock.
 */
#include "platform/scripted_far_end.h"

#include <algorithm>

namespace platform {

std::vector<Emission> ScriptedFarEnd::receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs)
{
    // Logged before the script runs, so writes that get no answer are recorded too. An empty
    // script stays silent.
    heard_.push_back({nowMs, baud, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return script_ ? script_(bytes, baud, nowMs) : std::vector<Emission>{};
}

ScriptedFarEnd::Script silent()
{
    return [](std::span<const uint8_t>, int, int64_t) { return std::vector<Emission>{}; };
}

ScriptedFarEnd::Script answerEvery(std::vector<uint8_t> reply, int64_t delayMs)
{
    return [reply = std::move(reply), delayMs](std::span<const uint8_t>, int, int64_t nowMs) {
        return std::vector<Emission>{{nowMs + delayMs, reply}};
    };
}

ScriptedFarEnd::Script answerOnly(std::vector<int> answered, std::vector<uint8_t> reply, int64_t delayMs)
{
    // The count lives in the closure and rises with each call, answered or not: with {0, 2} the
    // first and third writes get the reply. A copy of the script counts on its own.
    return [answered = std::move(answered), reply = std::move(reply), delayMs, count = 0](
               std::span<const uint8_t>, int, int64_t nowMs) mutable {
        const bool answer = std::find(answered.begin(), answered.end(), count++) != answered.end();
        return answer ? std::vector<Emission>{{nowMs + delayMs, reply}} : std::vector<Emission>{};
    };
}

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace platform
