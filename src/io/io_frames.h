#pragma once
// The frames of the IO modules and ITU units, and the two reply checks they use. Numbers and
// positions that do not fit their two characters are clamped, so a frame never changes length.
#include <cstdint>

#include "link/commands.h"
#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kIoUnitOutputLength = 8;  // @AAnUUs CR
inline constexpr int kItuOutputLength = 9;     // /AAnNNVV CR
inline constexpr int kItuChangeLength = 10;    // @AAnOO1NN CR, @AAnUU2CC CR

// 6183: #AA0 reads the input byte; /AA + the raw output byte + CR writes the outputs.
CommandFrame dioInputsFrame(uint8_t address);
CommandFrame dioOutputsFrame(uint8_t address, uint8_t outputs);

// 6184: ^AAn the unit IDs, ~AAn their states, @AAnUUs the output of the unit at `position`
// ("%02X"), s "0" for on and "1" for off.
CommandFrame ioUnitIdsFrame(uint8_t address, int channel);
CommandFrame ioUnitStatesFrame(uint8_t address, int channel);
CommandFrame ioUnitOutputFrame(uint8_t address, int channel, int position, bool on);

// ITU units, addressed by their number ("%02d", 0..99): /AAnNNVV sets the output byte,
// @AAnOO1NN moves a unit from OO to NN, @AAnUU2CC gives a 4772 the offset code CC.
CommandFrame ituOutputFrame(uint8_t address, int channel, int number, uint8_t value);
CommandFrame ituAddressFrame(uint8_t address, int channel, int oldAddress, int newAddress);
CommandFrame ituOffsetFrame(uint8_t address, int channel, int unitAddress, uint8_t code);

// Byte i of the reply after the echo (0 beyond the buffer).
uint8_t replyByte(const LinkState& state, int i);
// The reply after the echo begins with "!".
bool replyAccepted(const LinkState& state);

}  // namespace rxq
