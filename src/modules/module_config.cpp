/*
 * Builds the module configuration command and turns what the operator typed for it into values.
 * The two parsers return an empty optional or -1 for bad input, so a caller can stop before a
 * frame is built.
 */
#include "modules/module_config.h"

#include <charconv>

namespace rxq {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

CommandFrame moduleConfigCommand(uint8_t address, uint8_t newAddress, int typeCode, int newBaudIndex, int formatCode)
{
    // Four two-digit fields fill the eight characters exactly; each put() offset is therefore a
    // multiple of two.
    std::array<char, 8> tail{};
    auto put = [&tail](size_t at, int value) {
        const auto digits = formatAddressDigits(static_cast<uint8_t>(value));
        tail[at] = digits[0];
        tail[at + 1] = digits[1];
    };
    put(0, newAddress);
    put(2, typeCode);
    put(4, newBaudIndex + 4);
    put(6, formatCode);
    return buildFrame('%', address, std::string_view(tail.data(), tail.size()));
}

std::optional<uint8_t> parseAddressBox(std::string_view text)
{
    if (text.size() != 2)
        return std::nullopt;
    // Case makes no difference here: "3f" and "3F" both give 3 * 16 + 15 = 63.
    const int high = hexDigit(text[0]);
    const int low = hexDigit(text[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<uint8_t>(high * 16 + low);
}

int baudIndexOfText(std::string_view text)
{
    text = trimBlanks(text);
    int rate = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // Parsing must use up the whole text, so "9600" passes while "9600x" and a blank box are
    // refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return -1;
    for (size_t i = 0; i < kBaudRates.size(); ++i)
        if (kBaudRates[i] == rate)
            return static_cast<int>(i);
    return -1;
}

}  // namespace rxq
