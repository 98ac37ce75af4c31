#pragma once
// The interface's language, remembered in "rxqlang.cfg" in the start directory, beside (never
// inside) the 12-byte link settings file. The file holds "en" or "zh" and a line break.
#include <optional>
#include <string>

#include "resources/texts.h"

namespace rxq {

inline constexpr const char* kLanguageFileName = "rxqlang.cfg";

// The language to show: the one given on the command line (then remembered), else the remembered
// one, else `unremembered` (the locale's). A file that does not read as a language is left alone
// and means `unremembered`.
resources::Language chooseLanguage(std::optional<resources::Language> given, const std::string& startDir,
                                   std::string& error,
                                   resources::Language unremembered = resources::Language::Chinese);

}  // namespace rxq
