#include "ctl/bus_link.h"

#include <algorithm>
#include <charconv>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"

namespace rxq::ctl {

std::optional<GatewayTarget> parseGatewayTarget(const std::string& text)
{
    GatewayTarget target;
    auto colon = text.rfind(':');
    target.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
        target.port = static_cast<uint16_t>(value);
    }
    if (target.host.empty() || target.host.size() > 48)
        return std::nullopt;
    return target;
}

int parseModuleAddress(std::string text)
{
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
        text.erase(0, 2);
    if (!text.empty() && (text.back() == 'H' || text.back() == 'h'))
        text.pop_back();
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || text.size() > 2 || ec != std::errc() || end != text.data() + text.size())
        return -1;
    return static_cast<int>(value);
}

void addBusOptions(CLI::App& command, CtlOptions& options, std::string& gateway)
{
    addLinkOptions(command, options);
    auto* option = command.add_option("--gateway", gateway, "network gateway HOST[:PORT] (port 10001 unless given)")
                       ->check([](const std::string& value) {
                           return parseGatewayTarget(value) ? std::string() : std::string("expected HOST[:PORT]");
                       });
    for (const char* serial : {"--port", "--device", "--converter"})
        if (auto* other = command.get_option_no_throw(serial))
            option->excludes(other);
}

bool openCtlBus(const CtlOptions& options, const std::string& gateway, CtlBus& bus, std::string& error)
{
    if (gateway.empty()) {
        if (!openCtlLink(options, *bus.ctl, error))
            return false;
        echoTest(bus.link());
        bus.description = bus.ctl->devicePath;
        return true;
    }
    auto target = parseGatewayTarget(gateway);
    if (!target) {
        error = "bad gateway " + gateway;
        return false;
    }
    if (!openCtlTrafficLog(options, *bus.ctl, error))
        return false;
    LinkContext& link = bus.link();
    link.tcp = &bus.net;
    link.settings.converterKind = ConverterKind::NetTo485;
    link.settings.baudIndex =
        static_cast<int>(std::find(kBaudRates.begin(), kBaudRates.end(), options.baud) - kBaudRates.begin());
    link.state.hostEntry = target->host;
    link.state.portEntry = target->port;
    const int result = openGatewayLink(link);
    if (result != 0) {
        error = "cannot connect to gateway " + target->host + ":" + std::to_string(target->port) + " (" +
                (result == kGatewayResolveFailed ? std::string("host not found") : "code " + std::to_string(result)) + ")";
        return false;
    }
    bus.throughGateway = true;
    bus.description = "gateway " + link.state.gatewayHostText + ":" + std::to_string(target->port);
    return true;
}

void closeCtlBus(CtlBus& bus)
{
    if (bus.throughGateway)
        closeGatewayLink(bus.link());
    else
        closeSerialLink(bus.link());
}

}  // namespace rxq::ctl
