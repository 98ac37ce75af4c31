#include "json_check.h"

#include <nlohmann/json.hpp>

namespace fuzz {

bool validJson(const std::string& text) { return nlohmann::json::accept(text); }

}  // namespace fuzz
