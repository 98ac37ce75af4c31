#pragma once
// The lines of the IO test's unit list: position, number and ID of a unit, then its states.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rxq {

// "%02d(%02d)->" with the position and the number, or "%02d(--)->" without a number, then the
// eight ID bytes as "%02X " each.
std::string ioUnitIdText(int position, std::optional<int> number, std::span<const uint8_t, 8> id);

// The ID text followed by "--%d/%d": input and output state, each byte read as a signed number.
std::string ioUnitStateText(const std::string& idText, uint8_t input, uint8_t output);

}  // namespace rxq
