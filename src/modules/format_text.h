#pragma once
// printf formats of the dialogs' boxes ("%02X", "%+03d", " %2d", ...) as strings.
#include <cstdio>
#include <string>

namespace rxq {

// Long enough for any number the dialogs format; a longer result is cut, never overrun.
template <typename... Args>
std::string formatText(const char* pattern, Args... args)
{
    char text[48];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace rxq
