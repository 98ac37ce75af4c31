// The text of the system's ARP table as the probe reads it: the first four bytes are the address
// looked for (first octet first), the rest is the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix_udp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t address = uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
    const std::string_view table(reinterpret_cast<const char*>(data + 4), size - 4);
    (void)platform::arpTableHasComplete(table, address);
    return 0;
}
