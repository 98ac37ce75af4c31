#pragma once
// Bytes as one line of text: printable ASCII as it is, CR, LF and TAB as \r \n \t, a backslash
// doubled, anything else as \xNN.
#include <cstdint>
#include <span>
#include <string>

namespace rxq::ctl {

std::string escapeBytes(std::span<const uint8_t> bytes);

}  // namespace rxq::ctl
