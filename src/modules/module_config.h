#pragma once
// The module configuration command (new address and baud rate) and the checks of what the
// operator typed for it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/commands.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kModuleConfigLength = 12;

// "%" AA NN TT CC FF CR: the current address, the new one, the type code, the baud code
// (baud index + 4) and the format code, each as two upper-case hex digits.
CommandFrame moduleConfigCommand(uint8_t address, uint8_t newAddress, int typeCode, int newBaudIndex, int formatCode);
inline CommandFrame moduleConfigCommand(const ModuleRecord& m, uint8_t newAddress, int newBaudIndex)
{
    return moduleConfigCommand(m.address, newAddress, m.typeCode, newBaudIndex, m.formatCode);
}

// Exactly two hex digits, either case; nullopt for anything else.
std::optional<uint8_t> parseAddressBox(std::string_view text);

// The baud index of a rate written in decimal (blanks around it allowed); -1 unless it is one of
// the five rates.
int baudIndexOfText(std::string_view text);

}  // namespace rxq
