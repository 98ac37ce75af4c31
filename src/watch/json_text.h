#pragma once
// JSON written member by member exactly as the JSON library writes a whole object (keys in order,
// no spaces): a payload many of whose parts are shared, or that is written for every reading, is
// put together from texts without building and copying its tree first.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rxq::watch {

// The JSON text of a value; bytes that are no UTF-8 (a module's own) are replaced, never thrown on.
std::string jsonText(const nlohmann::json& value);

// An object's members: each key (a plain name of letters, digits and _) with its value's JSON text,
// kept by the caller.
using JsonMembers = std::vector<std::pair<std::string_view, std::string_view>>;
std::string jsonObject(JsonMembers members);

}  // namespace rxq::watch
