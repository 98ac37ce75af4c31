/*
 * Tells which bytes may open a frame; between frames, Framer::feed skips all others.
 */
#include "core/framer.h"

namespace sim {

bool isLeadCharacter(uint8_t c)
{
    switch (c) {
    case '$':
    case '%':
    case '#':
    case '&':
    case '*':
    case '/':
    case '^':
    case '~':
    case '@':
        return true;
    default:
        return false;
    }
}

}  // namespace sim
