#pragma once
// The four links the search benches run on: the demo bus behind the fake line and the fake
// gateway on the virtual clock (whose totals are exactly what the waits prescribe), and rxqsim
// over a real pty and its real TCP gateway on the wall clock. Each runs a search function on its
// opened link and returns what it returns.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/posix_serial.h"
#include "support/real_gateway_link.h"
#include "support/sim_far_end.h"

namespace bench {

template <typename Outcome>
using SearchOn = std::function<Outcome(rxq::LinkContext& link)>;

inline platform::EnvLookup com1(const std::string& device)
{
    return [device](std::string_view name) -> std::optional<std::string> {
        if (name == platform::comPortOverrideName(1))
            return device;
        return std::nullopt;
    };
}

template <typename Outcome>
Outcome virtualSerial(const std::string& scenario, const SearchOn<Outcome>& search)
{
    support::SimulatedBus bus(sim::loadScenarioFile(scenario));
    platform::VirtualClock clock;
    platform::FakeSerialLine line(clock, &bus.farEnd, false);
    platform::FakeSerialPorts ports;
    ports.add("/fake/com1", line);
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports, nullptr, {}, com1("/fake/com1")};
    settings.comPort = 1;
    if (rxq::openSerialLink(link) != 1)
        return {};
    return search(link);
}

template <typename Outcome>
Outcome virtualGateway(const std::string& scenario, const SearchOn<Outcome>& search)
{
    support::SimulatedBus bus(sim::loadScenarioFile(scenario));
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet net(clock);
    platform::BusGatewayFarEnd gateway(bus.farEnd, rxq::kBaudRates[rxq::kDefaultBaudIndex]);
    net.listen({127, 0, 0, 1}, 10001, &gateway);
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports, &net};
    settings.converterKind = rxq::ConverterKind::NetTo485;
    state.hostEntry = "127.0.0.1";
    state.portEntry = 10001;
    if (rxq::openGatewayLink(link) != 0)
        return {};
    return search(link);
}

template <typename Outcome>
Outcome realSerial(const std::string& device, const SearchOn<Outcome>& search)
{
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports, nullptr, {}, com1(device)};
    settings.comPort = 1;
    if (rxq::openSerialLink(link) != 1) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(), state.lastOpenError.c_str());
        return {};
    }
    rxq::echoTest(link);
    Outcome outcome = search(link);
    rxq::closeSerialLink(link);
    return outcome;
}

template <typename Outcome>
Outcome realGateway(uint16_t port, const SearchOn<Outcome>& search)
{
    support::RealGatewayLink gateway("127.0.0.1", port);
    if (rxq::openGatewayLink(gateway.link) != 0)
        return {};
    Outcome outcome = search(gateway.link);
    rxq::closeGatewayLink(gateway.link);
    return outcome;
}

}  // namespace bench
