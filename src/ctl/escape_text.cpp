/*
 * Renders raw bytes as printable ASCII on one line; doubling the backslash keeps a literal one
 * distinct from the start of an escape.
 */
#include "ctl/escape_text.h"

#include <cstdio>

namespace rxq::ctl {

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
                // Room for four characters and the terminator: 0x1B becomes \x1B.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                text += hex;
            }
        }
    }
    return text;
}

}  // namespace rxq::ctl
