#pragma once
// A bus for search tests: each module answers the frames it knows with a fixed reply a few
// milliseconds later and ignores the rest. Frames are keyed without their carriage return.
#include <map>
#include <string>
#include <vector>

#include "platform/scripted_far_end.h"

namespace rxq::testing {

struct ScriptedBus {
    std::map<std::string, std::string> replies;  // "$05M" -> "!05RXQ5583\r"
    std::vector<std::string> heard;               // every frame, in order

    // A module that answers the whole parameter read; counts is the $AA6 reply after "!AA".
    void addModule(const std::string& digits, const std::string& type, const std::string& name,
                   const std::string& counts)
    {
        replies["$" + digits + "M"] = "!" + digits + name + "\r";
        replies["$" + digits + "2"] = "!" + digits + type + "0600\r";
        replies["$" + digits + "F"] = "!" + digits + "V1.00\r";
        replies["$" + digits + "E"] = "!" + digits + "000000\r";
        replies["$" + digits + "6"] = "!" + digits + counts + "\r";
        replies["$" + digits + "R"] = "!" + digits + "0\r";
    }

    platform::ScriptedFarEnd::Script script()
    {
        return [this](std::span<const uint8_t> bytes, int, int64_t nowMs) {
            std::string frame(bytes.begin(), bytes.end());
            if (!frame.empty() && frame.back() == '\r')
                frame.pop_back();
            heard.push_back(frame);
            auto it = replies.find(frame);
            if (it == replies.end())
                return std::vector<platform::Emission>{};
            return std::vector<platform::Emission>{{nowMs + 2, platform::bytesOf(it->second)}};
        };
    }

    int count(const std::string& frame) const
    {
        int n = 0;
        for (const auto& f : heard)
            n += f == frame;
        return n;
    }
};

}  // namespace rxq::testing
