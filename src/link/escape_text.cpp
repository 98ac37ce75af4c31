/*
 * Renders raw bytes as readable one-line text in two forms, escaped or as hex pairs; both give an
 * empty string for no bytes.
 */
#include "link/escape_text.h"

#include <cstdio>

namespace rxq {

std::string escapeBytes(std::span<const uint8_t> bytes)
{
    std::string text;
    for (const uint8_t b : bytes) {
        switch (b) {
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\\': text += "\\\\"; break;
        default:
            if (b >= 0x20 && b < 0x7F) {
                text += static_cast<char>(b);
            } else {
                // Room for a backslash, the x, two digits and the terminator.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                text += hex;
            }
        }
    }
    return text;
}

std::string hexBytes(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const uint8_t b : bytes) {
        // The space goes before each pair but the first, so none trails.
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace rxq
