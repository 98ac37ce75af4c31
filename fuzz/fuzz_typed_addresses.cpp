// What the operator types into the gateway dialogs, pasted text included: a new gateway address
// and a TCP port. An accepted address must read back the same from its dotted form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "connection/comm_dialog.h"
#include "connection/gateway_rows.h"
#include "connection/gateway_table.h"
#include "link/ipv4_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)rxq::parsePortEntry(text);
    const auto address = rxq::parseGatewayAddress(text);
    if (!address)
        return 0;
    if (*address == 0xFFFFFFFF || rxq::parseGatewayAddress(rxq::dottedText(rxq::toIpv4(*address))) != address)
        std::abort();
    return 0;
}
