#pragma once
// The warning about a module's channel faults, shown by the main window, the module parameters
// dialog and the data display with the same rule.
#include <cstdint>
#include <string>

namespace rxq {

// The warning shown for a module whose fault code is neither 0 nor 0x80, chosen by its masks.
std::string faultWarningText(uint8_t errorChannels, uint8_t warningChannels);
// Whether a fault code calls for that warning.
constexpr bool faultNeedsWarning(uint8_t faultCode) { return faultCode != 0 && faultCode != 0x80; }

}  // namespace rxq
