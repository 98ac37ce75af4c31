#pragma once
// A gateway link over the real sockets layer and the real clock, with no serial port to be had:
// what integration tests and benches use to talk to rxqsim's TCP gateway.
#include <cstdint>
#include <string>

#include "link/commands.h"
#include "link/gateway_link.h"
#include "link/link_state.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/posix_tcp.h"

namespace support {

struct RealGatewayLink {
    platform::RealClock clock;
    platform::FakeSerialPorts ports;  // none registered: nothing serial opens
    platform::PosixTcpNet net;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports, &net};

    // Set up for the gateway at host:port; openGatewayLink(link) connects.
    RealGatewayLink(std::string host, uint16_t port)
    {
        settings.converterKind = rxq::ConverterKind::NetTo485;
        state.hostEntry = std::move(host);
        state.portEntry = port;
    }

    // One $AAM probe through the gateway; the exchange's result.
    int probe(uint8_t address, int replyLength = 12)
    {
        const rxq::CommandFrame frame = rxq::shortFrame('$', address, 'M');
        return rxq::networkExchange(link, frame.length, frame.data(), replyLength);
    }
};

}  // namespace support
