// What a gateway may send back over UDP, taken as each of the three answers, and a configuration
// answer that parses shown as its list row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "connection/gateway_datagrams.h"
#include "connection/gateway_rows.h"
#include "connection/gateway_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> datagram(data, size);
    const auto mac = rxq::parseIdentifyReply(datagram);
    if (mac.has_value() != (size == rxq::kIdentifyReplySize))
        std::abort();
    (void)rxq::baudChangeAccepted(datagram);

    const auto config = rxq::parseConfigReply(datagram);
    if (config.has_value() != (size == rxq::kConfigReplySize))
        std::abort();
    if (!config)
        return 0;
    rxq::GatewayTable table;
    table.localCount = 1;
    table.localInterfaces[0] = {0xC0A80105, 0xFFFFFF00};
    table.gatewayCount = 1;
    rxq::GatewayRecord& row = table.rows[0];
    row.ipAddress = config->ipAddress;
    row.tcpPort = config->tcpPort;
    row.baudCode = config->baudCode;
    row.configBlock = config->block;
    row.configured = true;
    (void)rxq::gatewayRowText(table, 0);
    (void)rxq::gatewayOutsideSubnet(table, 0);
    (void)rxq::buildBaudChangeRequest(config->block, 2);
    return 0;
}
