/*
 * Opens, names and closes the bus behind the module commands, whether it is a serial converter or
 * a TCP gateway. Command-line text is first checked by the parsers here, then opening picks the
 * gateway path if a gateway was named and the serial path otherwise. Both paths fill the same
 * CtlBus, whose `throughGateway` and `description` later decide how the bus is closed and how
 * messages name it. Those two fields are therefore meaningful only after a successful open.
 */
#include "ctl/bus_link.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"

namespace rxq::ctl {

// The split is at the last colon. `gw:502` gives host `gw` and port 502, `gw` alone keeps the
// default port, and `gw:` is refused because an empty port does not parse.
std::optional<GatewayTarget> parseGatewayTarget(const std::string& text)
{
    GatewayTarget target;
    auto colon = text.rfind(':');
    target.host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The whole port text must be consumed, so `80x` fails, and the range is checked before
        // the value is narrowed to 16 bits: 70000 is refused instead of wrapping to 4464.
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
        target.port = static_cast<uint16_t>(value);
    }
    if (target.host.empty() || target.host.size() > 48)
        return std::nullopt;
    return target;
}

// Prefix and suffix are both optional and are stripped before parsing, since from_chars does not
// accept `0x` itself. `0x1F` and `1FH` both become 31; `01F` has three digits left and gives -1.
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

// The link options must be added first, because the exclusions below look up the serial options on
// this same command.
void addBusOptions(CLI::App& command, CtlOptions& options, std::string& gateway)
{
    addLinkOptions(command, options);
    auto* option = command.add_option("--gateway", gateway, "network gateway HOST[:PORT] (port 10001 unless given)")
                       ->check(nonEmptyValue())
                       ->check([](const std::string& value) {
                           return parseGatewayTarget(value) ? std::string() : std::string("expected HOST[:PORT]");
                       });
    // A serial option this command does not have is skipped. Exclusions reach only options of one
    // command; a mix across the subcommand is caught when the bus is opened.
    for (const char* serial : {"--port", "--device", "--converter"})
        if (auto* other = command.get_option_no_throw(serial))
            option->excludes(other);
}

namespace {

// "Connection refused" as the middle of a sentence.
std::string reasonText(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

bool openCtlBus(const CtlOptions& options, const std::string& subcommandGateway, CtlBus& bus, std::string& error)
{
    // The subcommand's own gateway wins over the one given before it.
    const std::string& gateway = subcommandGateway.empty() ? options.gateway : subcommandGateway;
    if (!gateway.empty() && options.serialGiven)
        throw CLI::ExcludesError("--gateway", "--port, --device and --converter");
    bus.options = &options;
    if (gateway.empty()) {
        if (!openCtlLink(options, *bus.ctl, error))
            return false;
        // Only the serial path runs the echo test, and it must wait until the link is open.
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
    applyCtlTiming(options, link.state);
    // The link keeps a pointer into `bus`, so the bus object must stay in place for as long as the
    // link is used.
    link.tcp = &bus.net;
    link.settings.converterKind = ConverterKind::NetTo485;
    link.settings.baudIndex =
        static_cast<int>(std::find(kBaudRates.begin(), kBaudRates.end(), options.baud) - kBaudRates.begin());
    link.state.hostEntry = target->host;
    link.state.portEntry = target->port;
    const int result = openGatewayLink(link);
    if (result != 0) {
        std::string reason = "code " + std::to_string(result);
        // The operator gets the most specific reason at hand: the failed name lookup, then the
        // system's connect error, and the bare result code when neither applies.
        if (result == kGatewayResolveFailed)
            reason = "host not found";
        else if (result == kGatewayConnectFailed && bus.net.lastConnectError() != 0)
            reason = reasonText(bus.net.lastConnectError());
        error = "cannot connect to gateway " + target->host + ":" + std::to_string(target->port) + ": " + reason;
        return false;
    }
    // Set only once the connection stands, since closeCtlBus uses it to choose between the gateway
    // and serial close.
    bus.throughGateway = true;
    bus.description = "gateway " + link.state.gatewayHostText + ":" + std::to_string(target->port);
    return true;
}

std::string busTried(const CtlOptions& options, const CtlBus& bus)
{
    const std::string rate = " at " + std::to_string(options.baud) + " baud";
    if (bus.throughGateway)
        return bus.description + rate;
    return "device " + bus.description + rate + " through the " + options.converter + " converter";
}

std::string CtlBus::tried() const { return options ? busTried(*options, *this) : description; }

std::string CtlBus::lostLine() const { return linkLostLine(*this); }

std::string linkLostLine(const CtlBus& bus)
{
    if (bus.throughGateway)
        return "link lost: the " + bus.description + " closed the connection";
    return "link lost: device " + bus.description + " has gone";
}

void closeCtlBus(CtlBus& bus)
{
    if (bus.throughGateway)
        closeGatewayLink(bus.link());
    else
        closeSerialLink(bus.link());
}

}  // namespace rxq::ctl
