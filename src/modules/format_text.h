#pragma once
// printf formats of the dialogs' boxes ("%02X", "%+03d", " %2d", ...) as strings, in the language
// the program shows (a Chinese pattern is looked up in the English catalogue when English is on).
#include <cstdio>
#include <string>

#include "resources/texts.h"

namespace rxq {

template <typename... Args>
std::string formatText(const char* pattern, Args... args)
{
    const char* shown = resources::shownPattern(pattern);
    char text[64];
    const int n = std::snprintf(text, sizeof text, shown, args...);
    if (n < static_cast<int>(sizeof text))
        return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), shown, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace rxq
