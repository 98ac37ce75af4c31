#include "watch/json_text.h"

#include <algorithm>

namespace rxq::watch {

std::string jsonText(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonObject(JsonMembers members)
{
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t size = 2;
    for (const auto& [key, text] : members)
        size += key.size() + text.size() + 4;
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, text] : members) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += key;
        out += "\":";
        out += text;
    }
    out += '}';
    return out;
}

}  // namespace rxq::watch
