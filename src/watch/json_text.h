#pragma once
// JSON written member by member exactly as the JSON library writes a whole object (keys in order,
// no spaces): a payload many of whose parts are shared, or that is written for every reading, is
// put together from texts without building and copying its tree first.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rxq::watch {

// The JSON text of a value; bytes that are no UTF-8 (a module's own) are replaced, never thrown on.
std::string jsonText(const nlohmann::json& value);
// The same for a string, written straight from its bytes (no value built, no serializer): each
// sequence that is no UTF-8 becomes one U+FFFD as the library replaces it, controls are escaped
// as the library escapes them.
std::string jsonStringText(std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

// An object's members: each key (a plain name of letters, digits and _) with its value's JSON text,
// kept by the caller.
using JsonMembers = std::vector<std::pair<std::string_view, std::string_view>>;
std::string jsonObject(JsonMembers members);

// The pieces one after another, in one allocation.
std::string joinedText(std::initializer_list<std::string_view> pieces);

}  // namespace rxq::watch
