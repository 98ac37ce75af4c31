// rxqctl's command-line parsers of outside words: module addresses, address lists, channels,
// gateways and brokers, on any text. Each gives a value in its range or says no, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "ctl/bus_link.h"
#include "ctl/watch_command.h"
#include "readout/unit_readout.h"
#include "watch/mqtt_sink.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int address = rxq::ctl::parseModuleAddress(text);
    check(address >= -1 && address <= 0xFF);
    for (const int a : rxq::ctl::parseAddressList(text))
        check(a >= 0 && a <= 0xFF);
    if (const auto channel = rxq::parseChannel(text))
        check(*channel >= 0 && *channel <= 8);
    if (const auto gateway = rxq::ctl::parseGatewayTarget(text))
        check(!gateway->host.empty() && gateway->port >= 1);
    std::string host;
    int port = 0;
    if (rxq::watch::parseBrokerAddress(text, host, port))
        check(!host.empty() && port >= 1 && port <= 65535);
    return 0;
}
