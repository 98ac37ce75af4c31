/*
 * Reads an ADDRESS/MASK pair and yields an interface only if both halves parse.
 */
#include "app/discovery_interface.h"

#include <arpa/inet.h>

#include <string>

namespace rxq {
namespace {

std::optional<uint32_t> dotted(std::string_view text)
{
    in_addr address{};
    // inet_pton needs a terminated string, which a string_view does not promise, and returns 1
    // only on success.
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

}  // namespace

std::optional<platform::Ipv4Interface> parseDiscoveryInterface(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto address = dotted(text.substr(0, slash));
    // A second slash stays in the mask text and makes it fail to parse.
    const auto mask = dotted(text.substr(slash + 1));
    if (!address || !mask)
        return std::nullopt;
    return platform::Ipv4Interface{*address, *mask, std::string(kDiscoveryInterfaceVariable)};
}

}  // namespace rxq
