#pragma once
// Bytes as one line of text: printable ASCII as it is, CR, LF and TAB as \r \n \t, a backslash
// doubled, anything else as \xNN. And the same bytes as hex pairs ("24 30 31 4D 0D").
#include <cstdint>
#include <span>
#include <string>

namespace rxq {

std::string escapeBytes(std::span<const uint8_t> bytes);
std::string hexBytes(std::span<const uint8_t> bytes);

}  // namespace rxq
