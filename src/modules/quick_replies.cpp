#include "modules/quick_replies.h"

#include <optional>

#include "link/commands.h"

namespace rxq {
namespace {

std::optional<int> hexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

std::optional<uint8_t> addressAt(std::span<const uint8_t> token, size_t at)
{
    if (token.size() < at + 2)
        return std::nullopt;
    const auto high = hexDigit(token[at]);
    const auto low = hexDigit(token[at + 1]);
    if (!high || !low)
        return std::nullopt;
    return static_cast<uint8_t>(*high * 16 + *low);
}

}  // namespace

ProbeScan scanProbeStream(std::span<const uint8_t> bytes)
{
    ProbeScan scan;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kCarriageReturn)
            continue;
        const std::span<const uint8_t> token = bytes.subspan(start, i - start);
        start = i + 1;
        scan.consumed = start;
        if (token.empty())
            continue;
        const bool echo = token.size() == 4 && token[0] == '$' && token[3] == 'M' && addressAt(token, 1);
        if (echo)
            continue;
        const auto address = token[0] == '!' ? addressAt(token, 1) : std::nullopt;
        if (address) {
            scan.answered.push_back(*address);
            scan.answers.emplace_back(token.begin(), token.end() + 1);
        } else
            scan.garbled = true;
    }
    return scan;
}

}  // namespace rxq
