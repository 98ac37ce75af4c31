/*
 * Formats the list lines in two steps, so that the ID part can be kept and reused with fresh
 * states.
 */
#include "io/io_unit_lines.h"

#include <cstdio>

#include "sensordata/id_records.h"

namespace rxq {

std::string ioUnitIdText(int position, std::optional<int> number, std::span<const uint8_t, 8> id)
{
    char text[96];
    // Two ints of any size fit in the buffer, so n is the true text length.
    int n = number ? std::snprintf(text, sizeof text, "%02d(%02d)->", position, *number)
                   : std::snprintf(text, sizeof text, "%02d(--)->", position);
    return std::string(text, static_cast<size_t>(n)) + idHex(id, " ");
}

std::string ioUnitStateText(const std::string& idText, uint8_t input, uint8_t output)
{
    char text[32];
    // The signed reading shows 0xFF as -1: input 1 and output 0xFF append "--1/-1".
    std::snprintf(text, sizeof text, "--%d/%d", static_cast<int>(static_cast<int8_t>(input)),
                  static_cast<int>(static_cast<int8_t>(output)));
    return idText + text;
}

}  // namespace rxq
