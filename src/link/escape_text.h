#pragma once
// Bytes as one line of text: printable ASCII as it is, CR, LF and TAB as \r \n \t, a backslash
// doubled, anything else as \xNN. And the same bytes as hex pairs ("24 30 31 4D 0D").
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace rxq {

std::string escapeBytes(std::span<const uint8_t> bytes);
std::string hexBytes(std::span<const uint8_t> bytes);

// A fixed text field of a record, up to its terminating 0, as printable text.
template <size_t N>
std::string fieldText(const std::array<char, N>& field)
{
    const size_t length = strnlen(field.data(), N);
    return escapeBytes(std::span(reinterpret_cast<const uint8_t*>(field.data()), length));
}

}  // namespace rxq
