#include "link/ipv4_text.h"

namespace rxq {

std::string dottedText(const Ipv4& address)
{
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
}

}  // namespace rxq
