/*
 * Converts between a byte and eight flags, the active low pair being the active high pair with the
 * byte inverted.
 */
#include "io/io_bits.h"

#include <cstddef>

namespace rxq {

ChannelFlags bitsSet(uint8_t value)
{
    ChannelFlags set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = (value >> i) & 1;
    return set;
}

uint8_t byteOfBits(const ChannelFlags& set)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i])
            value |= 1u << i;
    return static_cast<uint8_t>(value);
}

// The cast drops the upper bits that ~ yields as an int: 0xFA becomes 0x05, flags 0 and 2.
ChannelFlags channelsOnActiveLow(uint8_t value) { return bitsSet(static_cast<uint8_t>(~value)); }

uint8_t activeLowByte(const ChannelFlags& on) { return static_cast<uint8_t>(~byteOfBits(on)); }

}  // namespace rxq
