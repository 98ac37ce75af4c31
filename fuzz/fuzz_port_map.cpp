// The port map remembered beside the link settings ("rxqports.cfg"), on any bytes: it reads as a
// map of absolute device paths of printable characters or as no map at all, never more, and a map
// written reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.h"
#include "link/port_map.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto map = rxq::parsePortMap(text);
    if (!map)
        return 0;
    for (const std::string& device : map->devices) {
        if (device.empty())
            continue;
        check(device.front() == '/' && device.size() <= 1024);
        for (const char c : device)
            check(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
    }
    const auto back = rxq::parsePortMap(rxq::formatPortMap(*map));
    check(back && back->devices == map->devices && back->kernelRs485 == map->kernelRs485);
    return 0;
}
