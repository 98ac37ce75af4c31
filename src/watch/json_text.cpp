#include "watch/json_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rxq::watch {

std::string jsonText(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// What a UTF-8 sequence that begins with this byte still needs: how many bytes follow, and the
// range of the first of them (the others are 80..BF). No sequence begins with 80..C1 or F5..FF.
struct Lead {
    int follow;  // -1: no sequence begins so
    uint8_t low;
    uint8_t high;
};

Lead leadOf(uint8_t b)
{
    if (b < 0xC2)
        return {-1, 0, 0};
    if (b < 0xE0)
        return {1, 0x80, 0xBF};
    if (b < 0xF0)
        return {2, b == 0xE0 ? uint8_t{0xA0} : uint8_t{0x80}, b == 0xED ? uint8_t{0x9F} : uint8_t{0xBF}};
    if (b < 0xF5)
        return {3, b == 0xF0 ? uint8_t{0x90} : uint8_t{0x80}, b == 0xF4 ? uint8_t{0x8F} : uint8_t{0xBF}};
    return {-1, 0, 0};
}

// The ASCII characters a string's text holds as they are (no control, quote or backslash).
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b)
        plain[static_cast<size_t>(b)] = b != '"' && b != '\\';
    return plain;
}();

}  // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            // Plain characters in one piece, up to the next that is escaped or no ASCII.
            size_t end = i;
            while (end < text.size() && kPlain[static_cast<uint8_t>(text[end])])
                ++end;
            if (end > i) {
                out.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
                out.append(escaped, sizeof escaped);
            }
            }
            ++i;
            continue;
        }
        // A sequence is copied whole; one that is no UTF-8 is replaced as far as it went, and the
        // byte that broke it (not its lead) begins the next.
        const Lead lead = leadOf(b);
        size_t n = 1;
        bool whole = lead.follow >= 0;
        for (int k = 0; whole && k < lead.follow; ++k, ++n) {
            const auto c = i + n < text.size() ? static_cast<uint8_t>(text[i + n]) : 0;
            whole = k == 0 ? c >= lead.low && c <= lead.high : c >= 0x80 && c <= 0xBF;
            if (!whole)
                break;
        }
        if (whole)
            out.append(text.substr(i, n));
        else
            out += "\xEF\xBF\xBD";
        i += n;
    }
    out += '"';
}

std::string jsonStringText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

std::string jsonObject(JsonMembers members)
{
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t size = 2;
    for (const auto& [key, text] : members)
        size += key.size() + text.size() + 4;
    std::string out;
    out.reserve(size);
    out += '{';
    for (const auto& [key, text] : members) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += key;
        out += "\":";
        out += text;
    }
    out += '}';
    return out;
}

std::string joinedText(std::initializer_list<std::string_view> pieces)
{
    size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string out(size, '\0');
    char* at = out.data();
    for (const std::string_view piece : pieces)
        at = std::copy(piece.begin(), piece.end(), at);
    return out;
}

}  // namespace rxq::watch
