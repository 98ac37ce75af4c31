#pragma once
// One printf-style number into a text, for the view's labels, boxes and dialog edits.
#include <cstdio>
#include <string>

namespace rxq {

template <class T>
std::string formatText(const char* fmt, T value)
{
    char text[48];
    std::snprintf(text, sizeof text, fmt, value);
    return text;
}

}  // namespace rxq
