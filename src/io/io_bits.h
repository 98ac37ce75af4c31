#pragma once
// The eight channel flags of an IO byte, both ways. The 6183's inputs and outputs are active low
// (a 0 bit is a channel that is on); the ITU output units are active high.
#include <array>
#include <cstdint>

namespace rxq {

using ChannelFlags = std::array<bool, 8>;  // flag i belongs to bit i

// Active low: flag i set where bit i is 0, and back (every unset flag a 1 bit).
ChannelFlags channelsOnActiveLow(uint8_t value);
uint8_t activeLowByte(const ChannelFlags& on);

// Active high: flag i set where bit i is 1, and back.
ChannelFlags bitsSet(uint8_t value);
uint8_t byteOfBits(const ChannelFlags& set);

}  // namespace rxq
