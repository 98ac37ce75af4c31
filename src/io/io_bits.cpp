/*
 * Converts between a byte and eight flags; the active-low pair inverts the byte around the
 * active-high pair.
 */
#include "io/io_bits.h"

#include "modules/format_text.h"

namespace rxq {

ChannelFlags bitsSet(uint8_t value)
{
    ChannelFlags set{};
    for (size_t i = 0; i < set.size(); ++i)
        set[i] = (value >> i) & 1;
    return set;
}

uint8_t byteOfBits(const ChannelFlags& set)
{
    unsigned value = 0;
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i])
            value |= 1u << i;
    return static_cast<uint8_t>(value);
}

// The complement is computed as an int, and the cast keeps its low eight bits: 0xFE becomes 0x01,
// flag 0 alone.
ChannelFlags channelsOnActiveLow(uint8_t value) { return bitsSet(static_cast<uint8_t>(~value)); }

uint8_t activeLowByte(const ChannelFlags& on) { return static_cast<uint8_t>(~byteOfBits(on)); }

std::string hexByteText(uint8_t value)
{
    return formatText("%02X", static_cast<unsigned>(value));
}

}  // namespace rxq
