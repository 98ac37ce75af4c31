#pragma once
// The language a user's locale asks for, where neither --lang nor a remembered choice says one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "resources/texts.h"

namespace rxq::resources {

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty (of LANGUAGE's
// list its first entry) decides: beginning "zh", or C/POSIX, or none set: Chinese, the program's
// own; anything else: English.
Language languageOfLocale(const std::function<std::optional<std::string>(std::string_view)>& env);

}  // namespace rxq::resources
